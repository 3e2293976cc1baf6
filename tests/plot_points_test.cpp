// moonplot's points: every sample of a span of up to max_points, and past
// that a bounded set that keeps each column's extremes and every column's
// first crossing of the horizon (the events are drawn at their own,
// interpolated, places, so none need be kept).
#include "plot_points.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using almanac::point;

// n samples through one day, a wave crossing the horizon `crossings` times.
std::vector<point> wave(int n, int crossings)
{
    std::vector<point> s;
    for (int k = 0; k < n; ++k)
        s.push_back({double(std::int64_t(k) * 86400 / n), 20 * std::sin(M_PI * crossings * (k + 0.5) / n), 0, 0});
    return s;
}

moonplot::plot_points one_day()
{
    moonplot::plot_points p;
    p.start = 0;
    p.end = 86400;
    return p;
}

TEST(plot_points, a_short_span_is_drawn_whole_in_time_order)
{
    moonplot::plot_points p = one_day();
    const std::vector<point> s = wave(int(moonplot::max_points), 3);
    for (const point& x : s)
        moonplot::add_point(p, x);
    const std::vector<point> drawn = moonplot::points_to_draw(p);
    ASSERT_EQ(drawn.size(), s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(drawn[i].t, s[i].t);
}

TEST(plot_points, a_long_span_keeps_extremes_and_crossings)
{
    moonplot::plot_points p = one_day();
    const std::vector<point> s = wave(86400, 40);
    for (const point& x : s)
        moonplot::add_point(p, x);
    EXPECT_LE(p.kept.size(), moonplot::max_points + 1);
    const std::vector<point> drawn = moonplot::points_to_draw(p);
    EXPECT_LE(drawn.size(), std::size_t(4 * moonplot::plot_columns));
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(), [](const point& a, const point& b) { return a.t < b.t; }));
    const auto has = [&](const point& x) {
        return std::any_of(drawn.begin(), drawn.end(), [&](const point& d) { return d.t == x.t && d.el == x.el; });
    };
    int crossings = 0;
    for (std::size_t k = 1; k < s.size(); ++k)
        if ((s[k - 1].el < 0) != (s[k].el < 0)) {
            ++crossings;
            EXPECT_TRUE(has(s[k - 1]) && has(s[k])) << k;
        }
    EXPECT_EQ(crossings, 39);
    // The curve spans the whole range of elevation.
    const auto by_el = [](const point& a, const point& b) { return a.el < b.el; };
    EXPECT_EQ(std::min_element(drawn.begin(), drawn.end(), by_el)->el, std::min_element(s.begin(), s.end(), by_el)->el);
    EXPECT_EQ(std::max_element(drawn.begin(), drawn.end(), by_el)->el, std::max_element(s.begin(), s.end(), by_el)->el);
}

}  // namespace
