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

moon_days_state start_moon_days(const std::vector<day_span>& days)
{
    moon_days_state state;
    state.days = days;
    return state;
}

void feed(moon_days_state& state, const moon_sample& s)
{
    if (!finite(s))
        return;  // as the finder leaves them out
    if (!state.taken.empty() && held_back(state.taken.back().utc, s.utc)) {
        state.held = s;
        state.holding = true;
        return;
    }
    state.taken.push_back(s);
    state.holding = false;
}

void gap(moon_days_state& state)
{
    if (state.holding)
        state.taken.push_back(state.held);
    state.holding = false;
    if (!state.taken.empty() && (state.gaps.empty() || state.gaps.back() != state.taken.size()))
        state.gaps.push_back(state.taken.size());
}

namespace {

// The elongation at each noon that the finder's last two samples taken
// straddle, from next_noon on.
void resolve_noons(const lunar_finder& finder, const std::vector<day_span>& days, std::vector<double>& elongations,
                   std::size_t& next_noon)
{
    const sample_window& w = finder.every;
    if (w.count == 0)
        return;
    const finder_sample& b = w.last[(w.count - 1) % 5];
    for (; next_noon < days.size(); ++next_noon) {
        const double noon = jd_of_unix(days[next_noon].noon);
        if (noon > b.utc)
            break;
        if (w.count < 2 || noon < w.last[(w.count - 2) % 5].utc)
            continue;  // before the samples: from ERFA
        const finder_sample& a = w.last[(w.count - 2) % 5];
        const double x = b.utc > a.utc ? (noon - a.utc) / (b.utc - a.utc) : 0;
        elongations[next_noon] =
            geometric_to_apparent(a.phase + x * (b.phase - a.phase), a.R_km + x * (b.R_km - a.R_km));
    }
}

}  // namespace

namespace {

// The events whose rounded second lies in d.
std::vector<dated_event> events_on(const std::vector<lunar_event>& events, const day_span& d)
{
    std::vector<dated_event> on;
    for (const lunar_event& e : events) {
        const std::int64_t second = std::llround(unix_of_jd(e.utc));
        if (second >= d.start && second < d.end)
            on.push_back({e, second});
    }
    return on;
}

// The last new moon at or before JD(UTC) noon: among the events found, or
// else straight from ERFA, kept in *earlier (0: none yet) for the dates
// after it until a synodic month may have passed: 29.25 days, below the
// shortest from 1900 to 2110 (29.274, PyEphem's new moons), where 29.2
// made a month whose first new moon comes on its 8th or 9th solve the same
// one twice.
double last_new_moon(const std::vector<lunar_event>& events, double noon, double* earlier)
{
    constexpr double no_new_moon_days = 29.25;
    double last = 0;
    for (const lunar_event& e : events)
        if (e.kind == lunar_kind::new_moon && e.utc <= noon)
            last = e.utc;
    if (last > 0)
        return last;
    if (*earlier == 0 || *earlier > noon || noon - *earlier >= no_new_moon_days)
        *earlier = previous_new_moon(noon);
    return *earlier;
}

}  // namespace

std::vector<moon_day> finish(moon_days_state& state)
{
    // The finder, fed the samples it takes and the last one held (which it
    // holds too, and takes at its finish), as if fed every sample.
    lunar_finder finder = make_lunar_finder();
    std::vector<lunar_event> events;
    std::vector<double> elongations(state.days.size(), -1);
    std::size_t next_noon = 0;
    std::size_t next_gap = 0;
    for (std::size_t i = 0; i < state.taken.size(); ++i) {
        if (next_gap < state.gaps.size() && state.gaps[next_gap] == i) {
            // What the samples before the gap settle, then a finder of its
            // own for those after it. The phases in the gap, and the noons,
            // come from ERFA, as beyond the samples: they are the same
            // instant everywhere, which the file's samples only follow.
            finish(finder, events);
            for (const lunar_event& e : phases_between(state.taken[i - 1].utc, state.taken[i].utc))
                if (events.empty() || events.back().kind != e.kind || std::fabs(e.utc - events.back().utc) > 60 / 86400.0)
                    events.push_back(e);
            finder = make_lunar_finder();
            ++next_gap;
        }
        feed(finder, state.taken[i], events);
        resolve_noons(finder, state.days, elongations, next_noon);
    }
    if (state.holding)
        feed(finder, state.held, events);
    finish(finder, events);
    resolve_noons(finder, state.days, elongations, next_noon);
    std::vector<moon_day> out;
    double earlier = 0;
    for (std::size_t i = 0; i < state.days.size(); ++i) {
        moon_day m{events_on(events, state.days[i]), elongations[i], 0, {}};
        const double noon = jd_of_unix(state.days[i].noon);
        if (m.elongation_deg < 0) {  // beyond the samples
            const double tt = tt_of_utc(noon);
            m.elongation_deg = elongation(noon, moon_longitude_tt(tt), moon_distance_tt(tt));
        }
        m.phase = phase_between(m.elongation_deg);
        for (const dated_event& e : m.events)
            if (e.event.kind != lunar_kind::perigee && e.event.kind != lunar_kind::apogee)
                m.phase = principal_phase(e.event.kind);
        m.age_days = noon - last_new_moon(events, noon, &earlier);
        out.push_back(m);
    }
    return out;
}

}  // namespace sky
