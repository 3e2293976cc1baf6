// Almanac events of the Moon from a stream of samples that runs across day
// blocks: every rise and set (El through 0, by a cubic through the four
// samples around the crossing), every culmination (a local maximum of El
// above the horizon, by a quartic through the five samples around the
// highest), and every upper meridian transit (the azimuth through the
// meridian, westward, on the upper part of the daily circle), each at its
// interpolated time.
//
// Rises, sets and culminations are found by year_file's event finder under
// its across_blocks rule, with its sign and maximum tests (a sample at 0
// lies on neither side; a flat top is no maximum); this unit refines each
// from the samples around it and adds the transits. The finder keeps five
// samples, so a stream of any length takes little memory.
#pragma once

#include "event_finder.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace almanac {

// One sample: the instant and the fields the almanac uses.
struct point {
    double t;   // UTC, seconds from 1970-01-01T00:00:00Z (no leap seconds)
    double el;  // upper-limb elevation plus 34' of refraction, degrees (> 0: up)
    double az;  // azimuth, degrees east of north
    double fi;  // illuminated fraction, 0 to 1
    // For the Moon's phases, perigee and apogee (sky::moon_days): the
    // geometric ecliptic longitude of date (deg) and the distance (km).
    double lg = 0, r = 0;
};

// A run of samples handed over at once (a block, or a few), in file order.
struct point_run {
    const point* p;
    std::size_t n;
    bool increasing;  // each sample's t later than the one before it in the run
};

enum class kind { rise, set, culmination, transit };

// "rise", "set", "culmination", "transit": the kind as --events names it.
const char* kind_name(kind k);

struct event {
    kind what;
    double t;             // UTC, seconds from 1970 (as point::t)
    std::int64_t second;  // t rounded to the nearest second: the time shown and filed
    double value;         // azimuth (rise, set) or elevation (culmination, transit), degrees
    double fi;            // illuminated fraction of the sample nearest t
};

// What the samples say: the events in time order, and enough to tell
// whether the Moon is up at any instant they cover.
struct found {
    std::vector<event> events;
    std::vector<double> crossings;    // times of the rises and sets, in order
    bool up_first = false;            // the first sample is above the horizon
    double first_t = 0, last_t = -1;  // the instants the samples cover; none when last_t < first_t
};

// The finder's state: the last five samples and the events found but not
// yet refined, which wait for the two samples after them.
struct finder {
    year_file::event_finder base{year_file::block_rule::across_blocks};
    point window[5]{};
    int held = 0;           // samples in window, latest last
    std::int64_t fed = 0;   // samples fed so far
    struct pending {
        kind what;
        std::int64_t index;  // the sample before the step (rise, set, transit) or the highest (culmination)
    };
    std::vector<pending> waiting;
    found out;
};

// Feeds the next sample. A sample no later than the one before is left
// out: it would make the interpolation meaningless.
void feed(finder& f, const point& p);

// Feeds a run of samples, as feeding each in turn does. Where the run is
// increasing, the steps that show nothing (no sign change, no maximum, no
// meridian near) are passed over in one tight loop, the window taking the
// last five samples: a year of 60 s samples is mostly such steps.
void feed(finder& f, const point_run& run);

// Refines what still waits with the samples there are (near the end of
// the stream, the straight line or the parabola through two or three) and
// returns everything found, in time order.
found finish(finder& f);

// Every event of samples in time order: feed each, then finish.
found find_events(const std::vector<point>& samples);

// Whether the Moon is above the horizon at instant t, which the samples
// cover (first_t <= t <= last_t).
bool up_at(const found& f, double t);

}  // namespace almanac
