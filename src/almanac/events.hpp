// Almanac events of the Moon from a stream of samples that runs across day
// blocks: every rise and set (El through 0, by a cubic through the four
// samples around the crossing), every culmination (the greatest elevation
// of the Moon's centre above the horizon) and every upper meridian transit
// (the direction to the Moon through the meridian plane from east to west:
// through the south point, or the north point where the Moon passes north
// of the zenith), each at its interpolated time.
//
// The culmination and the transit interpolate the components of the
// direction to the Moon's centre (elevation.hpp gives the centre from El),
// not the azimuth, which swings through up to 180 degrees within a few
// samples where the Moon passes near the zenith, nor El, which has a sharp
// top there: the greatest up component (the sine of the elevation) by the
// quartic through the five samples around the highest; the east component,
// 0 on the meridian, by the cubic through the four around the step that
// crosses it. The elevation at either is taken from the three components
// interpolated there (from the up component alone it is ill-conditioned
// near the zenith). The elevation an event shows is the centre's apparent
// one (elevation.hpp); it carries the file's El too, for a curve of El.
//
// Every step is asked year_file's step_event, block ends included (a
// sample at 0 lies on neither side of the horizon); a run of equal
// elevations is one sample to it, so that a flat top, where two samples
// tie at a short step, is one maximum, refined around its middle. This
// unit refines each event from the samples around it and adds the
// transits. The finder keeps the last eight samples, so a stream of any
// length takes little memory.
#pragma once

#include "event_finder.hpp"

#include <cstdint>
#include <limits>
#include <optional>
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
    // r also gives the semidiameter, which El holds.
    double lg = 0, r = 0;
};

using kind = year_file::event_kind;

// "rise", "set", "culmination", "transit": the kind as --events names it.
const char* kind_name(kind k);

struct event {
    kind what;
    double t;             // UTC, seconds from 1970 (as point::t)
    std::int64_t second;  // t rounded to the nearest second: the time shown and filed
    // azimuth (rise, set), or the apparent elevation of the centre
    // (culmination, transit: elevation.hpp), degrees: what is shown
    double value;
    double fi;            // illuminated fraction of the sample nearest t
    double el;            // the file's El at t (0 at a rise or set), degrees: where a curve of El has it
};

// What the samples say: the events in time order, and enough to tell
// whether the Moon is up at any instant they cover.
struct found {
    std::vector<event> events;
    std::vector<double> crossings;    // times of the rises and sets, in order
    bool up_first = false;            // the first sample is above the horizon
    double first_t = 0, last_t = -1;  // the instants the samples cover; none when last_t < first_t
};

// The finder's state: the last samples fed, what the step rule has seen
// of them, and the events found but not yet refined, which wait for the
// two samples after them.
struct finder {
    static constexpr int kept = 8;  // a power of two
    point window[kept]{};           // sample k (counted from 0 as fed) at window[k % kept]
    std::int64_t fed = 0;           // samples fed so far
    // The elevation before the latest sample's (NaN when none), a run of
    // equal ones taken as one; and how many samples since the first of
    // that run have its elevation.
    double before_el = std::numeric_limits<double>::quiet_NaN();
    std::int64_t tied = 0;
    struct pending {
        kind what;
        // rise, set, transit: the sample before the step, twice; culmination:
        // the first and last of the highest samples (one, or a flat top)
        std::int64_t first, last;
    };
    std::vector<pending> waiting;
    found out;
};

// Feeds the next sample. A sample no later than the one before is left
// out: it would make the interpolation meaningless.
void feed(finder& f, const point& p);

// Refines what still waits with the samples there are (near the end of
// the stream, the straight line or the parabola through two or three) and
// returns everything found, in time order.
found finish(finder& f);

// Whether the Moon is above the horizon at instant t, which the samples
// cover (first_t <= t <= last_t).
bool up_at(const found& f, double t);

// The events of samples with gaps: what each run of samples without a gap
// found (a finder of its own, so that nothing is interpolated across a
// gap), the runs in time order.
struct track {
    std::vector<found> parts;
};

// Whether one run's samples cover the instants start to end (UTC seconds).
bool covers(const track& t, double start, double end);

// Whether the Moon is above the horizon at instant at: none where no run's
// samples cover it.
std::optional<bool> up_at(const track& t, double at);

}  // namespace almanac
