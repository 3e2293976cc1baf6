// The dark hours: the Moon's spans above the horizon from the track's
// crossings, and the night band of the Sun's light less them.
#include "dark_hours.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <vector>

// Found by argument-dependent lookup, for EXPECT_EQ on spans.
namespace almanac {

bool operator==(const time_span& a, const time_span& b)
{
    return a.from == b.from && a.to == b.to;
}

std::ostream& operator<<(std::ostream& o, const time_span& s)
{
    return o << "[" << s.from << ", " << s.to << ")";
}

}  // namespace almanac

namespace {

using almanac::sun_light;
using almanac::time_span;
using sky::light;

// A night from 0 to 100: day, the twilights, night from 30 to 70, and back.
const std::vector<sun_light> evening_to_morning = {
    {0, 10, light::day},         {10, 20, light::civil},  {20, 25, light::nautical}, {25, 30, light::astronomical},
    {30, 70, light::night},      {70, 75, light::astronomical}, {75, 80, light::nautical}, {80, 90, light::civil},
    {90, 100, light::day}};
// A summer night whose Sun never goes below -18 degrees.
const std::vector<sun_light> no_night = {
    {0, 30, light::day}, {30, 45, light::civil}, {45, 55, light::astronomical}, {55, 70, light::civil},
    {70, 100, light::day}};

struct dark_row {
    const char* name;
    std::vector<sun_light> light;
    std::vector<time_span> up;
    std::vector<time_span> dark;
};

class dark_spans : public testing::TestWithParam<dark_row> {};

TEST_P(dark_spans, are_the_night_less_the_moon)
{
    const dark_row& r = GetParam();
    EXPECT_EQ(almanac::dark_spans(r.light, r.up), r.dark);
}

INSTANTIATE_TEST_SUITE_P(
    dark_hours, dark_spans,
    testing::Values(dark_row{"moon_down_all_night", evening_to_morning, {}, {{30, 70}}},
                    dark_row{"moon_up_all_night", evening_to_morning, {{0, 100}}, {}},
                    dark_row{"moon_up_in_the_day_only", evening_to_morning, {{0, 12}, {88, 100}}, {{30, 70}}},
                    dark_row{"moon_up_in_twilight_only", evening_to_morning, {{5, 30}, {70, 95}}, {{30, 70}}},
                    dark_row{"moon_rises_in_the_night", evening_to_morning, {{55, 100}}, {{30, 55}}},
                    dark_row{"moon_sets_in_the_night", evening_to_morning, {{0, 42}}, {{42, 70}}},
                    dark_row{"moon_up_in_the_middle", evening_to_morning, {{40, 50}}, {{30, 40}, {50, 70}}},
                    dark_row{"moon_up_twice", evening_to_morning, {{0, 35}, {40, 50}, {65, 100}},
                             {{35, 40}, {50, 65}}},
                    dark_row{"no_astronomical_night", no_night, {}, {}},
                    dark_row{"polar_night_all_dark", {{0, 100, light::night}}, {{20, 30}}, {{0, 20}, {30, 100}}}),
    test_support::row_name{});

// The Moon's spans within [from, to): the state at `from` from the
// crossings before it, toggled at each crossing inside; none where no run
// of samples covers the whole span.
TEST(dark_hours, moon_up_from_the_track)
{
    almanac::found part;
    part.crossings = {10, 40, 60};  // a rise, a set, a rise
    part.up_first = false;
    part.first_t = 0;
    part.last_t = 200;
    almanac::found later = part;
    later.crossings = {310};
    later.up_first = true;  // up until a set at 310
    later.first_t = 300;
    later.last_t = 400;
    const almanac::track t{{part, later}};
    struct row {
        const char* name;
        double from, to;
        std::optional<std::vector<time_span>> up;
    };
    const std::vector<row> rows = {
        {"rise_set_rise", 0, 100, std::vector<time_span>{{10, 40}, {60, 100}}},
        {"up_at_the_start", 20, 50, std::vector<time_span>{{20, 40}}},
        {"down_throughout", 45, 55, std::vector<time_span>{}},
        {"a_crossing_at_the_start", 40, 50, std::vector<time_span>{}},
        {"up_until_a_set_in_the_next_run", 300, 350, std::vector<time_span>{{300, 310}}},
        {"across_the_gap_between_runs", 150, 350, std::nullopt},
        {"past_the_samples", 350, 450, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(almanac::moon_up(t, r.from, r.to), r.up);
    }
}

// Nights run from each date's noon to the next's, the last to the noon
// given; each is undecided without a place or where the track ends.
TEST(dark_hours, nights_run_noon_to_noon)
{
    almanac::found part;
    part.crossings = {};
    part.up_first = false;
    part.first_t = 0;
    part.last_t = 3 * 86400;
    std::vector<almanac::civil_day> days(2);
    days[0].noon = 43200;
    days[1].noon = 43200 + 86400;
    const sky::observer greenwich{51.4769, -0.0005, 46};
    const std::vector<almanac::night_dark> nights =
        almanac::dark_nights(almanac::track{{part}}, days, 43200 + 2 * 86400 - 3600, greenwich);
    ASSERT_EQ(nights.size(), 2u);
    EXPECT_EQ(nights[0].start, 43200);
    EXPECT_EQ(nights[0].end, 43200 + 86400);
    EXPECT_EQ(nights[1].end, 43200 + 2 * 86400 - 3600);
    for (const almanac::night_dark& n : nights) {
        EXPECT_TRUE(n.decided);
        // Greenwich on 1 January 1970: astronomical night from about
        // 18:00 to 06:00 UTC, all of it dark with the Moon down.
        ASSERT_EQ(n.dark.size(), 1u);
        EXPECT_NEAR(n.dark[0].from - n.start, 5.9 * 3600, 0.2 * 3600);
        EXPECT_NEAR(n.dark[0].to - n.start, 18.1 * 3600, 0.2 * 3600);
        EXPECT_EQ(almanac::dark_seconds(n), n.dark[0].to - n.dark[0].from);
    }
    EXPECT_FALSE(almanac::dark_nights(almanac::track{{part}}, days, 43200 + 2 * 86400, std::nullopt)[0].decided);
    EXPECT_FALSE(almanac::dark_nights(almanac::track{{part}}, days, 4 * 86400, greenwich)[1].decided);
}

}  // namespace
