// The stream-free number text against the C library it must match.
#include "number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using moonrise::put_general6;
using moonrise::text_to_double;

namespace {

std::string printf_g6(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    return buf;
}

std::string general6(double x)
{
    char buf[64];
    return std::string(buf, put_general6(buf, x));
}

TEST(number_text, general6_anchors)
{
    for (const double x : {0.0, -0.0, 1.0, -12.3456789, 0.5, 1.5e7, 1e-5, 0.0001, 123456.0, 1234565.0, 1234575.0,
                           999999.5, 9999995.0, 0.00009999995, 2461040.5, 384400.123, 1e100, 1e-100, 5e-324,
                           1.7976931348623157e308, 100000.0, 0.1, 0.3, 2.5, 1e21, 1e22, 1e23})
        EXPECT_EQ(general6(x), printf_g6(x)) << x;
    EXPECT_EQ(general6(-12.3456789), "-12.3457");
    EXPECT_EQ(general6(1.5e7), "1.5e+07");
}

TEST(number_text, general6_matches_printf_on_random_doubles)
{
    std::mt19937_64 rng(20261222);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000000; ++i) {
        double x;
        if (i % 4 == 0) {
            const std::uint64_t bits = rng();  // any bit pattern but NaN
            std::memcpy(&x, &bits, sizeof x);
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
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << c;
        }
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000000; ++i) {
        char buf[64];
        const int decimals = int(rng() % 12);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, (double(rng() % 2000000000) - 1e9) / std::pow(10.0, rng() % 9));
        double got = 0, want = 0;
        ASSERT_EQ(text_to_double(buf, buf + std::strlen(buf), got), reference(buf, want)) << buf;
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << buf;
    }
}

}  // namespace
