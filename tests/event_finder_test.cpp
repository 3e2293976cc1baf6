// The event finder on runs of elevations: the sign and maximum tests and
// moonrise's rule, which tests the steps within a block and keeps the last
// event of each kind.
#include "event_finder.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using year_file::event_kind;
using year_file::sample;

// One event the finder reported: its kind and the index of the sample
// moonrise's rule reports it at.
struct found {
    event_kind kind;
    std::size_t at;
    bool operator==(const found& o) const { return kind == o.kind && at == o.at; }
};

void PrintTo(const found& f, std::ostream* os)
{
    *os << (f.kind == event_kind::rise ? "rise" : f.kind == event_kind::culmination ? "culmination" : "set")
        << "@" << f.at;
}

// Feeds elevations in order, a new block starting at each index in
// `starts` (0 always); every event found, and the last of each kind kept.
std::vector<found> run(const std::vector<double>& els, const std::vector<std::size_t>& starts,
                       year_file::last_events* last = nullptr)
{
    year_file::event_finder f;
    std::vector<found> out;
    for (std::size_t i = 0; i < els.size(); ++i) {
        sample s{1, std::int32_t(i), 0, 0, els[i], 0, 0, 0};
        bool new_block = i == 0;
        for (const std::size_t b : starts)
            new_block = new_block || b == i;
        if (const auto kind = year_file::feed(f, s, new_block)) {
            out.push_back({*kind, std::size_t(year_file::event_sample(f, *kind).HMS)});
            if (last)
                year_file::keep_last(*last, f, *kind);
        }
    }
    return out;
}

struct finder_case {
    const char* name;
    std::vector<double> els;
    std::vector<std::size_t> starts;
    std::vector<found> events;
};

void PrintTo(const finder_case& c, std::ostream* os) { *os << c.name; }

class finder : public testing::TestWithParam<finder_case> {};

TEST_P(finder, finds_these_events)
{
    const finder_case& c = GetParam();
    EXPECT_EQ(run(c.els, c.starts), c.events);
}

constexpr event_kind rise = event_kind::rise, culm = event_kind::culmination, set = event_kind::set;

INSTANTIATE_TEST_SUITE_P(
    rules, finder,
    testing::Values(
        finder_case{"zero_is_on_neither_side", {-1, 0, 2}, {}, {}},
        finder_case{"flat_top_is_no_culmination", {5, 10, 10, 5}, {}, {}},
        finder_case{"maximum_below_the_horizon", {-3, -1, -2}, {}, {}},
        finder_case{"two_rises_and_a_setting", {-2, 3, -1, 4}, {}, {{rise, 1}, {set, 2}, {rise, 3}}},
        finder_case{"rise_culmination_setting", {-1, 1, 3, 2, -1}, {}, {{rise, 1}, {culm, 2}, {set, 4}}},
        finder_case{"first_sample_is_no_culmination", {5, 3, 1}, {}, {}},
        finder_case{"no_step_over_the_block_end", {-1, -1, 1, 1}, {2}, {}},
        finder_case{"no_maximum_over_the_block_end", {1, 3, 5, 2, 1}, {3}, {}}),
    test_support::row_name());

TEST(finder, keep_last_keeps_the_later_event_of_a_kind)
{
    year_file::last_events last;
    run({-2, 3, -1, 4, 6, 5}, {}, &last);
    ASSERT_TRUE(last.rise && last.setting && last.culmination);
    EXPECT_EQ(last.rise->HMS, 3);
    EXPECT_EQ(last.setting->HMS, 2);
    EXPECT_EQ(last.culmination->HMS, 4);
}

TEST(finder, shared_tests_are_strict)
{
    EXPECT_TRUE(year_file::rises(-1e-300, 1e-300));
    EXPECT_FALSE(year_file::rises(0, 1));
    EXPECT_FALSE(year_file::rises(-1, 0));
    EXPECT_TRUE(year_file::sets(1e-300, -1e-300));
    EXPECT_FALSE(year_file::sets(0, -1));
    EXPECT_TRUE(year_file::culminates(1, 2, 1));
    EXPECT_FALSE(year_file::culminates(2, 2, 1));
    EXPECT_FALSE(year_file::culminates(1, 2, 0));
    EXPECT_FALSE(year_file::culminates(std::nan(""), 2, 1));
}

}  // namespace
