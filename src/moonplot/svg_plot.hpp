// One date's (or one night's) elevation curve as an SVG picture: the time
// across in a zone's civil time, degrees of elevation up, the horizon, and
// every rise, setting, culmination and upper transit of the almanac marked
// at its interpolated time.
#pragma once

#include "civil_days.hpp"
#include "civil_time.hpp"
#include "dark_hours.hpp"
#include "eclipses.hpp"
#include "events.hpp"
#include "lunar_events.hpp"
#include "sun.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moonplot {

struct plot_input {
    std::string place;       // the header's place, or the header as it is
    std::string date;        // "22 December 2026", or "night of 22 to 23 December 2026"
    std::string time_scale;  // "UTC+00:00", "Australia/Sydney"; empty when not known
    double fraction;         // illuminated, 0 to 1
    civil_time::zone zone;   // the clock the times are shown in
    double start, end;       // the instants across the plot, UTC seconds (23, 24 or 25 hours)
    std::vector<almanac::point> samples;  // the samples to draw, in time order (one either side of the span)
    std::vector<almanac::event> events;   // the events in [start, end), in time order
    almanac::all_day sky;    // the Moon through the span, where no rise or set tells it
    std::string phase;       // "waxing gibbous", "full moon": the date's phase
    // The principal phase that falls in the span, at its second, if one does.
    struct phase_time {
        sky::lunar_kind kind;
        std::int64_t second;
    };
    std::optional<phase_time> principal;
    bool night = false;      // noon to noon: the midnight between names its date
    bool south = false;      // the observer is south of the equator (the phase's disc is mirrored)
    // The Sun's light through the span at the file's observer; empty,
    // with light_note saying why, when the header names no place.
    std::vector<almanac::sun_light> light;
    std::string light_note;
    // The lunar eclipses that overlap the span: each phase, penumbral or
    // umbral (partial and total), as a stretch of UTC seconds, and the
    // greatest eclipse's second and kind.
    struct eclipse_phase {
        double from, to;
        bool umbral;
    };
    struct eclipse_mark {
        std::vector<eclipse_phase> phases;
        std::int64_t greatest;
        sky::eclipse_kind kind;
    };
    std::vector<eclipse_mark> eclipses;
    std::vector<std::string> undecided;  // what the samples cannot decide of the span, and why, a line each
    std::vector<std::pair<double, double>> gaps;  // spans without samples in [start, end), UTC seconds: no curve there
    std::string coarse;     // the file's step too long for the almanac's times; empty for any other
    std::string zone_note;  // why the header's zone is not shown, or empty (said on standard error)
};

// The lunar eclipses whose span overlaps UTC seconds start to end.
std::vector<plot_input::eclipse_mark> eclipses_of(double start, double end);

// The picture, 900 user units wide and as tall as its title and legend
// need (some 560): the title (the place, the date, the phase) and under it
// the Moon's events, each on as many lines as it takes, never cut inside
// a phrase; a strip over the plot with the sunrise and sunset and the
// principal phase (a disc, id "principal-phase") at their instants; the
// plot (its frame of class "frame"), a polyline with one point per
// sample (id "curve"), drawn solid above the horizon and dashed below,
// circles with ids "rise", "setting", "culmination" and "transit"
// ("rise-2" for a second rise, and so on) at the events, each but the
// transit labelled with its time (to the minute, as moontable shows it)
// and its azimuth or elevation, as near its marker as the curve and the
// other labels leave room, never on them; behind them the day, the
// civil, nautical and astronomical twilight and the night as bands
// across the plot (classes "light-day" and so on) with their legend and
// times, or the note (id "light-note") that says why there are none.
// The time axis is linear in time: where the clocks change, a dashed
// line (class "clock-change") stands at the instant, labelled with the
// clock times before and after it, and the axis's title says how they
// change; with a night, the midnight tick names its date. Along the
// curve, under it, an eclipse's penumbral and umbral phases are shaded
// (classes "eclipse-penumbral" and "eclipse-umbral", with their legend),
// and its greatest phase is marked (id "greatest-eclipse") and labelled
// with its kind and time.
std::string plot_svg(const plot_input& in);

}  // namespace moonplot
