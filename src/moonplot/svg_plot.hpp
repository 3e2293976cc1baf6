// One date's (or one night's) elevation curve as an SVG picture: the time
// across in a zone's civil time, degrees of elevation up, the horizon, and
// every rise, setting, culmination and upper transit of the almanac marked
// at its interpolated time.
#pragma once

#include "civil_days.hpp"
#include "civil_time.hpp"
#include "eclipses.hpp"
#include "events.hpp"
#include "sun.hpp"

#include <cstdint>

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
    // The Sun's light through the span at the file's observer, UTC
    // seconds; empty, with light_note saying why, when the header names no
    // place.
    struct light_span {
        double from, to;
        sky::light band;
    };
    std::vector<light_span> light;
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
    std::string coarse;     // the file's step too long for the almanac's times; empty for any other
    std::string zone_note;  // why the header's zone is not shown, or empty (said on standard error)
};

// The Sun's light at an observer from UTC second start to end (at most two
// days): spans of one band each, in time order, covering the interval.
std::vector<plot_input::light_span> light_of(const sky::observer& where, double start, double end);

// The lunar eclipses whose span overlaps UTC seconds start to end.
std::vector<plot_input::eclipse_mark> eclipses_of(double start, double end);

// The picture, 900 by 500 user units: a polyline with one point per sample
// (id "curve"), drawn solid above the horizon and dashed below, circles
// with ids "rise", "setting", "culmination" and "transit" ("rise-2" for a
// second rise, and so on) at the events, each but the transit labelled
// with its time (to the minute, as moontable shows it) and its azimuth or
// elevation, where the curve does not run through the label; behind them
// the day, the civil, nautical and astronomical twilight and the night as
// bands across the plot (classes "light-day" and so on) with their legend,
// or the note (id "light-note") that says why there are none. Along the
// curve, under it, an eclipse's penumbral and umbral phases are shaded
// (classes "eclipse-penumbral" and "eclipse-umbral", with their legend),
// and its greatest phase is marked (id "greatest-eclipse") and labelled
// with its kind and time.
std::string plot_svg(const plot_input& in);

}  // namespace moonplot
