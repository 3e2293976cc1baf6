// The almanac's pure parts: the interpolation, the event finder on
// samples of known curves, and their filing under civil dates.
#include "civil_days.hpp"
#include "elevation.hpp"
#include "events.hpp"
#include "interpolate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using almanac::kind;

constexpr double pi = 3.14159265358979323846;

// Every event of samples in time order, as a reader finds them: each fed,
// then the finder finished.
almanac::found events_of_samples(const std::vector<almanac::point>& samples)
{
    almanac::finder f;
    for (const almanac::point& p : samples)
        almanac::feed(f, p);
    return almanac::finish(f);
}
constexpr double deg = pi / 180;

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

// The centre's elevation from a file's El, for the nearest and farthest
// Moon: the inverse of El at every elevation, and El above it by the
// semidiameter, larger overhead (the Moon an Earth's radius nearer) than
// on the horizon, plus the 34'.
TEST(elevation, centre_and_file_el_invert_each_other)
{
    for (const double R : {356400.0, 406700.0}) {
        SCOPED_TRACE(R);
        for (double h = -90; h <= 90; h += 7.5)
            EXPECT_NEAR(almanac::centre_elevation(almanac::file_el(h, R), R), h, 1e-9) << h;
        const double horizon = almanac::file_el(0, R) - 34.0 / 60, zenith = almanac::file_el(90, R) - 90 - 34.0 / 60;
        EXPECT_NEAR(horizon, std::asin(1737.4 / std::sqrt(R * R - 6371.0 * 6371)) / deg, 1e-12);
        EXPECT_NEAR(zenith, std::asin(1737.4 / (R - 6371)) / deg, 1e-12);
    }
}

// Saemundsson's refraction at its own conditions (1010 hPa, 10 C): 29.0'
// on the horizon, 9.7' at 5 degrees, 1' at 45 degrees, none overhead;
// below -1 degree the refraction there, shrinking to none at -5 degrees.
// The result never falls as h rises, so the order of two elevations holds.
TEST(elevation, apparent_elevation_by_saemundsson)
{
    struct row {
        const char* name;
        double h, refraction_arcmin;
    };
    auto saemundsson = [](double h) { return 1.02 / std::tan((h + 10.3 / (h + 5.11)) * deg); };
    for (const row& t : {row{"horizon", 0, 28.982}, row{"five_degrees", 5, 9.674}, row{"forty_five", 45, 1.0127},
                         row{"zenith", 90, -0.00193}, row{"minus_one", -1, saemundsson(-1)},
                         row{"halfway_down", -3, saemundsson(-1) / 2}, row{"minus_five", -5, 0}, row{"deep", -28, 0},
                         row{"nadir", -90, 0}}) {
        SCOPED_TRACE(t.name);
        EXPECT_NEAR((almanac::apparent_elevation(t.h) - t.h) * 60, t.refraction_arcmin, 0.001);
    }
    double before = almanac::apparent_elevation(-90);
    for (double h = -90; h <= 90; h += 0.01) {
        const double a = almanac::apparent_elevation(h);
        EXPECT_GE(a, before) << h;
        before = a;
    }
}

// A Moon on the sky of an observer at latitude lat (degrees): its
// declination dec0 + ddec per second from t0, its hour angle through 0 (the
// upper transit) at t0 and once a lunar day, at a fixed distance; the
// samples carry the file's El and the azimuth of its centre.
struct sky_model {
    double lat, dec0, ddec, t0, step;
};

constexpr double lunar_day = 89428;  // seconds: 24 h 50 m 28 s
constexpr double distance_km = 384400;

struct direction {
    double h, az, east;  // the centre's elevation and azimuth, degrees; the east component
};

direction seen(const sky_model& m, double t)
{
    const double ha = 2 * pi * (t - m.t0) / lunar_day, dec = (m.dec0 + m.ddec * (t - m.t0)) * deg, lat = m.lat * deg;
    const double up = std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(ha);
    const double east = -std::cos(dec) * std::sin(ha);
    const double north = std::sin(dec) * std::cos(lat) - std::cos(dec) * std::cos(ha) * std::sin(lat);
    return {std::asin(up) / deg, std::fmod(std::atan2(east, north) / deg + 360, 360), east};
}

almanac::point sample_of(const sky_model& m, double t)
{
    const direction d = seen(m, t);
    return {t, almanac::file_el(d.h, distance_km), d.az, 0.5, 0, distance_km};
}

std::vector<almanac::point> samples_of(const sky_model& m, double from, double to)
{
    std::vector<almanac::point> p;
    for (double t = from; t <= to; t += m.step)
        p.push_back(sample_of(m, t));
    return p;
}

// The model's own events, found on its exact positions (every 10 s, each
// sign change by bisection, each maximum by golden-section search, to 1e-6
// s): the truth the samples' events are held to.
std::vector<almanac::event> events_of(const sky_model& m, double from, double to)
{
    auto el = [&](double t) { return sample_of(m, t).el; };
    auto east = [&](double t) { return seen(m, t).east; };
    auto root = [](const std::function<double(double)>& f, double a, double b) {
        const bool up = f(a) > 0;
        while (b - a > 1e-6)
            ((f((a + b) / 2) > 0) == up ? a : b) = (a + b) / 2;
        return (a + b) / 2;
    };
    std::vector<almanac::event> out;
    const double scan = 10;
    for (double t = from + scan; t + scan <= to; t += scan) {
        if ((el(t - scan) > 0) != (el(t) > 0))
            out.push_back({el(t) > 0 ? kind::rise : kind::set, root(el, t - scan, t), 0, 0, 0, 0});
        if (east(t - scan) > 0 && east(t) <= 0) {
            const double at = root(east, t - scan, t);
            out.push_back({kind::transit, at, 0, seen(m, at).h, 0, el(at)});
        }
        const double h0 = seen(m, t - scan).h, h1 = seen(m, t).h, h2 = seen(m, t + scan).h;
        if (h1 > h0 && h1 >= h2 && el(t) > 0) {
            double a = t - scan, b = t + scan;
            while (b - a > 1e-6) {
                const double c = a + (b - a) / 3, d = b - (b - a) / 3;
                (seen(m, c).h < seen(m, d).h ? a : b) = seen(m, c).h < seen(m, d).h ? c : d;
            }
            out.push_back({kind::culmination, (a + b) / 2, 0, seen(m, (a + b) / 2).h, 0, el((a + b) / 2)});
        }
    }
    return out;
}

// The events of the model's samples against its own, one for one and in
// order: at a mid-latitude, north of the zenith, a tenth of a degree from
// it (where the azimuth swings through 180 degrees in minutes and the
// elevation has a sharp top), and with the declination moving (the
// greatest elevation minutes off the meridian), at 60 s and 600 s.
TEST(events, a_known_sky_at_two_steps_through_the_zenith)
{
    struct row {
        const char* name;
        sky_model m;
        double time_s;  // allowed: the rises', sets', culminations' and transits' times
        double el_deg;  // the file's El at the transit and the culmination
    };
    // Measured worst: at 60 s 0.0003 s and 2e-10 degrees, at 600 s 0.0006 s
    // and 1.1e-6 degrees (the transit with the declination moving).
    const double dec_rate = 6.0 / 86400;  // degrees a second, as the Moon's near the equator
    for (const row& t : {row{"south_60s", {51.5, 10, 0, 40000.4, 60}, 0.001, 1e-8},
                         row{"north_of_the_zenith_60s", {10, 28, 0, 51000.7, 60}, 0.001, 1e-8},
                         row{"near_the_zenith_60s", {0.1, 0, 0, 40000.4, 60}, 0.001, 1e-8},
                         row{"near_the_zenith_600s", {0.1, 0, 0, 40000.4, 600}, 0.005, 1e-5},
                         row{"moving_declination_600s", {51.5, 10, dec_rate, 40000.4, 600}, 0.005, 1e-5},
                         row{"south_600s", {51.5, 10, 0, 40000.4, 600}, 0.005, 1e-5}}) {
        SCOPED_TRACE(t.name);
        const almanac::found f = events_of_samples(samples_of(t.m, 0, 4 * 86400));
        const std::vector<almanac::event> truth = events_of(t.m, t.m.step, 4 * 86400 - 2 * t.m.step);
        for (const kind k : {kind::rise, kind::set, kind::culmination, kind::transit}) {
            SCOPED_TRACE(almanac::kind_name(k));
            std::vector<almanac::event> got, want;
            for (const almanac::event& e : truth)
                if (e.what == k)
                    want.push_back(e);
            for (const almanac::event& e : f.events)
                if (e.what == k && e.t >= truth.front().t - 1 && e.t <= truth.back().t + 1)
                    got.push_back(e);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(got[i].t, want[i].t, t.time_s);
                EXPECT_EQ(got[i].second, std::int64_t(std::floor(got[i].t + 0.5)));
                if (k == kind::culmination || k == kind::transit) {
                    EXPECT_NEAR(got[i].el, want[i].el, t.el_deg);
                    EXPECT_NEAR(got[i].value, almanac::apparent_elevation(want[i].value), t.el_deg);
                }
            }
            if (k == kind::transit) {
                EXPECT_EQ(got.size(), 4u);  // the upper ones of four lunar days
            }
        }
        for (std::size_t i = 1; i < f.events.size(); ++i)
            EXPECT_LE(f.events[i - 1].t, f.events[i].t);
    }
}

TEST(events, up_at_follows_the_crossings)
{
    const sky_model m{51.5, 10, 0, 40000, 60};
    const almanac::found f = events_of_samples(samples_of(m, 0, 2 * 86400));
    ASSERT_FALSE(f.crossings.empty());
    for (const almanac::event& e : events_of(m, 60, 2 * 86400 - 120)) {
        if (e.what != kind::rise && e.what != kind::set)
            continue;
        EXPECT_EQ(almanac::up_at(f, e.t + 1), e.what == kind::rise);
        EXPECT_EQ(almanac::up_at(f, e.t - 1), e.what != kind::rise);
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
            p.push_back({60.0 * double(i), t.el[i], 100, 0.5, 0, distance_km});
        const almanac::found f = events_of_samples(p);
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
            p.push_back({60.0 * double(i), t.el[i], 100, 0.5, 0, distance_km});
        std::vector<double> found;
        for (const almanac::event& e : events_of_samples(p).events)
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
    const almanac::found f = events_of_samples(p);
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

// Each date's sample nearest its noon, from the samples in time order:
// a date is offered the samples from the one that passed the noon before
// its own to the first at or after its own, and takes the nearest, the
// earlier on a tie (a noon in a gap thus takes the first sample after the
// gap); a date after the samples takes none.
TEST(civil_days, takes_the_sample_nearest_noon)
{
    const double jan1 = 1767225600, hour = 3600, noon = 12 * hour, day = 24 * hour;
    struct row {
        const char* name;
        std::vector<double> t;         // seconds from 1 January 00:00 UTC
        std::vector<int> nearest;      // for 1 to 5 January, the index of the sample taken; -1: none
    };
    const std::vector<row> rows = {
        {"every_7_minutes", {}, {}},
        {"exactly_at_noon", {noon - 60, noon, noon + 60, day + noon, 4 * day + noon - 1}, {1, 3, 3, 4, 4}},
        {"tie_goes_to_the_earlier", {noon - 600, noon + 600, day + noon - 600, day + noon + 600}, {0, 2, 3, -1, -1}},
        {"gap_over_noons", {11 * hour, 3 * day + 13 * hour, 3 * day + 14 * hour, 4 * day + 14 * hour}, {0, 1, 1, 1, 3}},
        {"after_the_last_noon", {4 * day + 13 * hour, 4 * day + 20 * hour}, {0, 0, 0, 0, 0}},
    };
    for (row t : rows) {
        SCOPED_TRACE(t.name);
        if (t.t.empty()) {  // no gap: the nearest of all
            for (double s = 0; s < 5 * day; s += 420)
                t.t.push_back(s);
            for (int d = 0; d < 5; ++d)
                t.nearest.push_back(int(std::lround((d * day + noon) / 420)));
        }
        std::vector<almanac::civil_day> days = almanac::civil_days(civil_time::fixed_zone(0), {2026, 1, 1}, {2026, 1, 5});
        almanac::noon_cursor c;
        for (std::size_t i = 0; i < t.t.size(); ++i)
            almanac::add_noon(days, c, {jan1 + t.t[i], 1, 90, 0.001 * double(i + 1)});
        for (int d = 0; d < 5; ++d) {
            SCOPED_TRACE(d + 1);
            ASSERT_EQ(days[d].noon, jan1 + d * day + noon);
            const int i = t.nearest[d];
            EXPECT_EQ(days[d].noon_fraction, i < 0 ? 0 : 0.001 * (i + 1));
            EXPECT_EQ(days[d].noon_gap, i < 0 ? -1 : std::fabs(t.t[i] - (d * day + noon)));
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
        filed({events_of_samples(before), events_of_samples(after)}, all, civil_time::fixed_zone(0));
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
