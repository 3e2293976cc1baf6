// Samples of whole year files from moongen: where they fall at a step that
// does not divide an hour, and what the observer's height does to El.
#include "lines.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace test_support;

namespace {

struct sample {
    long ymd, hms;
    double T, R, El;
};

// Every record of the year file that `moongen args... 2026` writes.
std::vector<sample> samples_of(const std::vector<std::string>& args)
{
    temp_dir dir;
    std::vector<std::string> argv = args;
    argv.push_back("2026");
    const run_result r = run(MOONGEN_BIN, argv, dir.path, "");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<sample> out;
    const std::vector<std::string> lines = lines_of(slurp(dir.path / "Moon/moon2026.dat"));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream f(lines[i]);
        sample s{};
        f >> s.ymd >> s.hms >> s.T >> s.R >> s.El;
        out.push_back(s);
    }
    return out;
}

class step_not_dividing_an_hour : public testing::TestWithParam<int> {};

// moongen computes an hour at a time; at these steps an hour's first sample
// is not on the hour, and sometimes an hour has none. Each date still holds
// exactly the samples at 00:00:00 + k x step, each once, at its own JD.
TEST_P(step_not_dividing_an_hour, samples_every_step_from_midnight)
{
    const int step = GetParam();
    const std::vector<sample> s = samples_of({"--step", std::to_string(step), "--utc-offset", "+05:30"});
    const std::size_t per_day = std::size_t(86400 / step);
    ASSERT_EQ(s.size(), 366 * per_day);
    const double first_midnight_jd = 2461040.5 - 5.5 / 24;  // 2025-12-31 00:00 at UTC+05:30
    for (std::size_t i = 0; i < s.size(); ++i) {
        const long second = long(i % per_day) * step;
        SCOPED_TRACE("record " + std::to_string(i));
        ASSERT_EQ(s[i].ymd, s[i - i % per_day].ymd);
        ASSERT_EQ(s[i].hms, second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60);
        ASSERT_NEAR(s[i].T, first_midnight_jd + double(i / per_day) + second / 86400.0, 0.6e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(moongen, step_not_dividing_an_hour, testing::Values(160, 2700, 5400, 7200),
                         [](const testing::TestParamInfo<int>& p) { return std::to_string(p.param); });

// The observer 10 km higher sees the Moon lower by its parallax in
// altitude, h cos(alt) / d for the topocentric distance d, and its disk
// larger by the h sin(alt) it comes nearer. Measured against that at 366
// samples: at most 0.0005"; the shift itself is 0.3" to 5.7". A height
// taken in the wrong unit, or ignored, is off by that much or more.
TEST(moongen_samples, height_lowers_el_by_the_parallax)
{
    const std::vector<std::string> place = {"--lat", "30", "--lon", "20", "--step", "86400"};
    std::vector<std::string> low = place, high = place;
    low.insert(low.end(), {"--height", "0"});
    high.insert(high.end(), {"--height", "10000"});
    const std::vector<sample> a = samples_of(low), b = samples_of(high);
    ASSERT_EQ(a.size(), 366u);
    ASSERT_EQ(b.size(), a.size());
    const double deg = 180 / std::acos(-1.0), h_km = 10, rho_km = 6373, moon_radius_km = 1737.4;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("date " + std::to_string(a[i].ymd));
        const double sd = std::asin(moon_radius_km / a[i].R) * deg;
        const double alt = (a[i].El - sd - 34.0 / 60) / deg;
        const double d = std::sqrt(a[i].R * a[i].R - std::pow(rho_km * std::cos(alt), 2)) - rho_km * std::sin(alt);
        const double parallax = h_km / d * std::cos(alt) * deg;
        const double larger_disk = std::asin(moon_radius_km / d) * deg * h_km * std::sin(alt) / d;
        EXPECT_NEAR((b[i].El - a[i].El) * 3600, (larger_disk - parallax) * 3600, 0.005);
    }
}

}  // namespace
