#include "plot_points.hpp"

#include "date_view.hpp"

#include <algorithm>
#include <cstring>

namespace moonplot {
namespace {

using year_file::sample;

int column_of(const sample& s)
{
    const std::int64_t second = date_view::second_of_day(s.HMS);
    return int(std::clamp<std::int64_t>(second * plot_columns / 86400, 0, plot_columns - 1));
}

void into_column(plot_points& p, const sample& s)
{
    plot_points::column& c = p.columns[std::size_t(column_of(s))];
    if (!c.lowest || s.El < c.lowest->El)
        c.lowest = s;
    if (!c.highest || s.El > c.highest->El)
        c.highest = s;
    if (p.last && !c.after_crossing && (year_file::rises(p.last->El, s.El) || year_file::sets(p.last->El, s.El))) {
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
    for (const sample& s : p.kept)
        into_column(p, s);
    p.kept.clear();
    p.kept.shrink_to_fit();
}

}  // namespace

void add_point(plot_points& p, const sample& s)
{
    if (p.thinned) {
        into_column(p, s);
        return;
    }
    p.kept.push_back(s);
    if (p.kept.size() > max_points)
        thin(p);
}

std::vector<sample> points_to_draw(const plot_points& p, const year_file::last_events& events)
{
    if (!p.thinned)
        return p.kept;
    std::vector<sample> out;
    for (const plot_points::column& c : p.columns)
        for (const auto* s : {&c.lowest, &c.highest, &c.before_crossing, &c.after_crossing})
            if (*s)
                out.push_back(**s);
    for (const auto* s : {&events.rise, &events.culmination, &events.setting})
        if (*s)
            out.push_back(**s);
    std::stable_sort(out.begin(), out.end(), [](const sample& a, const sample& b) {
        return date_view::second_of_day(a.HMS) < date_view::second_of_day(b.HMS);
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const sample& a, const sample& b) { return std::memcmp(&a, &b, sizeof a) == 0; }),
              out.end());
    return out;
}

}  // namespace moonplot
