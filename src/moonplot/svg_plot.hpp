// One date's elevation curve as an SVG picture: time of day across, degrees
// of elevation up, the horizon, and the rise, culmination and setting
// marked where moonrise's event rule finds them.
#pragma once

#include "event_finder.hpp"
#include "record_reader.hpp"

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
};

// The picture, 900 by 500 user units: a polyline with one point per sample
// (id "curve"), drawn solid above the horizon and dashed below, circles
// with ids "rise", "culmination" and "setting" at the samples of the events
// the date has, each labelled with its time and its azimuth or elevation.
std::string plot_svg(const plot_input& in);


}  // namespace moonplot
