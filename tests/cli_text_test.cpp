// The command-line numbers that every program reads: decimal notation only.
#include "cli_text.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace {

// One row of the read_decimal table. The 0 given as value in the refused rows is never compared,
// so it states no expectation.
struct decimal_case {
    const char* name;
    const char* text;
    cli::number_read read;
    double value;  // when read is ok
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name when a test fails;
// without it the struct would be printed as raw bytes.
void PrintTo(const decimal_case& c, std::ostream* os) { *os << c.name; }

class decimal : public testing::TestWithParam<decimal_case> {};

TEST_P(decimal, read_or_refused)
{
    const decimal_case& c = GetParam();
    // No row expects -12345, so a read that reports ok without storing a number fails below. What
    // a refused read leaves in v is not checked.
    double v = -12345;
    EXPECT_EQ(cli::read_decimal(c.text, v), c.read) << c.text;
    if (c.read == cli::number_read::ok) {
        // The comparison is exact, with no tolerance: the number read from "-33.86" must be the
        // very double that the compiler makes of the literal -33.86.
        EXPECT_EQ(v, c.value) << c.text;
    }
}

using r = cli::number_read;
// A number too small for a double still counts as ok and reads as 0 (1e-400), while one too large
// is out_of_range (1e400). The whole text must be the number: "1e2.5", "51x" and "5 " are refused
// although each begins with a valid one. Plain strtod would take hexadecimal, inf, nan and a
// leading space, so those rows guard against falling back on it.
const decimal_case decimal_cases[] = {
    {"integer", "16", r::ok, 16},
    {"negative", "-33.86", r::ok, -33.86},
    {"plus_sign", "+51.4769", r::ok, 51.4769},
    {"trailing_point", "90.", r::ok, 90},
    {"leading_point", ".5", r::ok, 0.5},
    {"negative_leading_point", "-.5", r::ok, -0.5},
    {"exponent", "1e3", r::ok, 1000},
    {"capital_exponent_with_sign", "2.5E-1", r::ok, 0.25},
    {"exponent_with_plus", "1e+2", r::ok, 100},
    {"leading_zeros", "0010", r::ok, 10},
    {"underflow_is_zero", "1e-400", r::ok, 0},
    {"overflow", "1e400", r::out_of_range, 0},
    {"negative_overflow", "-1e400", r::out_of_range, 0},
    {"hexadecimal", "0x10", r::not_number, 0},
    {"hexadecimal_float", "0x1p-1", r::not_number, 0},
    {"capital_hexadecimal", "0X10", r::not_number, 0},
    {"inf", "inf", r::not_number, 0},
    {"negative_infinity", "-infinity", r::not_number, 0},
    {"capital_inf", "INF", r::not_number, 0},
    {"nan", "nan", r::not_number, 0},
    {"nan_with_payload", "nan(1)", r::not_number, 0},
    {"empty", "", r::not_number, 0},
    {"sign_alone", "-", r::not_number, 0},
    {"point_alone", ".", r::not_number, 0},
    {"exponent_without_digits", "1e", r::not_number, 0},
    {"exponent_sign_without_digits", "1e+", r::not_number, 0},
    {"exponent_without_mantissa", "e5", r::not_number, 0},
    {"fractional_exponent", "1e2.5", r::not_number, 0},
    {"two_points", "1.2.3", r::not_number, 0},
    {"two_signs", "+-1", r::not_number, 0},
    {"leading_space", " 5", r::not_number, 0},
    {"trailing_space", "5 ", r::not_number, 0},
    {"trailing_letter", "51x", r::not_number, 0},
    {"comma", "51,5", r::not_number, 0},
};

// The last argument gives each row its test name. GoogleTest needs these to be unique within the
// table and made of letters, digits and underscores, which binds the first column of a new row.
INSTANTIATE_TEST_SUITE_P(cli, decimal, testing::ValuesIn(decimal_cases),
                         test_support::row_name());

struct whole_case {
    const char* name;
    const char* text;
    cli::number_read read;
    long long value;
};

void PrintTo(const whole_case& c, std::ostream* os) { *os << c.name; }

class whole : public testing::TestWithParam<whole_case> {};

TEST_P(whole, read_or_refused)
{
    const whole_case& c = GetParam();
    long long v = -12345;
    EXPECT_EQ(cli::read_whole(c.text, v), c.read) << c.text;
    if (c.read == cli::number_read::ok) {
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Stricter than the decimal table: "+3", "60." and "6e1" are refused here, though read_decimal
// takes such forms. 9223372036854775807 is the largest long long; one more is out_of_range rather
// than not_number, which keeps a number too large apart from text that is no number.
const whole_case whole_cases[] = {
    {"digits", "60", r::ok, 60},
    {"negative", "-5", r::ok, -5},
    {"plus_sign", "+3", r::not_number, 0},
    {"largest", "9223372036854775807", r::ok, 9223372036854775807LL},
    {"too_large", "9223372036854775808", r::out_of_range, 0},
    {"far_too_large", "-99999999999999999999", r::out_of_range, 0},
    {"hexadecimal", "0x3c", r::not_number, 0},
    {"exponent", "6e1", r::not_number, 0},
    {"fraction", "1.5", r::not_number, 0},
    {"trailing_point", "60.", r::not_number, 0},
    {"inf", "inf", r::not_number, 0},
    {"empty", "", r::not_number, 0},
    {"sign_alone", "+", r::not_number, 0},
    {"minus_alone", "-", r::not_number, 0},
    {"leading_space", " 60", r::not_number, 0},
    {"trailing_newline", "60\n", r::not_number, 0},
};

INSTANTIATE_TEST_SUITE_P(cli, whole, testing::ValuesIn(whole_cases),
                         test_support::row_name());

struct range_case {
    const char* name;
    const char* text;
    // The full message expected, or "" when the text is accepted; value is compared only in that
    // case.
    const char* error;
    int value;
};

void PrintTo(const range_case& c, std::ostream* os) { *os << c.name; }

class in_range : public testing::TestWithParam<range_case> {};

// moontable's and moonplot's year, month and day.
TEST_P(in_range, read_or_refused)
{
    const range_case& c = GetParam();
    std::int32_t v = -12345;
    EXPECT_EQ(cli::parse_in_range(c.text, "month", 1, 12, v), c.error);
    if (!*c.error) {
        EXPECT_EQ(v, c.value);
    }
}

// A whole number outside the bounds is named with the range, and other text is quoted with a hint,
// so 99999999999999999999 gets the range message even though no long long holds it. "012" must
// give 12: read as octal it would be 10, which is also a valid month and would pass unnoticed
// without the value check.
const range_case range_cases[] = {
    {"first", "1", "", 1},
    {"last", "12", "", 12},
    {"leading_zero", "012", "", 12},
    {"past_the_end", "13", "month 13 is not 1 to 12", 0},
    {"negative", "-1", "month -1 is not 1 to 12", 0},
    {"too_large_for_a_long_long", "99999999999999999999", "month 99999999999999999999 is not 1 to 12", 0},
    {"plus_sign", "+5", "'+5' is not a month (try --help)", 0},
    {"hexadecimal", "0xc", "'0xc' is not a month (try --help)", 0},
    {"exponent", "1e1", "'1e1' is not a month (try --help)", 0},
    {"fraction", "5.0", "'5.0' is not a month (try --help)", 0},
    {"empty", "", "'' is not a month (try --help)", 0},
    {"leading_space", " 5", "' 5' is not a month (try --help)", 0},
};

INSTANTIATE_TEST_SUITE_P(cli, in_range, testing::ValuesIn(range_cases),
                         test_support::row_name());

}  // namespace
