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

}  // namespace moonplot
