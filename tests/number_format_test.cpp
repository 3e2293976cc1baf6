// Numbers as the tables, event lines and calendars write them, held to the
// C library's printf, whose text they keep byte for byte: "%.*f" for
// fixed_text, "%0*d" for the fields of dates, clock times and offsets.
#include "calendar.hpp"
#include "row_name.hpp"
#include "shown.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct fixed_case {
    const char* name;
    double v;
    int decimals;
};

void PrintTo(const fixed_case& c, std::ostream* os) { *os << c.name; }

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Each at a precision the programs use: 0, 1, 2, 3 or 6. A "tie" is a
// value that a double holds exactly halfway, which printf rounds to even;
// a "near" one's double lies just above or below the half it is written as.
const fixed_case fixed_cases[] = {
    {"zero", 0.0, 1},
    {"zero_no_decimals", 0.0, 0},
    {"negative_zero", -0.0, 1},
    {"negative_rounding_to_zero", -0.04, 1},
    {"negative_rounding_to_zero_no_decimals", -0.4, 0},
    {"negative_elevation", -0.35, 1},
    {"tie_half_to_even_down", 0.5, 0},
    {"tie_half_to_even_up", 1.5, 0},
    {"tie_two_and_a_half", 2.5, 0},
    {"tie_eighth_down", 0.125, 2},
    {"tie_three_eighths_up", 0.375, 2},
    {"tie_distance_km", 405508.25, 1},
    {"near_half_above", 0.05, 1},
    {"near_half_below", 1.005, 2},
    {"near_half_elevation", 44.15, 1},
    {"near_half_fraction", 0.995, 2},
    {"near_half_magnitude", 1.1505, 3},
    {"near_half_km", 356650.49999999994, 0},
    {"carry_azimuth_to_360", 359.96, 0},
    {"carry_fraction_to_one", 0.9951, 2},
    {"carry_to_a_new_digit", 9.9996, 3},
    {"six_decimals_latitude", 51.4769, 6},
    {"six_decimals_tiny", 0.0000005, 6},
    {"subnormal", 5e-324, 6},
    {"negative_subnormal", -5e-324, 6},
    {"large", 1e20, 1},
    {"large_power_of_two", 1152921504606846976.0, 0},
    {"largest_double", DBL_MAX, 3},
    {"negative_largest_double", -DBL_MAX, 0},
    {"nan", nan, 1},
    {"negative_nan", -nan, 1},
    {"infinity", inf, 1},
    {"negative_infinity", -inf, 0},
};

class fixed_text : public testing::TestWithParam<fixed_case> {};

TEST_P(fixed_text, is_printf_fixed_text)
{
    const fixed_case& c = GetParam();
    char want[400];
    std::snprintf(want, sizeof want, "%.*f", c.decimals, c.v);
    EXPECT_EQ(shown::fixed_text(c.v, c.decimals), want);
}

INSTANTIATE_TEST_SUITE_P(number_format, fixed_text, testing::ValuesIn(fixed_cases), test_support::row_name());

struct padded_case {
    const char* name;
    std::int32_t v;
    int width;
};

void PrintTo(const padded_case& c, std::ostream* os) { *os << c.name; }

const padded_case padded_cases[] = {
    {"year", 2026, 4},
    {"early_year", 800, 4},
    {"year_zero", 0, 4},
    {"five_digit_year", 12345, 4},
    {"negative_year", -5, 4},
    {"negative_wider_than_width", -12345, 4},
    {"zero", 0, 2},
    {"one_digit", 9, 2},
    {"two_digits", 59, 2},
    {"hours_of_a_huge_offset", 596523, 2},
    {"no_width", 7, 0},
    {"most_negative", std::numeric_limits<std::int32_t>::min(), 2},
    {"most_positive", std::numeric_limits<std::int32_t>::max(), 12},
};

class put_padded : public testing::TestWithParam<padded_case> {};

TEST_P(put_padded, is_printf_zero_padded_text)
{
    const padded_case& c = GetParam();
    char want[32], got[32];
    std::snprintf(want, sizeof want, "%0*d", c.width, int(c.v));
    EXPECT_EQ(std::string(got, calendar::put_padded(got, c.v, c.width)), want);
}

INSTANTIATE_TEST_SUITE_P(number_format, put_padded, testing::ValuesIn(padded_cases), test_support::row_name());

}  // namespace
