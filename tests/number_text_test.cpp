// The stream-free number text against the C library it must match.
#include "number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using year_file::put_general6;
using year_file::text_to_double;

namespace {

// The expected text comes from the C library itself. The longest finite result of %.6g, such as
// -1.79769e+308, has 13 characters, so 64 bytes never truncate it.
std::string printf_g6(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    return buf;
}

std::string general6(double x)
{
    // The value put_general6 returns bounds the string, so buf needs no terminating null.
    char buf[64];
    return std::string(buf, put_general6(buf, x));
}

TEST(number_text, general6_anchors)
{
    // Among these, 1234565 and 1234575 are exact ties that round to the even digit, 1.23456e+06
    // and 1.23458e+06, while 999999.5 carries through every digit to 1e+06. Negative zero must
    // keep its sign.
    for (const double x : {0.0, -0.0, 1.0, -12.3456789, 0.5, 1.5e7, 1e-5, 0.0001, 123456.0, 1234565.0, 1234575.0,
                           999999.5, 9999995.0, 0.00009999995, 2461040.5, 384400.123, 1e100, 1e-100, 5e-324,
                           1.7976931348623157e308, 100000.0, 0.1, 0.3, 2.5, 1e21, 1e22, 1e23})
        EXPECT_EQ(general6(x), printf_g6(x)) << x;
    // Fixed strings hold the format down without printf: the digit after 12.3456 is 7, so the last
    // one rounds up.
    EXPECT_EQ(general6(-12.3456789), "-12.3457");
    EXPECT_EQ(general6(1.5e7), "1.5e+07");
}

TEST(number_text, general6_matches_printf_on_random_doubles)
{
    // The constant seed repeats the sequence, so a failure comes back on the next run.
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000000; ++i) {
        double x;
        if (i % 4 == 0) {
            const std::uint64_t bits = rng();  // any bit pattern but NaN
            std::memcpy(&x, &bits, sizeof x);
            // Infinities are not skipped, so their text must match too.
            if (std::isnan(x))
                continue;
        } else if (i % 4 == 1) {
            // Values with six or seven significant digits: ties and near-ties.
            x = double(std::int64_t(rng() % 20000000)) * std::pow(10.0, exponent(rng) / 3);
        } else {
            x = mantissa(rng) * std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
        }
        ASSERT_EQ(general6(x), printf_g6(x)) << std::hexfloat << x;
    }
}

// What strtod makes of text that num_get accepts, with num_get's failures.
bool reference(const std::string& t, double& v)
{
    char* end;
    v = std::strtod(t.c_str(), &end);
    // All of the text must be used and the value be finite: "1e" fails because strtod stops before
    // the e, and "1e400" because it overflows to infinity. "1e-400" passes.
    return end != t.c_str() && *end == '\0' && std::isfinite(v);
}

TEST(number_text, text_to_double_matches_strtod)
{
    const char* cases[] = {"0", "-0", "+0", "1", "-12.3456789", "2461040.500000", "+41.39010477", "051.827264",
                           ".5", "5.", ".", "-", "+", "1e", "1e+", "1e-", "1e5", "1E5", "1e-5", "-1e+05",
                           "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072011e-308",
                           "9007199254740993", "9007199254740992", "123456789012345678901234567890",
                           "0.1", "0.30000000000000004", "1e22", "1e23", "3e-22", "12345678901234567890e-10",
                           "0.000000000000000000000000000001", "179769313486231570000000000000000000000e270"};
    for (const char* c : cases) {
        double got = 0, want = 0;
        const bool ok = text_to_double(c, c + std::strlen(c), got);
        ASSERT_EQ(ok, reference(c, want)) << c;
        if (ok) {
            // Comparing bytes tells -0 from 0, which == would not.
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c;
        }
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000000; ++i) {
        char buf[64];
        const int decimals = int(rng() % 12);
        // Whole numbers from -1e9 to just under 1e9, divided by up to 10^8 and printed with 0 to
        // 11 decimals. Rounding can give "-0", as -0.3 does at no decimals.
        std::snprintf(buf, sizeof buf, "%.*f", decimals, (double(rng() % 2000000000) - 1e9) / std::pow(10.0, rng() % 9));
        double got = 0, want = 0;
        ASSERT_EQ(text_to_double(buf, buf + std::strlen(buf), got), reference(buf, want)) << buf;
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << buf;
    }
}

// The fast path takes only plain decimals followed by whitespace, and gives
// what strtod gives for them; anything else it leaves to the general path.
TEST(number_text, plain_decimal_matches_strtod_or_declines)
{
    struct row {
        const char* text;  // the number, then the character after it
        bool taken;
    };
    const row rows[] = {
        {"0 ", true}, {"-0 ", true}, {"+41.39010477\n", true}, {"051.827264\t", true}, {".5 ", true},
        {"5. ", true}, {"2461040.500000\r", true}, {"9007199254740992 ", true}, {".0000000000000000001 ", true},
        {"9007199254740993 ", false},  // more than 2^53
        {"1234567890123456789.0 ", false},  // 20 digits
        {". ", false}, {"- ", false}, {"1e5 ", false}, {"1.2.3 ", false}, {"12x", false}, {"12", false},
        {"nan ", false},
    };
    for (const row& c : rows) {
        // The range includes the character after the number, since plain_decimal must see
        // whitespace there. "12" ends without any and is declined.
        const char* const e = c.text + std::strlen(c.text);
        double got = 0, want = 0;
        year_file::decimal digits{};
        const char* const end = year_file::plain_decimal(c.text, e, got, digits);
        ASSERT_EQ(end != nullptr, c.taken) << c.text;
        if (!end)
            continue;
        // The returned pointer stands on that whitespace, not past it.
        EXPECT_EQ(end, e - 1) << c.text;
        ASSERT_TRUE(reference(std::string(c.text, end), want)) << c.text;
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c.text;
    }
    std::mt19937_64 rng(11);
    for (int i = 0; i < 1000000; ++i) {
        char buf[64];
        const int decimals = int(rng() % 16);
        // n counts the trailing space but not the null, so buf + n ends the range just after the
        // delimiter.
        const int n = std::snprintf(buf, sizeof buf, "%.*f ", decimals,
                                    (double(rng() % 20000000000) - 1e10) / std::pow(10.0, rng() % 12));
        double got = 0, want = 0;
        year_file::decimal digits{};
        const char* const end = year_file::plain_decimal(buf, buf + n, got, digits);
        // Up to 11 whole digits and 15 decimals can be too many for the fast path, so declining is
        // no failure here.
        if (!end)
            continue;
        ASSERT_EQ(end, buf + n - 1) << buf;
        ASSERT_TRUE(reference(std::string(static_cast<const char*>(buf), end), want)) << buf;
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << buf;
    }
}

// Formatting from the digits as read gives printf's text of the double
// read, at exact decimal ties, carries and every number of digits too.
TEST(number_text, general6_from_digits_matches_printf)
{
    std::mt19937_64 rng(22);
    for (int i = 0; i < 1000000; ++i) {
        const int n = 1 + int(rng() % 18);  // digits
        std::string digits;
        for (int k = 0; k < n; ++k)
            digits += char('0' + rng() % 10);
        if (i % 3 == 0 && n > 6)  // a decimal tie after the sixth significant digit
            digits.replace(6, std::string::npos, "5" + std::string(std::size_t(n - 7), '0'));
        // With the tie above this makes a full carry: 999999.50 must become 1e+06.
        if (i % 5 == 0)
            digits.replace(0, std::min<std::size_t>(6, digits.size()), "999999", 0, std::min(6, n));
        // The point may fall before the first digit or after the last, giving ".123" or "123.".
        const int point = int(rng() % std::uint64_t(n + 1));
        const std::string text = (rng() % 2 ? "-" : "") + digits.substr(0, std::size_t(point)) + "." +
                                 digits.substr(std::size_t(point)) + " ";
        double x = 0;
        year_file::decimal d{};
        if (!year_file::plain_decimal(text.data(), text.data() + text.size(), x, d))
            continue;
        char buf[64];
        // The text must follow the double, not the digits: 0.1234565 is a tie in decimal, but the
        // double nearest to it lies slightly to one side, and printf rounds by that.
        ASSERT_EQ(std::string(buf, put_general6(buf, x, d)), printf_g6(x)) << text;
    }
}

}  // namespace
