// Almanac events of the Moon from a run of samples that may span many day
// blocks: every rise and set (El through 0, by a cubic through the four
// samples around the crossing), every culmination (a local maximum of El
// above the horizon, by a quartic through the five samples around the
// highest), and every upper meridian transit (the azimuth through the
// meridian, westward, on the upper part of the daily circle), each at its
// interpolated time.
#pragma once

#include <cstdint>
#include <vector>

namespace almanac {

// One sample: the instant and the fields the almanac uses.
struct point {
    double t;   // UTC, seconds from 1970-01-01T00:00:00Z (no leap seconds)
    double el;  // upper-limb elevation plus 34' of refraction, degrees (> 0: up)
    double az;  // azimuth, degrees east of north
    double fi;  // illuminated fraction, 0 to 1
};

enum class kind { rise, set, culmination, transit };

struct event {
    kind what;
    double t;            // UTC, seconds from 1970 (as point::t)
    std::int64_t second; // t rounded to the nearest second: the time shown and filed
    double value;        // azimuth (rise, set) or elevation (culmination, transit), degrees
};

// What the samples say: the events in time order, and enough to tell
// whether the Moon is up at any instant they cover.
struct found {
    std::vector<event> events;
    std::vector<double> crossings;  // times of the rises and sets, in order
    bool up_first = false;          // the first sample is above the horizon
    double first_t = 0, last_t = -1;  // the instants the samples cover; none when last_t < first_t
};

// Whether a sample counts as above the horizon (El > 0, as moonrise has it).
bool above_horizon(double el);

// Whether the middle of three consecutive elevations is a maximum: higher
// than the one before, at least as high as the one after (so a flat top of
// two equal samples counts once).
bool rises_to_peak(double before, double at, double after);

// Finds every event in the samples, which must be in time order. An event
// is found only between the first and the last sample: near the ends the
// fit uses the samples there are (a crossing in the last step by the
// straight line or the parabola through two or three).
found find_events(const std::vector<point>& samples);

// Whether the Moon is above the horizon at instant t, which the samples
// cover (first_t <= t <= last_t).
bool up_at(const found& f, double t);

}  // namespace almanac
