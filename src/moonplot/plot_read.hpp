// What one picture shows, read from the year files through the almanac's
// read path: the span of the date (or the night), its samples, events,
// phase, words and the Sun's light.
#pragma once

#include "plot_args.hpp"
#include "read_dates.hpp"
#include "svg_plot.hpp"

namespace moonplot {

// Reads the picture of opts' date (or night) into in.
almanac::read_failure read_plot(const plot_options& opts, plot_input& in);

// What the pictures' titles name, from what a read gave: the place
// ("Moon at 48.8566° N, 2.3522° E, 35 m", or the header as it is), and the
// time scale ("Europe/Paris", "UTC+01:00"; empty when not known).
std::string place_words(const almanac::dates_read& r);
std::string time_scale_words(const plot_options& opts, const almanac::dates_read& r);

}  // namespace moonplot
