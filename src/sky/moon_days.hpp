// The Moon's phases as a run of civil dates shows them: the events of the
// finder filed under their dates, and each date's phase and age at its
// middle (local noon on a 24-hour date).
//
// Instants here are whole seconds of UTC from 1970-01-01T00:00:00Z without
// leap seconds, as the tz database counts them: JD(UTC) = 2440587.5 +
// s / 86400.
#pragma once

#include "lunar_events.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sky {

// The UTC seconds [start, end) during which the clocks show one date, and
// the instant of its local noon.
struct day_span {
    std::int64_t start, end;
    double noon;
};

// An event with the second it is shown at and filed under: its time
// rounded to the nearest second.
struct dated_event {
    lunar_event event;
    std::int64_t second;
};

struct moon_day {
    std::vector<dated_event> events;  // in time order
    double elongation_deg;  // at local noon, 0 to 360 (below 180: waxing)
    double age_days;        // at local noon, since the last new moon before it
    moon_phase phase;       // the principal phase on the date, or else the shape at noon
};

double jd_of_unix(double unix_s);
double unix_of_jd(double utc);

// The dates of days from samples fed in time order (covering the dates or
// most of them): the finder's events filed by their rounded second; the
// elongation at each date's noon from the two samples around it (the
// geometric elongation and R linear between them: under 0.3" at a 3600 s
// step), or straight from ERFA where the samples do not reach; the age
// from the last new moon found in the samples, or straight from ERFA when
// none comes before the date's noon.
//
// Feeding only picks the samples the finder takes (hourly, see feed); the
// finder runs on them at the end. The state holds those samples (a year's
// hourly ones, some 280 kB) and a number per date.
struct moon_days_state {
    std::vector<day_span> days;
    std::vector<moon_sample> taken;
    std::vector<std::size_t> gaps;     // a gap lies before taken[i] for each i here, in order
    moon_sample held{};
    bool holding = false;              // held is the last sample fed, not taken
};

// A state for the dates of days.
moon_days_state start_moon_days(const std::vector<day_span>& days);
void feed(moon_days_state& state, const moon_sample& s);

// The samples stop here and resume after a gap: nothing is interpolated
// across it. A principal phase in the gap is found straight from ERFA; a
// perigee or apogee in it, or within an hour or two of it, is not found.
void gap(moon_days_state& state);

std::vector<moon_day> finish(moon_days_state& state);

}  // namespace sky
