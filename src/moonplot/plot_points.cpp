/*
 * Collects samples in a plain list, and switches for good to per-column summaries once the list
 * outgrows max_points. The switch replays the list through into_column, so the summaries come out
 * as if they had been kept from the first sample. points_to_draw turns either form into one list
 * in time order.
 */
#include "plot_points.hpp"

#include <algorithm>

namespace moonplot {
namespace {

using almanac::point;

int column_of(const plot_points& p, const point& s)
{
    const double share = (s.t - p.start) / (p.end - p.start);
    // Halfway across gives 0.5 * 790 = column 395; samples outside the span fall into the first or
    // last column.
    return int(std::clamp(share * plot_columns, 0.0, double(plot_columns - 1)));
}

void into_column(plot_points& p, const point& s)
{
    plot_points::column& c = p.columns[std::size_t(column_of(p, s))];
    if (!c.lowest || s.el < c.lowest->el)
        c.lowest = s;
    if (!c.highest || s.el > c.highest->el)
        c.highest = s;
    // The previous sample may lie in an earlier column; the pair is filed under the later one's.
    if (p.last && !c.after_crossing && (year_file::rises(p.last->el, s.el) || year_file::sets(p.last->el, s.el))) {
        c.before_crossing = p.last;
        c.after_crossing = s;
    }
    p.last = s;
}

void thin(plot_points& p)
{
    p.thinned = true;
    p.columns.assign(plot_columns, {});
    p.last.reset();
    for (const point& s : p.kept)
        into_column(p, s);
    p.kept.clear();
    p.kept.shrink_to_fit();
}

}  // namespace

void add_point(plot_points& p, const point& s)
{
    if (p.thinned) {
        into_column(p, s);
        return;
    }
    p.kept.push_back(s);
    if (p.kept.size() > max_points)
        thin(p);
}

std::vector<point> points_to_draw(const plot_points& p)
{
    if (!p.thinned)
        return p.kept;
    std::vector<point> out;
    for (const plot_points::column& c : p.columns)
        for (const auto* s : {&c.lowest, &c.highest, &c.before_crossing, &c.after_crossing})
            if (*s)
                out.push_back(**s);
    // A column's highest sample may precede its lowest, so the fixed order above is not time
    // order.
    std::stable_sort(out.begin(), out.end(), [](const point& a, const point& b) { return a.t < b.t; });
    // One sample can fill several roles; sorting has put its copies side by side.
    out.erase(std::unique(out.begin(), out.end(), [](const point& a, const point& b) { return a.t == b.t; }),
              out.end());
    return out;
}

}  // namespace moonplot
