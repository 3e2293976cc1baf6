// The samples that a picture draws, gathered one at a time with a bound on
// how many are kept, whatever the block's length.
//
// Up to max_points samples are kept as they come. Past that the picture
// could not show them apart anyway: each of the plot's pixel columns then
// keeps its lowest and its highest sample and the two samples around its
// first crossing of the horizon, so the curve keeps its extent and every
// side of the horizon it visits (the events are marked at their own,
// interpolated, places). At most max_points + 1 samples are held at any
// time.
#pragma once

#include "events.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace moonplot {

constexpr std::size_t max_points = 4096;
// Pixel columns of the plot area (its width in user units).
constexpr int plot_columns = 790;

struct plot_points {
    double start = 0, end = 1;  // the instants across the plot, UTC seconds
    std::vector<almanac::point> kept;  // in time order, while not thinned
    bool thinned = false;
    struct column {
        std::optional<almanac::point> lowest, highest, before_crossing, after_crossing;
    };
    std::vector<column> columns;  // plot_columns of them, once thinned
    std::optional<almanac::point> last;  // the sample added last
};

// Adds the next sample, in time order.
void add_point(plot_points& p, const almanac::point& s);

// The samples to draw: every one added while at most max_points came, else
// the columns' samples, in time order.
std::vector<almanac::point> points_to_draw(const plot_points& p);

}  // namespace moonplot
