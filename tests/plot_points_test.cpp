// moonplot's points: every sample of a block of up to max_points, and past
// that a bounded set that keeps each column's extremes, every column's
// first crossing of the horizon and the events.
#include "plot_points.hpp"

#include "date_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using year_file::sample;

sample at(int second, double el)
{
    return {20260101, second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60, 0, 0, el, 0, 0, 0};
}

// n samples through the day, a wave crossing the horizon `crossings` times.
std::vector<sample> wave(int n, int crossings)
{
    std::vector<sample> s;
    for (int k = 0; k < n; ++k)
        s.push_back(at(int(std::int64_t(k) * 86400 / n), 20 * std::sin(M_PI * crossings * (k + 0.5) / n)));
    return s;
}

TEST(plot_points, a_short_block_is_drawn_whole_in_file_order)
{
    moonplot::plot_points p;
    const std::vector<sample> s = wave(int(moonplot::max_points), 3);
    for (const sample& x : s)
        moonplot::add_point(p, x);
    const std::vector<sample> drawn = moonplot::points_to_draw(p, {});
    ASSERT_EQ(drawn.size(), s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(drawn[i].HMS, s[i].HMS);
}

TEST(plot_points, a_long_block_keeps_extremes_crossings_and_events)
{
    moonplot::plot_points p;
    const std::vector<sample> s = wave(86400, 40);
    year_file::last_events events;
    events.culmination = s[1080];  // the first crest, a column's highest anyway
    events.rise = s[12345];        // not a column's extreme nor a crossing
    for (const sample& x : s)
        moonplot::add_point(p, x);
    EXPECT_LE(p.kept.size(), moonplot::max_points + 1);
    const std::vector<sample> drawn = moonplot::points_to_draw(p, events);
    EXPECT_LE(drawn.size(), std::size_t(4 * moonplot::plot_columns + 3));
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(), [](const sample& a, const sample& b) {
        return date_view::second_of_day(a.HMS) < date_view::second_of_day(b.HMS);
    }));
    // The extremes of the whole block, each crossing, and the events.
    const auto has = [&](const sample& x) {
        return std::any_of(drawn.begin(), drawn.end(), [&](const sample& d) { return d.HMS == x.HMS && d.El == x.El; });
    };
    int crossings = 0;
    for (std::size_t k = 1; k < s.size(); ++k)
        if ((s[k - 1].El < 0) != (s[k].El < 0)) {
            ++crossings;
            EXPECT_TRUE(has(s[k - 1]) && has(s[k])) << k;
        }
    EXPECT_EQ(crossings, 39);
    EXPECT_TRUE(has(*events.rise));
    EXPECT_TRUE(has(*events.culmination));
    // The curve spans the block's whole range of elevation.
    const auto by_el = [](const sample& a, const sample& b) { return a.El < b.El; };
    EXPECT_EQ(std::min_element(drawn.begin(), drawn.end(), by_el)->El, std::min_element(s.begin(), s.end(), by_el)->El);
    EXPECT_EQ(std::max_element(drawn.begin(), drawn.end(), by_el)->El, std::max_element(s.begin(), s.end(), by_el)->El);
}

}  // namespace
