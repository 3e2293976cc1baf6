// One date's elevation curve as an SVG picture: time of day across, degrees
// of elevation up, the horizon, and the rise, culmination and setting
// marked where moonrise's day scan finds them.
#pragma once

#include "event_finder.hpp"
#include "record_reader.hpp"
#include "sun.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace moonplot {

struct plot_input {
    std::string place;       // the header's place, or the header as it is
    std::string date;        // "22 December 2026"
    std::string time_scale;  // "UTC+00:00"; empty when the header does not say
    bool seconds;            // times as hh:mm:ss
    double fraction;         // illuminated, 0 to 1
    year_file::last_events events;          // the date's events as moonrise reports them
    std::vector<year_file::sample> samples;  // the samples to draw, in time order; at least one
    std::string phase;                      // "waxing gibbous", "full moon": the date's phase
    // The Sun's light through the date at the file's observer, seconds of
    // the date; empty, with light_note saying why, when the header names
    // no place.
    struct light_span {
        double from, to;
        sky::light band;
    };
    std::vector<light_span> light;
    std::string light_note;
};

// The date's light from the Sun at an observer: the spans of one band
// each, in seconds from the date's first instant, start (UTC seconds from
// 1970) and the date's length.
std::vector<plot_input::light_span> light_of(const sky::observer& where, std::int64_t start, double length_s);

// The picture, 900 by 500 user units: a polyline with one point per sample
// (id "curve"), drawn solid above the horizon and dashed below, circles
// with ids "rise", "culmination" and "setting" at the samples of the events
// the date has, each labelled with its time and its azimuth or elevation;
// behind them the day, the civil, nautical and astronomical twilight and
// the night as bands across the plot (class "light-day" and so on), with
// their legend, or the note (id "light-note") that says why there are none.
std::string plot_svg(const plot_input& in);


}  // namespace moonplot
