// The almanac's pure parts: the interpolation, the event finder on
// samples of known curves, and their filing under civil dates.
#include "civil_days.hpp"
#include "events.hpp"
#include "interpolate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using almanac::kind;

constexpr double pi = 3.14159265358979323846;

interpolation::nodes nodes_of(std::vector<double> u, const std::function<double(double)>& f)
{
    interpolation::nodes s{};
    for (const double x : u) {
        s.u[s.n] = x;
        s.y[s.n] = f(x);
        ++s.n;
    }
    return s;
}

// The polynomial through n samples of a polynomial of degree n - 1 is that
// polynomial, whatever the spacing.
TEST(interpolate, reproduces_polynomials_of_its_degree)
{
    auto cubic = [](double u) { return 2 - 3 * u + 0.5 * u * u - 0.25 * u * u * u; };
    auto quartic = [](double u) { return 1 + u - u * u * u * u / 7; };
    const interpolation::nodes c = nodes_of({-60, 0, 60, 120}, cubic);
    const interpolation::nodes q = nodes_of({-2, -1, 0, 1.5, 2}, quartic);
    for (const double u : {-60.0, -13.5, 0.0, 41.0, 77.7, 120.0})
        EXPECT_NEAR(interpolation::poly_value(c, u), cubic(u), 1e-9 * std::fabs(cubic(u)) + 1e-9) << u;
    for (const double u : {-2.0, -0.3, 0.9, 2.0})
        EXPECT_NEAR(interpolation::poly_value(q, u), quartic(u), 1e-12) << u;
}

// A crossing of a known cubic, found in the step where the sign changes,
// and the same with the sign reversed (a setting) and with two or three
// samples only (the ends of the data).
TEST(interpolate, crossing_of_a_known_curve)
{
    struct row {
        const char* name;
        std::vector<double> u;
        double sign;
    };
    const double root = 37.25;
    auto f = [&](double u) { return (u - root) * (1 + 0.001 * u * u); };
    for (const row& t : {row{"cubic", {-60, 0, 60, 120}, 1}, row{"setting", {-60, 0, 60, 120}, -1},
                         row{"three_samples", {0, 60, 120}, 1}, row{"two_samples", {0, 60}, 1}}) {
        SCOPED_TRACE(t.name);
        const interpolation::nodes s = nodes_of(t.u, [&](double u) { return t.sign * f(u); });
        const double u = interpolation::poly_crossing(s, 0, 60);
        EXPECT_GT(u, 0);
        EXPECT_LT(u, 60);
        if (std::string(t.name) != "two_samples" && std::string(t.name) != "three_samples") {
            EXPECT_NEAR(u, root, 1e-6);
        }
        EXPECT_NEAR(interpolation::poly_value(s, u), 0, 1e-6);
    }
}

TEST(interpolate, maximum_of_a_known_curve)
{
    // A quartic with its top at 0.3 between samples at -2..2.
    auto f = [](double u) { return 50 - (u - 0.3) * (u - 0.3) - 0.01 * std::pow(u - 0.3, 4); };
    const interpolation::nodes s = nodes_of({-2, -1, 0, 1, 2}, f);
    const interpolation::peak p = interpolation::poly_maximum(s, -1, 1);
    EXPECT_NEAR(p.u, 0.3, 1e-6);
    EXPECT_NEAR(p.value, 50, 1e-12);
}

TEST(interpolate, angles_unwrapped_around_a_reference)
{
    const interpolation::nodes s = nodes_of({0, 1, 2, 3}, [](double u) { return u < 1.5 ? 358.0 + u : u - 2; });
    const interpolation::nodes w = interpolation::unwrapped(s, 359);
    EXPECT_DOUBLE_EQ(w.y[0], 358);
    EXPECT_DOUBLE_EQ(w.y[1], 359);
    EXPECT_DOUBLE_EQ(w.y[2], 360);
    EXPECT_DOUBLE_EQ(w.y[3], 361);
}

// Samples of a Moon on a tilted circle: El = a + b cos(2 pi (t - t0) / P),
// its rises and sets where that is 0, its maximum at t0, Az swinging
// through the south (or north) point at t0.
struct sky_model {
    double a, b, t0, period, step;
    bool north;  // the upper transit through the north point
};

std::vector<almanac::point> samples_of(const sky_model& m, double from, double to)
{
    std::vector<almanac::point> p;
    for (double t = from; t <= to; t += m.step) {
        const double phase = 2 * pi * (t - m.t0) / m.period;
        const double el = m.a + m.b * std::cos(phase);
        // The azimuth: westward through the meridian at t0, through 180 for
        // a southern transit (increasing), through 0 for a northern one
        // (decreasing), and back through the other point at the lower transit.
        double az = m.north ? -std::fmod(std::fmod(phase * 180 / pi, 360) + 360, 360) : 180 + phase * 180 / pi;
        az = std::fmod(std::fmod(az, 360) + 360, 360);
        p.push_back({t, el, az, 0.5});
    }
    return p;
}

double first_crossing_after(const sky_model& m, double t, bool rising)
{
    // cos(phase) = -a / b: phase = -+acos(-a / b) mod 2 pi
    const double c = std::acos(-m.a / m.b);
    const double phase = rising ? 2 * pi - c : c;
    double x = m.t0 + phase / (2 * pi) * m.period;
    while (x > t + m.period)
        x -= m.period;
    while (x < t)
        x += m.period;
    return x;
}

TEST(events, a_known_sky_at_two_steps_and_both_meridian_points)
{
    struct row {
        const char* name;
        sky_model m;
        double tolerance_s;
        double elevation_deg;  // of the transit, by the cubic through four samples
    };
    const double lunar_day = 89428;  // seconds: 24 h 50 m 28 s
    for (const row& t : {row{"south_60s", {10, 40, 40000.4, lunar_day, 60, false}, 0.01, 1e-6},
                         row{"north_60s", {-5, 30, 51000.7, lunar_day, 60, true}, 0.01, 1e-6},
                         row{"south_600s", {10, 40, 40000.4, lunar_day, 600, false}, 0.05, 1e-5}}) {
        SCOPED_TRACE(t.name);
        const std::vector<almanac::point> p = samples_of(t.m, 0, 4 * 86400);
        const almanac::found f = almanac::find_events(p);
        int rises = 0, sets = 0, tops = 0, transits = 0;
        for (const almanac::event& e : f.events) {
            switch (e.what) {
            case kind::rise:
                EXPECT_NEAR(e.t, first_crossing_after(t.m, e.t - 3600, true), t.tolerance_s);
                ++rises;
                break;
            case kind::set:
                EXPECT_NEAR(e.t, first_crossing_after(t.m, e.t - 3600, false), t.tolerance_s);
                ++sets;
                break;
            case kind::culmination:
            case kind::transit: {
                const double k = std::round((e.t - t.m.t0) / t.m.period);
                EXPECT_NEAR(e.t, t.m.t0 + k * t.m.period, e.what == kind::transit ? t.tolerance_s : 1.0);
                EXPECT_NEAR(e.value, t.m.a + t.m.b, e.what == kind::transit ? t.elevation_deg : 1e-9);
                ++(e.what == kind::transit ? transits : tops);
                break;
            }
            }
            EXPECT_EQ(e.second, std::int64_t(std::floor(e.t + 0.5)));
        }
        EXPECT_EQ(rises, 4);
        EXPECT_EQ(sets, 4);
        EXPECT_EQ(tops, 4);
        EXPECT_EQ(transits, 4);  // the lower transits are not counted
        for (std::size_t i = 1; i < f.events.size(); ++i)
            EXPECT_LE(f.events[i - 1].t, f.events[i].t);
    }
}

TEST(events, up_at_follows_the_crossings)
{
    const sky_model m{10, 40, 40000, 89428, 60, false};
    const std::vector<almanac::point> p = samples_of(m, 0, 2 * 86400);
    const almanac::found f = almanac::find_events(p);
    ASSERT_FALSE(f.crossings.empty());
    for (const double c : f.crossings) {
        const bool rising = std::fabs(c - first_crossing_after(m, c - 60, true)) < 1;
        EXPECT_EQ(almanac::up_at(f, c + 1), rising);
        EXPECT_EQ(almanac::up_at(f, c - 1), !rising);
    }
    EXPECT_TRUE(almanac::up_at(f, 40000));  // the culmination
}

// No crossing, no culmination below the horizon; a maximum above it with
// the samples there are. The sign and maximum tests are year_file's, a
// sample at 0 on neither side; a flat top of equal samples is one maximum
// (at a 1 s step two samples tie at the top by El's eight decimals).
TEST(events, edge_cases)
{
    struct row {
        const char* name;
        std::vector<double> el;
        int rises, sets, culminations;
    };
    for (const row& t : {row{"never_up", {-5, -3, -1, -2, -4}, 0, 0, 0}, row{"always_up", {5, 3, 1, 2, 4}, 0, 0, 0},
                         row{"peak", {1, 3, 5, 3, 1}, 0, 0, 1}, row{"peak_below", {-5, -3, -1, -3, -5}, 0, 0, 0},
                         row{"flat_top", {1, 3, 5, 5, 3, 1}, 0, 0, 1}, row{"up_and_down", {-1, 2, 3, 2, -1}, 1, 1, 1},
                         row{"rise_in_the_last_step", {-3, -2, -1, 1}, 1, 0, 0}, row{"through_zero", {-2, -1, 0, 1, 2}, 0, 0, 0}, row{"one_sample", {1}, 0, 0, 0}}) {
        SCOPED_TRACE(t.name);
        std::vector<almanac::point> p;
        for (std::size_t i = 0; i < t.el.size(); ++i)
            p.push_back({60.0 * double(i), t.el[i], 100, 0.5});
        const almanac::found f = almanac::find_events(p);
        int r = 0, s = 0, c = 0;
        for (const almanac::event& e : f.events) {
            r += e.what == kind::rise;
            s += e.what == kind::set;
            c += e.what == kind::culmination;
        }
        EXPECT_EQ(r, t.rises);
        EXPECT_EQ(s, t.sets);
        EXPECT_EQ(c, t.culminations);
        EXPECT_EQ(f.up_first, t.el.front() > 0);
    }
}

// A flat top is one culmination, between the samples either side of it:
// where the curve through the samples is greatest. Equal samples on the
// way up or at a minimum are none.
TEST(events, a_flat_top_is_one_culmination)
{
    struct row {
        const char* name;
        std::vector<double> el;  // at 0, 60, 120, ... s
        std::vector<std::pair<double, double>> within;  // where each culmination lies, s
    };
    // 50 - (t - 210)^2 / 1000 is equal at 180 and 240 s: the top lies
    // midway, and the quartic through five samples is that parabola (found
    // to the precision of a search on a flat curve).
    std::vector<double> parabola;
    for (int k = 0; k < 8; ++k)
        parabola.push_back(50 - (60.0 * k - 210) * (60.0 * k - 210) / 1000);
    for (const row& t : {row{"two_tie_at_the_top", parabola, {{210 - 1e-5, 210 + 1e-5}}},
                         row{"three_tie", {1, 3, 5, 5, 5, 3, 1}, {{120, 240}}},
                         row{"shoulder_on_the_way_up", {1, 3, 3, 5, 2, 1}, {{120, 240}}},
                         row{"flat_minimum", {5, 3, 3, 5, 7, 6}, {{180, 300}}},
                         row{"flat_then_rising_again", {3, 5, 5, 7, 4}, {{120, 240}}},
                         row{"tie_at_the_end", {1, 3, 5, 5}, {}},
                         row{"flatter_than_the_window", {1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3}, {{60, 960}}}}) {
        SCOPED_TRACE(t.name);
        std::vector<almanac::point> p;
        for (std::size_t i = 0; i < t.el.size(); ++i)
            p.push_back({60.0 * double(i), t.el[i], 100, 0.5});
        std::vector<double> found;
        for (const almanac::event& e : almanac::find_events(p).events)
            if (e.what == kind::culmination)
                found.push_back(e.t);
        ASSERT_EQ(found.size(), t.within.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_GE(found[i], t.within[i].first);
            EXPECT_LE(found[i], t.within[i].second);
        }
    }
}

// 1 to 5 January 2026 in zone z with the events of the track's parts and
// the samples' fractions at noon.
std::vector<almanac::civil_day> filed(const std::vector<almanac::found>& parts, const std::vector<almanac::point>& p,
                                      const civil_time::zone& z)
{
    std::vector<almanac::civil_day> days = almanac::civil_days(z, {2026, 1, 1}, {2026, 1, 5});
    almanac::noon_cursor c;
    for (const almanac::point& q : p)
        almanac::add_noon(days, c, q);
    almanac::file_events({parts}, days);
    return days;
}

// Filing under civil dates: an event on a date of its zone, the marks of a
// date without a rise or set, and a date the samples do not cover.
TEST(civil_days, files_events_and_marks_dates)
{
    // Up from 00:00 UTC of 2 Jan 2026 to 12:00 of 3 Jan, samples hourly
    // from 1 Jan to 5 Jan 00:00: a rise on the 2nd at 00:30, a set on the
    // 3rd at 12:30, in UTC.
    const double jan1 = 1767225600;
    std::vector<almanac::point> p;
    for (int h = 0; h <= 96; ++h) {
        const double t = jan1 + h * 3600.0;
        const double el = h <= 24 ? -1.0 + (h == 24 ? 0.5 : 0) : h <= 60 ? 5 : -5;
        p.push_back({t, el, 90, 0.25 + h / 400.0});
    }
    const almanac::found f = almanac::find_events(p);
    struct row {
        const char* name;
        civil_time::zone z;
        std::vector<almanac::all_day> sky;  // 1 to 5 January
        std::vector<bool> complete;
    };
    using almanac::all_day;
    const std::vector<row> rows = {
        {"utc", civil_time::fixed_zone(0), {all_day::down, all_day::crosses, all_day::crosses, all_day::down, all_day::undecided},
         {true, true, true, true, false}},
        // At UTC-13 the rise (2 Jan 00:30 UTC) falls on 1 January and the
        // set on the 2nd; the 4th ends after the last sample.
        {"minus_13", civil_time::fixed_zone(-13 * 3600), {all_day::crosses, all_day::crosses, all_day::down, all_day::undecided, all_day::undecided},
         {true, true, true, false, false}},
        // At UTC+13 the 1st begins before the first sample, and the 3rd,
        // between the rise and the set, is up all day.
        {"plus_13", civil_time::fixed_zone(13 * 3600), {all_day::undecided, all_day::crosses, all_day::up, all_day::crosses, all_day::undecided},
         {false, true, true, true, false}},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const std::vector<almanac::civil_day> days = filed({f}, p, t.z);
        ASSERT_EQ(days.size(), 5u);
        for (std::size_t i = 0; i < days.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(days[i].date.day, int(i) + 1);
            EXPECT_EQ(days[i].span.end - days[i].span.start, 86400);
            EXPECT_EQ(days[i].sky, t.sky[i]);
            EXPECT_EQ(days[i].complete, t.complete[i]);
            for (const almanac::event& e : days[i].events) {
                EXPECT_GE(e.second, days[i].span.start);
                EXPECT_LT(e.second, days[i].span.end);
            }
        }
    }
}

// A gap in the samples (no samples from 12:00 to 18:00 of 3 January, where
// the Moon set) leaves the date it touches undecided and its set unfound,
// and the date after it, wholly covered by the second part, down.
TEST(civil_days, a_gap_leaves_its_date_undecided)
{
    const double jan1 = 1767225600;
    std::vector<almanac::point> before, after, all;
    for (int h = 0; h <= 96; ++h) {
        const almanac::point q{jan1 + h * 3600.0, h <= 24 ? -1.0 : h <= 60 ? 5.0 : -5.0, 90, 0.5};
        if (h <= 60)
            before.push_back(q);
        else if (h >= 66)
            after.push_back(q);
        if (h <= 60 || h >= 66)
            all.push_back(q);
    }
    const std::vector<almanac::civil_day> days =
        filed({almanac::find_events(before), almanac::find_events(after)}, all, civil_time::fixed_zone(0));
    using almanac::all_day;
    const all_day sky[5] = {all_day::down, all_day::crosses, all_day::undecided, all_day::down, all_day::undecided};
    for (std::size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(days[i].sky, sky[i]);
        EXPECT_EQ(days[i].complete, i == 1 || i == 3 || i == 0);
    }
    EXPECT_TRUE(days[2].events.empty());
}

}  // namespace
