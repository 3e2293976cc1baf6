// The samples of one date that a picture draws, gathered one at a time
// with a bound on how many are kept, whatever the block's length.
//
// Up to max_points samples are kept as they come. Past that the picture
// could not show them apart anyway: each of the plot's pixel columns then
// keeps its lowest and its highest sample and the two samples around its
// first crossing of the horizon, and the events are kept beside them, so
// the curve keeps its extent, every side of the horizon it visits, and its
// markers. At most max_points + 1 samples are held at any time.
#pragma once

#include "event_finder.hpp"
#include "record_reader.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace moonplot {

constexpr std::size_t max_points = 4096;
// Pixel columns of the plot area (its width in user units).
constexpr int plot_columns = 790;

struct plot_points {
    std::vector<year_file::sample> kept;  // in file order, while not thinned
    bool thinned = false;
    struct column {
        std::optional<year_file::sample> lowest, highest, before_crossing, after_crossing;
    };
    std::vector<column> columns;             // plot_columns of them, once thinned
    std::optional<year_file::sample> last;  // the sample added last
};

// Adds the next sample of the date's block, in file order.
void add_point(plot_points& p, const year_file::sample& s);

// The samples to draw: every one added while at most max_points came, else
// the columns' samples and the events', in order of time of day.
std::vector<year_file::sample> points_to_draw(const plot_points& p, const year_file::last_events& events);

}  // namespace moonplot
