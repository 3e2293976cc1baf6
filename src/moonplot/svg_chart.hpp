// A month's or a year's nights as an SVG chart: a column per night, from
// its noon at the top, through midnight, to the next noon at the bottom,
// down the clock's time of day in the zone the dates are shown in; the
// Sun's light behind (day, the three twilights, night), the dark hours
// (astronomical night with the Moon below the horizon) darkest, and the
// Moon's time above the horizon drawn over them, as bright as the Moon is
// full; the principal phases as discs over their nights.
#pragma once

#include "chart_read.hpp"

#include <string>

namespace moonplot {

// The chart: 900 units wide for a month, 1200 for a year, as tall as its
// title and legend need. Each night is a group with id "night-YYYY-MM-DD"
// (its date), holding its light (rectangles of classes "light-day" and so
// on), its dark hours (class "dark"), the Moon's spans (class "moon",
// fill-opacity from 0.12 at new moon to 1 at full), its marks (circles of
// each mark's class) and, where the samples do not cover it, a hatch
// (class "undecided"); a title (a tooltip) says its times. A column's
// height is the clock's: an hour the clocks skip going forward is left
// blank, an hour they show twice going back is split, the first time on
// the left, the second on the right; every instant is drawn at the clock
// time it shows. The principal phases are discs (ids "phase-N") over their
// columns, a month's with the time under each; under a month's columns
// their dates, weekdays and dark hours; under a year's the months.
std::string chart_svg(const chart_input& in);

}  // namespace moonplot
