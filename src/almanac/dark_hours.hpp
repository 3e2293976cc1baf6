// The Sun's light, the Moon above the horizon and the dark hours of a
// night: the hours of astronomical night (the Sun's centre below -18 deg)
// with the Moon below the horizon, the hours an observer of faint things
// plans by.
//
// A night is the span from one date's local noon to the next date's (23
// or 25 hours across a change of the clocks). Instants are UTC seconds
// from 1970 (as point::t); the Moon is above the horizon from a rise to
// the next set, as the track finds them (the same instants moontable
// shows).
#pragma once

#include "civil_days.hpp"
#include "events.hpp"
#include "sun.hpp"

#include <optional>
#include <vector>

namespace almanac {

// The instants [from, to), UTC seconds.
struct time_span {
    double from, to;
};

// The Sun in one band of light through [from, to).
struct sun_light {
    double from, to;  // UTC seconds
    sky::light band;
};

// The Sun's light at `where` from UTC second start to end (end - start at
// most two days): spans of one band each, in time order, the first from
// start exactly and the last to end, the crossings of the thresholds
// between (sky::sun_crossings, to about 0.01 s).
std::vector<sun_light> sun_light_of(const sky::observer& where, double start, double end);

// The spans of [from, to) with the Moon above the horizon, in time order:
// from a rise (or from) to the next set (or to). None when no run of the
// track's samples covers [from, to] (a gap, or the files' end).
std::optional<std::vector<time_span>> moon_up(const track& t, double from, double to);

// The spans of the light's night band that no span of up overlaps, in time
// order. light and up are in time order.
std::vector<time_span> dark_spans(const std::vector<sun_light>& light, const std::vector<time_span>& up);

// One night's dark hours.
struct night_dark {
    double start = 0, end = 0;    // the night: its date's local noon to the next date's, UTC seconds
    bool decided = false;         // the place is known and one run of samples covers the night
    std::vector<time_span> dark;  // when decided: astronomical night with the Moon down, in time order
};

// Seconds of dark in a night's spans.
double dark_seconds(const night_dark& n);

// The nights that begin on each of days (in date order, as civil_days
// gives them), the last of them running to next_noon (the local noon of
// the date after the last); undecided where where is none or the track
// does not cover the night.
std::vector<night_dark> dark_nights(const track& t, const std::vector<civil_day>& days, double next_noon,
                                    const std::optional<sky::observer>& where);

// The local noon, UTC seconds, of the first date after d that the clocks
// of zone z show: where the last night of a run of dates ends.
double next_noon(const civil_time::zone& z, const civil_time::civil_date& d);

}  // namespace almanac
