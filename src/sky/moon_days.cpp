#include "moon_days.hpp"

#include "sun.hpp"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr double unix_epoch_jd = 2440587.5;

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
    // The elongation at each date's middle from the finder's own two
    // samples around it, as they pass.
    std::vector<double> middles, elongations(days.size(), -1);
    for (const day_span& d : days)
        middles.push_back(jd_of_unix(double(d.start + d.end) / 2));
    lunar_finder finder = make_lunar_finder();
    std::vector<lunar_event> events;
    std::size_t j = 0;
    for (const moon_sample& s : samples) {
        feed(finder, s, events);
        const long n = finder.every.count;
        const finder_sample& b = finder.every.last[(n - 1) % 5];
        for (; j < days.size() && middles[j] <= b.utc; ++j) {
            if (n < 2 || middles[j] < finder.every.last[(n - 2) % 5].utc)
                continue;
            const finder_sample& a = finder.every.last[(n - 2) % 5];
            const double x = b.utc > a.utc ? (middles[j] - a.utc) / (b.utc - a.utc) : 0;
            elongations[j] = geometric_to_apparent(a.phase + x * (b.phase - a.phase), a.R_km + x * (b.R_km - a.R_km));
        }
    }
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
        const std::size_t i = out.size();
        const double middle = middles[i];
        if (elongations[i] >= 0) {
            m.elongation_deg = elongations[i];
        } else {  // beyond the samples
            const double tt = tt_of_utc(middle);
            m.elongation_deg = elongation(middle, moon_longitude_tt(tt), moon_distance_tt(tt));
        }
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
