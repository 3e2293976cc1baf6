#include "moon_days.hpp"

#include "sun.hpp"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr double unix_epoch_jd = 2440587.5;

// The elongation at JD(UTC) utc from the two samples around it, or from
// ERFA where there are none on both sides.
double elongation_at(const std::vector<moon_sample>& samples, double utc)
{
    const auto after = std::lower_bound(samples.begin(), samples.end(), utc,
                                        [](const moon_sample& s, double t) { return s.utc < t; });
    if (after == samples.begin() || after == samples.end()) {
        if (after != samples.end() && after->utc == utc)
            return elongation(utc, after->LG_deg, after->R_km);
        const double tt = tt_of_utc(utc);
        return elongation(utc, moon_longitude_tt(tt), moon_distance_tt(tt));
    }
    const moon_sample& a = *(after - 1);
    const moon_sample& b = *after;
    const double x = (utc - a.utc) / (b.utc - a.utc);
    double dlg = b.LG_deg - a.LG_deg;
    dlg -= 360 * std::round(dlg / 360);
    return elongation(utc, a.LG_deg + x * dlg, a.R_km + x * (b.R_km - a.R_km));
}

}  // namespace

double jd_of_unix(double unix_s)
{
    return unix_epoch_jd + unix_s / 86400;
}

double unix_of_jd(double utc)
{
    return (utc - unix_epoch_jd) * 86400;
}

std::vector<moon_day> moon_days(const std::vector<moon_sample>& samples, const std::vector<day_span>& days)
{
    lunar_finder finder = make_lunar_finder();
    std::vector<lunar_event> events;
    for (const moon_sample& s : samples)
        feed(finder, s, events);
    finish(finder, events);

    std::vector<moon_day> out;
    double earlier_new_moon = 0;  // from ERFA, once needed
    bool have_earlier = false;
    auto next = events.begin();
    for (const day_span& d : days) {
        moon_day m{};
        while (next != events.end() && std::llround(unix_of_jd(next->utc)) < d.start)
            ++next;
        for (auto e = next; e != events.end() && std::llround(unix_of_jd(e->utc)) < d.end; ++e)
            m.events.push_back({*e, std::llround(unix_of_jd(e->utc))});
        const double middle = jd_of_unix(double(d.start + d.end) / 2);
        m.elongation_deg = elongation_at(samples, middle);
        m.phase = phase_between(m.elongation_deg);
        for (const dated_event& e : m.events)
            if (e.event.kind != lunar_kind::perigee && e.event.kind != lunar_kind::apogee)
                m.phase = principal_phase(e.event.kind);
        double last_new = 0;
        bool found = false;
        for (const lunar_event& e : events)
            if (e.kind == lunar_kind::new_moon && e.utc <= middle) {
                last_new = e.utc;
                found = true;
            }
        if (!found) {
            // Again when a synodic month (29.27 days at the shortest) may
            // have passed since the one found.
            if (!have_earlier || earlier_new_moon > middle || middle - earlier_new_moon >= 29.2) {
                earlier_new_moon = previous_new_moon(middle);
                have_earlier = true;
            }
            last_new = earlier_new_moon;
        }
        m.age_days = middle - last_new;
        out.push_back(m);
    }
    return out;
}

}  // namespace sky
