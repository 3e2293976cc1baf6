// The writer's records: fixed length for every value that fits, refusal
// for every value that does not, and each field read back by the day
// scan's reader within half its last written digit, El's sign kept.
#include "block_records.hpp"
#include "day_scan.hpp"
#include "row_name.hpp"
#include "year_writer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

using namespace moongen;
using namespace ephemeris;

namespace {

constexpr long stamp = 20260322;

record_values typical()
{
    return {stamp, 43200, 2461122.0, {384400.0, 12.5, 180.0, 0.5, 90.0}};
}

// The records of vs read back by the day scan, with a record of the next
// date after them to end the block.
std::vector<year_file::sample> read_back(const std::string& records)
{
    std::string text = records;
    record_values next = typical();
    next.ymd = stamp + 1;
    EXPECT_TRUE(append_record(text, next));
    std::istringstream in(text);
    const test_support::block_records got = test_support::read_block_records(in);
    EXPECT_EQ(got.end, year_file::scan_end::next_block);
    return got.samples;
}

// Distance between two angles in degrees, across 0/360.
double angle_apart(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

// Half a unit of the last written digit, and the rounding of the double
// that holds the value read back.
double half_digit(int decimals, double magnitude)
{
    return 0.5 * std::pow(10.0, -decimals) + magnitude * 4 * std::numeric_limits<double>::epsilon();
}

void expect_round_trip(const record_values& v, const year_file::sample& s)
{
    EXPECT_EQ(s.YMD, v.ymd);
    EXPECT_EQ(s.HMS, v.second / 3600 * 10000 + v.second / 60 % 60 * 100 + v.second % 60);
    EXPECT_LE(std::fabs(s.T - v.jd_utc), half_digit(6, v.jd_utc)) << v.jd_utc;
    EXPECT_LE(std::fabs(s.R - v.moon.R_km), half_digit(3, v.moon.R_km)) << v.moon.R_km;
    // El is never read back as zero, and keeps its sign: within half a
    // digit, or the smallest written magnitude where that would be zero.
    EXPECT_NE(s.El, 0.0) << v.moon.El_deg;
    EXPECT_EQ(std::signbit(s.El), std::signbit(v.moon.El_deg)) << v.moon.El_deg;
    const double el_error = std::fabs(s.El - v.moon.El_deg);
    if (std::fabs(v.moon.El_deg) < 0.5e-8)
        EXPECT_EQ(std::fabs(s.El), 1e-8) << v.moon.El_deg;
    else
        EXPECT_LE(el_error, half_digit(8, 100)) << v.moon.El_deg;
    EXPECT_LE(angle_apart(s.Az, v.moon.Az_deg), half_digit(5, 360)) << v.moon.Az_deg;
    EXPECT_LE(std::fabs(s.FI - v.moon.FI), half_digit(6, 1)) << v.moon.FI;
    EXPECT_LE(angle_apart(s.LG, v.moon.LG_deg), half_digit(6, 360)) << v.moon.LG_deg;
}

// Values within their physical ranges, drawn at random (a fixed seed, so a
// failure repeats), a quarter of the elevations within a few units of El's
// last digit of zero, and the edges of every range.
std::vector<record_values> samples_to_write()
{
    std::mt19937_64 gen(20261222);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    std::vector<record_values> vs;
    for (int i = 0; i < 20000; ++i) {
        record_values v{stamp, int(uniform(0, 86400)), uniform(2436934.5, 2488434.5),
                        {uniform(350000, 410000), i % 4 ? uniform(-91, 91) : uniform(-3e-8, 3e-8), uniform(0, 360),
                         uniform(0, 1), uniform(0, 360)}};
        vs.push_back(v);
    }
    const double below_360 = std::nextafter(360.0, 0.0);
    const record_values edges[] = {
        {stamp, 0, 0, {0, -0.0, 0, 0, 0}},
        {stamp, 86399, 9999999.9999994, {999999.9994, 99.999999994, below_360, 1, below_360}},
        {stamp, 1, 2461122.5, {384400, -99.999999994, 359.999995, 1, 359.9999995}},
        {stamp, 2, 2461122.5, {384400, 0.0, 359.9999949, 0.9999995, 359.99999949}},
        {stamp, 3, 2461122.5, {384400, 0.49999e-8, 0.000004, 0.0000004, 0.0000004}},
        {stamp, 4, 2461122.5, {384400, -0.49999e-8, 90, 0.5, 180}},
        {stamp, 5, 2461122.5, {384400, 0.50001e-8, 90, 0.5, 180}},
        {stamp, 6, 2461122.5, {384400, -0.50001e-8, 90, 0.5, 180}},
        {stamp, 7, 2461122.5, {384400, std::numeric_limits<double>::denorm_min(), 90, 0.5, 180}},
    };
    vs.insert(vs.end(), std::begin(edges), std::end(edges));
    return vs;
}

TEST(year_writer_record, every_value_in_range_round_trips_in_a_fixed_length)
{
    const std::vector<record_values> vs = samples_to_write();
    std::string text;
    for (const record_values& v : vs) {
        const std::size_t before = text.size();
        ASSERT_TRUE(append_record(text, v)) << v.moon.El_deg;
        ASSERT_EQ(text.size() - before, 85u) << text.substr(before);
        ASSERT_EQ(text.back(), '\n');
    }
    const std::vector<year_file::sample> got = read_back(text);
    ASSERT_EQ(got.size(), vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i) {
        SCOPED_TRACE(text.substr(85 * i, 84));
        expect_round_trip(vs[i], got[i]);
    }
}

// A sample that cannot be written stops the year before any record of its
// hour: an observer at no latitude has no elevation.
TEST(year_writer_record, a_refused_value_stops_the_year)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file);
    const year_request req{{std::numeric_limits<double>::quiet_NaN(), 0, 0}, 3600, 0};
    EXPECT_EQ(write_year(fileno(file.get()), req, 2026, 2, {}).error, ERANGE);
    // The header and nothing after it.
    EXPECT_EQ(lseek(fileno(file.get()), 0, SEEK_END), off_t(header_line(req).size() + 1));
}

struct refused_case {
    const char* name;
    record_values v;
};

void PrintTo(const refused_case& c, std::ostream* os) { *os << c.name; }

class year_writer_refuses : public testing::TestWithParam<refused_case> {};

TEST_P(year_writer_refuses, a_value_that_does_not_fit)
{
    std::string text = "kept";
    EXPECT_FALSE(append_record(text, GetParam().v));
    EXPECT_EQ(text, "kept");
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const refused_case refused_cases[] = {
    {"ymd_nine_digits", {100000000, 0, 2461122.5, {384400, 1, 90, 0.5, 180}}},
    {"ymd_negative", {-1, 0, 2461122.5, {384400, 1, 90, 0.5, 180}}},
    {"second_past_the_day", {stamp, 86400, 2461122.5, {384400, 1, 90, 0.5, 180}}},
    {"second_negative", {stamp, -1, 2461122.5, {384400, 1, 90, 0.5, 180}}},
    {"T_eight_digits", {stamp, 0, 9999999.9999996, {384400, 1, 90, 0.5, 180}}},
    {"T_negative", {stamp, 0, -1, {384400, 1, 90, 0.5, 180}}},
    {"T_nan", {stamp, 0, nan, {384400, 1, 90, 0.5, 180}}},
    {"R_seven_digits", {stamp, 0, 2461122.5, {999999.9996, 1, 90, 0.5, 180}}},
    {"R_negative", {stamp, 0, 2461122.5, {-384400, 1, 90, 0.5, 180}}},
    {"R_infinite", {stamp, 0, 2461122.5, {inf, 1, 90, 0.5, 180}}},
    {"El_three_digits", {stamp, 0, 2461122.5, {384400, 99.999999996, 90, 0.5, 180}}},
    {"El_three_digits_below", {stamp, 0, 2461122.5, {384400, -100, 90, 0.5, 180}}},
    {"El_nan", {stamp, 0, 2461122.5, {384400, nan, 90, 0.5, 180}}},
    {"El_infinite", {stamp, 0, 2461122.5, {384400, -inf, 90, 0.5, 180}}},
    {"Az_360", {stamp, 0, 2461122.5, {384400, 1, 360, 0.5, 180}}},
    {"Az_negative", {stamp, 0, 2461122.5, {384400, 1, -1e-9, 0.5, 180}}},
    {"Az_nan", {stamp, 0, 2461122.5, {384400, 1, nan, 0.5, 180}}},
    {"FI_above_one", {stamp, 0, 2461122.5, {384400, 1, 90, 1.0000001, 180}}},
    {"FI_negative", {stamp, 0, 2461122.5, {384400, 1, 90, -0.25, 180}}},
    {"FI_nan", {stamp, 0, 2461122.5, {384400, 1, 90, nan, 180}}},
    {"LG_720", {stamp, 0, 2461122.5, {384400, 1, 90, 0.5, 720}}},
    {"LG_negative", {stamp, 0, 2461122.5, {384400, 1, 90, 0.5, -90}}},
    {"LG_nan", {stamp, 0, 2461122.5, {384400, 1, 90, 0.5, nan}}},
};

INSTANTIATE_TEST_SUITE_P(moongen, year_writer_refuses, testing::ValuesIn(refused_cases),
                         test_support::row_name());

// Elevations an hour apart written by the writer and scanned: a value too
// small for El's last digit still puts its sample on its own side of the
// horizon, so the rise or the set is found where it happened.
struct crossing_case {
    const char* name;
    std::vector<double> el;
    int rise_hour, set_hour;  // -1: none
};

void PrintTo(const crossing_case& c, std::ostream* os) { *os << c.name; }

class year_writer_near_zero : public testing::TestWithParam<crossing_case> {};

TEST_P(year_writer_near_zero, elevation_keeps_its_side_of_the_horizon)
{
    const crossing_case& c = GetParam();
    std::string text;
    for (std::size_t k = 0; k < c.el.size(); ++k) {
        record_values v = typical();
        v.second = int(k) * 3600;
        v.moon.El_deg = c.el[k];
        ASSERT_TRUE(append_record(text, v));
    }
    record_values next = typical();
    next.ymd = stamp + 1;
    ASSERT_TRUE(append_record(text, next));
    std::istringstream in(text);
    const test_support::block_records got = test_support::read_block_records(in);
    ASSERT_EQ(got.end, year_file::scan_end::next_block);
    EXPECT_EQ(got.events.rise ? year_file::split_hms(got.events.rise->HMS).hours : -1, c.rise_hour);
    EXPECT_EQ(got.events.setting ? year_file::split_hms(got.events.setting->HMS).hours : -1, c.set_hour);
}

const crossing_case crossing_cases[] = {
    {"rise_after_minus_3e-9", {-0.2, -0.1, -3e-9, 0.1, 0.2}, 3, -1},
    {"rise_at_plus_3e-9", {-0.2, -0.1, 3e-9, 0.1, 0.2}, 2, -1},
    {"rise_after_minus_zero", {-0.2, -0.0, 0.1}, 2, -1},
    {"rise_at_plus_zero", {-0.2, 0.0, 0.1}, 1, -1},
    {"set_at_minus_4e-9", {0.2, 0.1, -4e-9, -0.1}, -1, 2},
    {"set_after_plus_4e-9", {0.2, 0.1, 4e-9, -0.1}, -1, 3},
    {"rise_and_set_through_tiny_values", {-1e-10, 1e-10, 1e-10, -1e-10}, 1, 3},
};

INSTANTIATE_TEST_SUITE_P(moongen, year_writer_near_zero, testing::ValuesIn(crossing_cases),
                         [](const testing::TestParamInfo<crossing_case>& p) {
                             std::string n = p.param.name;
                             for (char& ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

}  // namespace

// Each field is the correctly rounded decimal of its double, as printf
// writes it from the exact binary value, also next to a decimal tie, where
// the writer's integer rounding gives way to the exact expansion: for each
// field, exact binary ties, the doubles nearest to decimal ties and their
// neighbours, and random values over the field's range.
struct digits_case {
    const char* name;
    int field;          // index of the field in the record
    const char* format; // printf's form of the field, its sign aside
    int decimals;
    double low, high;   // the range drawn from
    double tie;         // a value exactly halfway between two written values
};

void PrintTo(const digits_case& c, std::ostream* os) { *os << c.name; }

const digits_case digits_cases[] = {
    {"T", 2, "%014.6f", 6, 2415020.5, 2488070.5, 2461122.5078125},
    {"R", 3, "%010.3f", 3, 350000, 410000, 384400.0625},
    {"El", 4, "%011.8f", 8, -90, 90, 12.001953125},
    {"Az", 5, "%09.5f", 5, 0, 359.99999, 180.015625},
    {"FI", 6, "%08.6f", 6, 0, 1, 0.0078125},
    {"LG", 7, "%010.6f", 6, 0, 359.999999, 90.0078125},
};

class year_writer_digits : public testing::TestWithParam<digits_case> {};

// The record of value v in field c.field, the other fields typical.
std::string field_text(const digits_case& c, double v)
{
    record_values r = typical();
    double* const fields[] = {nullptr, nullptr, &r.jd_utc, &r.moon.R_km, &r.moon.El_deg, &r.moon.Az_deg, &r.moon.FI,
                              &r.moon.LG_deg};
    *fields[c.field] = v;
    std::string text;
    if (!append_record(text, r))
        return "refused";
    std::istringstream in(text);
    std::string f;
    for (int i = 0; i <= c.field; ++i)
        in >> f;
    return f;
}

std::string printed(const digits_case& c, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, c.format, std::fabs(v));
    return c.field == 4 ? (std::signbit(v) ? "-" : "+") + std::string(buf) : std::string(buf);
}

TEST_P(year_writer_digits, each_field_is_the_correctly_rounded_decimal)
{
    const digits_case& c = GetParam();
    std::vector<double> vs = {c.tie, std::nextafter(c.tie, 0.0), std::nextafter(c.tie, 1e9)};
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> in_range(c.low, c.high);
    const double unit = std::pow(10.0, -c.decimals);
    for (int i = 0; i < 20000; ++i) {
        const double v = in_range(rng);
        // The double nearest to the decimal tie next to v, and its neighbours.
        const double tie = (std::floor(v / unit) + 0.5) * unit;
        for (const double t : {v, tie, std::nextafter(tie, -1e9), std::nextafter(tie, 1e9)})
            if (t > c.low && t < c.high && std::fabs(t) >= unit)
                vs.push_back(t);
    }
    long ties = 0;
    for (const double v : vs) {
        const std::string got = field_text(c, v), want = printed(c, v);
        ASSERT_EQ(got, want) << std::hexfloat << v;
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.*f", c.decimals + 1, std::fabs(v));
        ties += std::string(exact).back() == '5';
    }
    EXPECT_GT(ties, 1000) << "the values reach the decimal ties";
}

INSTANTIATE_TEST_SUITE_P(moongen, year_writer_digits, testing::ValuesIn(digits_cases),
                         test_support::row_name());
