// The sky library: interpolation helpers, time scales, the Sun, the
// phase finder on constructed samples, and the twilight.
#include "lunar_events.hpp"
#include "lunar_file.hpp"
#include "moon_days.hpp"
#include "row_name.hpp"
#include "sun.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// TT - UTC as eraDat's table gives it: the rate of 1960, the leap second at
// the end of 2016 (the inverse lands on the right side of it), and 0 s of
// TAI-UTC before 1960, as moongen takes it.
struct scale_case {
    const char* name;
    int year, month, day, second;
    double tt_minus_utc_s;
};

const scale_case scale_cases[] = {
    {"before_1960", 1959, 12, 31, 43200, 32.184},
    {"rate_of_1960", 1960, 5, 8, 67200, 32.184 + 1.4178180 + (37062.7777778 - 37300) * 0.0012960},
    {"last_second_of_2016", 2016, 12, 31, 86399, 32.184 + 36},
    {"first_second_of_2017", 2017, 1, 1, 0, 32.184 + 37},
    {"2100_with_no_later_leap_second", 2100, 7, 5, 27000, 32.184 + 37},
};

class TimeScales : public ::testing::TestWithParam<scale_case> {};

TEST_P(TimeScales, TtMinusUtc)
{
    const scale_case& c = GetParam();
    double d1, d2;
    eraCal2jd(c.year, c.month, c.day, &d1, &d2);
    const double utc = d1 + d2 + c.second / 86400.0;
    EXPECT_NEAR(sky::tt_minus_utc_s(utc), c.tt_minus_utc_s, 1e-6);
    EXPECT_NEAR((sky::tt_of_utc(utc) - utc) * 86400, c.tt_minus_utc_s, 1e-4);
    EXPECT_NEAR((sky::utc_of_tt(sky::tt_of_utc(utc)) - utc) * 86400, 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeScales, ::testing::ValuesIn(scale_cases),
                         test_support::row_name());

// The values below are the output of tests/reference/sun_reference.py,
// whose docstring says what each reference is; regenerate them with
//
//     /usr/bin/python3 tests/reference/sun_reference.py
//
// Allowed, and measured: see each test.
struct longitude_case {
    const char* name;
    double utc, lon;
};

const longitude_case longitude_cases[] = {
    {"1960_may", 2437063.27777778, 48.1551609},
    {"2026_march_equinox", 2461120.10185185, 359.9867191},
    {"2026_june", 2461212.84722222, 89.9969473},
    {"2026_december", 2461396.50000000, 270.1342595},
    {"2100_july", 2488254.81250000, 103.4294123},
};

class SunLongitude : public ::testing::TestWithParam<longitude_case> {};

// PyEphem's VSOP87 Sun and ERFA's agree to a fraction of an arcsecond.
// Allowed 1"; measured 0.38" (2026 March equinox).
TEST_P(SunLongitude, AgainstPyEphem)
{
    const longitude_case& c = GetParam();
    double d = sky::sun_longitude(c.utc) - c.lon;
    d -= 360 * std::round(d / 360);
    EXPECT_LE(std::fabs(d) * 3600, 1.0) << d * 3600 << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, SunLongitude, ::testing::ValuesIn(longitude_cases),
                         test_support::row_name());

// The aberration is in it: the longitude runs 20.5" behind the geometric
// Sun's, which is the Earth's heliocentric direction reversed.
TEST(SunLongitude, AberrationBehindGeometric)
{
    for (double tt : {2437063.5, 2461120.0, 2488254.8}) {
        double pvh[2][3], pvb[2][3], dpsi, deps, epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3], rbpn[3][3], ecl[3];
        eraEpv00(tt, 0, pvh, pvb);
        eraPn06a(tt, 0, &dpsi, &deps, &epsa, rb, rp, rbp, rn, rbpn);
        eraRx(epsa + deps, rbpn);
        double sun[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
        eraRxp(rbpn, sun, ecl);
        double d = sky::sun_longitude_tt(tt) - std::atan2(ecl[1], ecl[0]) * ERFA_DR2D;
        d -= 360 * std::round(d / 360);
        EXPECT_NEAR(d * 3600, -20.5, 0.5) << tt;
    }
}

// The Sun from nodes a day apart, with the Earth from the barycentre's
// nodes and the Moon from wobble_moon, is the Sun itself to 0.002"
// (0.004 s of a phase; measured 0.0013", as with the Earth's own nodes
// before; 0.0011" with eraMoon98 at every node), at any time of day,
// across a year (0 to 360 and back included).
TEST(SunLongitude, FromNodes)
{
    sky::sun_nodes nodes = sky::make_lunar_finder().sun;
    double worst = 0;
    for (double tt = 2461041.5; tt < 2461041.5 + 400; tt += 0.37) {
        double d = sky::sun_from_nodes(nodes, tt) - sky::sun_longitude_tt(tt);
        d -= 360 * std::round(d / 360);
        worst = std::max(worst, std::fabs(d) * 3600);
    }
    EXPECT_LE(worst, 0.002);
}

struct elevation_case {
    const char* name;
    double lat, lon, height, utc, elevation;
};

const elevation_case elevation_cases[] = {
    {"greenwich_noon_june", 51.4769, -0.0005, 46, 2461213.00000000, 61.9576363},
    {"greenwich_dusk_december", 51.4769, -0.0005, 46, 2461397.17129630, -2.4617690},
    {"sydney_morning", -33.8688, 151.2093, 58, 2461101.33333333, 2.5615901},
    {"tromso_polar_noon", 69.6496, 18.956, 10, 2461395.95833333, -3.1439132},
    {"mcmurdo_midnight_sun", -77.846, 166.676, 10, 2461396.00000000, 11.5628383},
    {"singapore_1960", 1.3521, 103.8198, 15, 2437062.54166667, 28.7189374},
};

class SunElevation : public ::testing::TestWithParam<elevation_case> {};

// Allowed 1"; measured 0.30" (Singapore, 1960), whichever of the three
// frames.
TEST_P(SunElevation, AgainstPyEphem)
{
    const elevation_case& c = GetParam();
    const sky::site where = sky::make_site({c.lat, c.lon, c.height});
    // The frame made up to a day away serves as well as the instant's own.
    for (double frame_at : {c.utc, c.utc - 1, c.utc + 1}) {
        const double e = sky::sun_elevation(sky::make_sun_frame(frame_at), where, c.utc);
        EXPECT_LE(std::fabs(e - c.elevation) * 3600, 1.0) << (e - c.elevation) * 3600 << "\" frame at " << frame_at;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SunElevation, ::testing::ValuesIn(elevation_cases),
                         test_support::row_name());

struct crossing_case {
    const char* name;
    double lat, lon, height, start;
    std::vector<sky::sun_crossing> crossings;
};

const crossing_case crossing_cases[] = {
    {"greenwich_june", 51.4769, -0.0005, 46, 2461212.5, {{2461212.56987909, -12.000000, true}, {2461212.62156823, -6.000000, true}, {2461212.65469424, -0.833333, true}, {2461213.34782886, -0.833333, false}, {2461213.38095345, -6.000000, false}, {2461213.43263760, -12.000000, false}}},
    {"greenwich_december", 51.4769, -0.0005, 46, 2461395.5, {{2461395.74917977, -18.000000, true}, {2461395.77750855, -12.000000, true}, {2461395.80748928, -6.000000, true}, {2461395.83547643, -0.833333, true}, {2461396.16183366, -0.833333, false}, {2461396.18982070, -6.000000, false}, {2461396.21980127, -12.000000, false}, {2461396.24812983, -18.000000, false}}},
    {"sydney_march", -33.8688, 151.2093, 58, 2461100.5, {{2461100.85548681, -0.833333, false}, {2461100.87310916, -6.000000, false}, {2461100.89391964, -12.000000, false}, {2461100.91527767, -18.000000, false}, {2461101.26202062, -18.000000, true}, {2461101.28338949, -12.000000, true}, {2461101.30421294, -6.000000, true}, {2461101.32184860, -0.833333, true}}},
    {"tromso_december", 69.6496, 18.956, 10, 2461395.5, {{2461395.72800784, -18.000000, true}, {2461395.78244291, -12.000000, true}, {2461395.85504239, -6.000000, true}, {2461396.03691269, -6.000000, false}, {2461396.10951139, -12.000000, false}, {2461396.16394535, -18.000000, false}}},
    {"tromso_june", 69.6496, 18.956, 10, 2461212.5, {}},
    {"tromso_february", 69.6496, 18.956, 10, 2461081.5, {{2461081.67076908, -18.000000, true}, {2461081.71874544, -12.000000, true}, {2461081.76898857, -6.000000, true}, {2461081.81873535, -0.833333, true}, {2461082.09657266, -0.833333, false}, {2461082.14640978, -6.000000, false}, {2461082.19680076, -12.000000, false}, {2461082.24500795, -18.000000, false}}},
};

class SunCrossings : public ::testing::TestWithParam<crossing_case> {};

// Every crossing of the civil day, and no other, in time order, each
// within 0.5 s of PyEphem's; measured 0.11 s (Tromso, where the Sun
// climbs slowest). The light at the
// start of the day is the one the first crossing leaves (or, with none,
// the one the elevation says).
TEST_P(SunCrossings, AgainstPyEphem)
{
    const crossing_case& c = GetParam();
    const sky::site where = sky::make_site({c.lat, c.lon, c.height});
    const sky::sun_day day = sky::sun_crossings(where, c.start, c.start + 1);
    ASSERT_EQ(day.crossings.size(), c.crossings.size());
    for (std::size_t i = 0; i < c.crossings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(day.crossings[i].threshold_deg, c.crossings[i].threshold_deg > -1 ? sky::sunrise_deg
                                                                                      : c.crossings[i].threshold_deg);
        EXPECT_EQ(day.crossings[i].rising, c.crossings[i].rising);
        EXPECT_LE(std::fabs(day.crossings[i].utc - c.crossings[i].utc) * 86400, 0.5)
            << (day.crossings[i].utc - c.crossings[i].utc) * 86400 << " s";
    }
    const sky::sun_frame frame = sky::make_sun_frame(c.start);
    EXPECT_EQ(day.at_start, sky::light_at(sky::sun_elevation(frame, where, c.start)));
}

INSTANTIATE_TEST_SUITE_P(Cases, SunCrossings, ::testing::ValuesIn(crossing_cases),
                         test_support::row_name());

// The bands, each threshold belonging to the darker side.
struct light_case {
    const char* name;
    double elevation;
    sky::light expected;
};

const light_case light_cases[] = {
    {"high_day", 45, sky::light::day},
    {"just_above_sunrise", -0.83, sky::light::day},
    {"at_sunrise", -50.0 / 60, sky::light::civil},
    {"civil", -3, sky::light::civil},
    {"at_civil", -6, sky::light::nautical},
    {"nautical", -9, sky::light::nautical},
    {"at_nautical", -12, sky::light::astronomical},
    {"astronomical", -15, sky::light::astronomical},
    {"at_astronomical", -18, sky::light::night},
    {"deep_night", -60, sky::light::night},
};

class LightBands : public ::testing::TestWithParam<light_case> {};

TEST_P(LightBands, Band)
{
    EXPECT_EQ(sky::light_at(GetParam().elevation), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LightBands, ::testing::ValuesIn(light_cases),
                         test_support::row_name());

// A made-up Moon whose geometric elongation grows uniformly from phase0
// (deg) at JD(TT) tt0 and whose distance is closest at JD(TT) perigee, with
// the file's rounding (LG to 1e-6 deg, R to 1 m, FI to 1e-6).
struct made_up_moon {
    double tt0, phase0, perigee;
    static constexpr double rate = 12.19;       // deg per day
    static constexpr double month = 27.55;      // anomalistic, days
    double elongation(double tt) const { return phase0 + rate * (tt - tt0); }
    double R(double tt) const { return 385000 - 20000 * std::cos(2 * M_PI * (tt - perigee) / month); }
    sky::moon_sample at(double utc) const
    {
        const double tt = sky::tt_of_utc(utc);
        const double e = elongation(tt);
        double lg = std::fmod(e + sky::sun_longitude_tt(tt), 360.0);
        lg = lg < 0 ? lg + 360 : lg;
        return {utc, std::round(lg * 1e6) / 1e6, std::round(R(tt) * 1000) / 1000,
                std::round((1 - std::cos(e * M_PI / 180)) / 2 * 1e6) / 1e6};
    }
    // The events between JD(UTC) from and to: each phase R/c after its
    // geometric instant, perigee and apogee where the cosine puts them.
    std::vector<sky::lunar_event> expected(double from, double to) const
    {
        std::vector<sky::lunar_event> out;
        const double tt_from = sky::tt_of_utc(from), tt_to = sky::tt_of_utc(to);
        for (int k = int(std::ceil(elongation(tt_from) / 90)); k <= int(elongation(tt_to) / 90); ++k) {
            const double tt = tt0 + (k * 90 - phase0) / rate;
            const double e = k * 90.0;
            out.push_back({sky::phase_kind(k), sky::utc_of_tt(tt + R(tt) * 1000 / ERFA_CMPS / 86400),
                           (1 - std::cos(e * M_PI / 180)) / 2});
        }
        for (int k = int(std::floor((tt_from - perigee) / (month / 2))) - 1; k * month / 2 + perigee < tt_to; ++k) {
            const double tt = perigee + k * month / 2;
            if (tt > tt_from)
                out.push_back({k % 2 == 0 ? sky::lunar_kind::perigee : sky::lunar_kind::apogee, sky::utc_of_tt(tt),
                               R(tt)});
        }
        std::sort(out.begin(), out.end(), [](const sky::lunar_event& a, const sky::lunar_event& b) {
            return a.utc < b.utc;
        });
        return out;
    }
};

std::vector<sky::lunar_event> found_in(const made_up_moon& moon, double from, int step_s, int samples)
{
    sky::lunar_finder f = sky::make_lunar_finder();
    std::vector<sky::lunar_event> out;
    for (int i = 0; i < samples; ++i) {
        sky::feed(f, moon.at(from + i * step_s / 86400.0), out);
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](const sky::lunar_event& a, const sky::lunar_event& b) {
            return a.utc < b.utc;
        }));
    }
    sky::finish(f, out);
    EXPECT_TRUE(f.pending.empty());
    return out;
}

void expect_events(const std::vector<sky::lunar_event>& found, const std::vector<sky::lunar_event>& expected,
                   double phase_s, double extremum_s, double fi = 2e-5, double km = 0.002)
{
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(std::string(sky::kind_name(expected[i].kind)) + " #" + std::to_string(i));
        EXPECT_EQ(found[i].kind, expected[i].kind);
        const bool extremum = expected[i].kind == sky::lunar_kind::perigee || expected[i].kind == sky::lunar_kind::apogee;
        EXPECT_NEAR((found[i].utc - expected[i].utc) * 86400, 0, extremum ? extremum_s : phase_s);
        EXPECT_NEAR(found[i].value, expected[i].value, extremum ? km : fi);
    }
}

struct finder_case {
    const char* name;
    int step_s;
    double days;
    double phase_s, extremum_s;  // allowed
    double fi, km;
};

// Steps from a second to a day; at a day the cubic and the quartic still
// hold a uniform elongation and a cosine distance to a few seconds.
const finder_case finder_cases[] = {
    {"step_7_s", 7, 3, 0.05, 5, 2e-5, 0.002},
    {"step_60_s", 60, 40, 0.05, 5, 2e-5, 0.002},
    {"step_3600_s", 3600, 60, 0.05, 5, 2e-5, 0.002},
    {"step_21600_s", 21600, 60, 0.05, 5, 2e-5, 0.002},
    {"step_86400_s", 86400, 120, 0.05, 60, 5e-5, 0.05},
};

class LunarFinder : public ::testing::TestWithParam<finder_case> {};

// Every phase, perigee and apogee, and no other, in time order: the
// elongation crosses 360 deg several times (LG wraps where the elongation
// does not), and the file's 1 m rounding of R makes no false extremum.
TEST_P(LunarFinder, MadeUpMoon)
{
    const finder_case& c = GetParam();
    const double from = 2461040.5;
    const made_up_moon moon{sky::tt_of_utc(from), 300, sky::tt_of_utc(from) + 1.3};
    const int samples = int(c.days * 86400 / c.step_s) + 1;
    const double to = from + (samples - 1) * c.step_s / 86400.0;
    expect_events(found_in(moon, from, c.step_s, samples), moon.expected(from, to), c.phase_s, c.extremum_s, c.fi, c.km);
}

INSTANTIATE_TEST_SUITE_P(Cases, LunarFinder, ::testing::ValuesIn(finder_cases),
                         test_support::row_name());

// Events in the first and the last interval of the samples are found with
// the samples there are; an extremum at the last sample cannot be told.
struct edge_case {
    const char* name;
    double phase0;     // elongation at the first sample, deg
    double perigee_h;  // hours after the first sample
    int samples;       // an hour apart
    int expected;      // events
};

const edge_case edge_cases[] = {
    {"phase_in_first_interval", 89.9, 100, 10, 1},
    {"phase_in_last_interval", 90 - 12.19 * 8.9 / 24, 100, 10, 1},
    {"three_samples", 89.6, 100, 3, 1},
    {"two_samples", 89.9, 100, 2, 1},
    {"perigee_at_second_sample", 10, 1, 10, 1},
    {"perigee_before_last_sample", 10, 8.1, 10, 1},
    {"perigee_at_last_sample", 10, 9, 10, 0},
    {"perigee_of_four_samples", 10, 1.6, 4, 1},
};

class LunarFinderEdges : public ::testing::TestWithParam<edge_case> {};

TEST_P(LunarFinderEdges, Found)
{
    const edge_case& c = GetParam();
    const double from = 2461040.5, tt0 = sky::tt_of_utc(from);
    const made_up_moon moon{tt0, c.phase0, tt0 + c.perigee_h / 24};
    const double to = from + (c.samples - 1) / 24.0;
    const std::vector<sky::lunar_event> found = found_in(moon, from, 3600, c.samples);
    ASSERT_EQ(int(found.size()), c.expected);
    if (c.expected > 0)
        expect_events(found, moon.expected(from, to), 0.5, 60);
}

INSTANTIATE_TEST_SUITE_P(Cases, LunarFinderEdges, ::testing::ValuesIn(edge_cases),
                         test_support::row_name());

// Nothing is handed on until the samples after it settle it, and then in
// order: a finder fed sample by sample gives what it gives fed all at once,
// and only finish hands on the last events.
TEST(LunarFinder, HandsOnWhenSettled)
{
    const double from = 2461040.5, tt0 = sky::tt_of_utc(from);
    const made_up_moon moon{tt0, 85, tt0 + 20.3 / 24};
    sky::lunar_finder f = sky::make_lunar_finder();
    std::vector<sky::lunar_event> out;
    // The quarter 9.8 h in is found with the sample at 11 h and handed on
    // once no extremum can come before it: with the sample at 12 h.
    for (int i = 0; i < 12; ++i)
        sky::feed(f, moon.at(from + i / 24.0), out);
    EXPECT_EQ(out.size(), 0u);
    EXPECT_EQ(f.pending.size(), 1u);
    sky::feed(f, moon.at(from + 12 / 24.0), out);
    EXPECT_EQ(out.size(), 1u);
    // Perigee 20.3 h in is found at the sample of 20 h with the one at
    // 22 h and handed on with the one at 23 h.
    for (int i = 13; i < 23; ++i)
        sky::feed(f, moon.at(from + i / 24.0), out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(f.pending.size(), 1u);
    sky::feed(f, moon.at(from + 23 / 24.0), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(f.pending.empty());
    EXPECT_EQ(out[1].kind, sky::lunar_kind::perigee);
}

// The elongation of a sample is 0, 90, 180 or 270 deg at the phases found
// straight from ERFA: the file's LG (here the same longitude from ERFA) and
// the Sun's apparent longitude, light-time applied.
TEST(Elongation, AtPhases)
{
    const double from = 2461041.5;
    const std::vector<sky::lunar_event> phases = sky::phases_between(from, from + 60);
    ASSERT_GE(phases.size(), 8u);
    for (const sky::lunar_event& p : phases) {
        SCOPED_TRACE(sky::kind_name(p.kind));
        const double tt = sky::tt_of_utc(p.utc);
        const double e = sky::elongation(p.utc, sky::moon_longitude_tt(tt), sky::moon_distance_tt(tt));
        double d = e - 90 * std::round(e / 90);
        EXPECT_LE(std::fabs(d) * 3600, 0.3) << d * 3600 << "\"";
        EXPECT_EQ(sky::phase_kind(int(std::round(e / 90))), p.kind);
    }
}

TEST(LunarKinds, Names)
{
    EXPECT_STREQ(sky::kind_name(sky::phase_kind(0)), "new moon");
    EXPECT_STREQ(sky::kind_name(sky::phase_kind(1)), "first quarter");
    EXPECT_STREQ(sky::kind_name(sky::phase_kind(2)), "full moon");
    EXPECT_STREQ(sky::kind_name(sky::phase_kind(3)), "last quarter");
    EXPECT_STREQ(sky::kind_name(sky::phase_kind(4)), "new moon");
    EXPECT_STREQ(sky::kind_name(sky::lunar_kind::perigee), "perigee");
    EXPECT_STREQ(sky::kind_name(sky::lunar_kind::apogee), "apogee");
}

// The light of a civil day as spans: contiguous, from the first instant to
// the last, each band the next of its neighbours, as the Sun's elevation
// in the middle of each span says.
struct spans_case {
    const char* name;
    double lat, lon, start;
    std::vector<sky::light> bands;
};

const spans_case spans_cases[] = {
    {"greenwich_december", 51.4769, -0.0005, 2461395.5,
     {sky::light::night, sky::light::astronomical, sky::light::nautical, sky::light::civil, sky::light::day,
      sky::light::civil, sky::light::nautical, sky::light::astronomical, sky::light::night}},
    {"greenwich_june_no_night", 51.4769, -0.0005, 2461212.5,
     {sky::light::astronomical, sky::light::nautical, sky::light::civil, sky::light::day, sky::light::civil,
      sky::light::nautical, sky::light::astronomical}},
    {"tromso_polar_night", 69.6496, 18.956, 2461395.5,
     {sky::light::night, sky::light::astronomical, sky::light::nautical, sky::light::civil, sky::light::nautical,
      sky::light::astronomical, sky::light::night}},
    {"tromso_midnight_sun", 69.6496, 18.956, 2461212.5, {sky::light::day}},
};

class LightSpans : public ::testing::TestWithParam<spans_case> {};

TEST_P(LightSpans, Day)
{
    const spans_case& c = GetParam();
    const sky::site where = sky::make_site({c.lat, c.lon, 0});
    const std::vector<sky::light_span> spans =
        sky::light_spans(sky::sun_crossings(where, c.start, c.start + 1), c.start, c.start + 1);
    ASSERT_EQ(spans.size(), c.bands.size());
    const sky::sun_frame frame = sky::make_sun_frame(c.start + 0.5);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spans[i].band, c.bands[i]);
        EXPECT_EQ(spans[i].from, i == 0 ? c.start : spans[i - 1].to);
        EXPECT_LT(spans[i].from, spans[i].to);
        EXPECT_EQ(sky::light_at(sky::sun_elevation(frame, where, (spans[i].from + spans[i].to) / 2)), c.bands[i]);
    }
    EXPECT_EQ(spans.back().to, c.start + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LightSpans, ::testing::ValuesIn(spans_cases),
                         test_support::row_name());

TEST(LightSpans, Names)
{
    EXPECT_STREQ(sky::light_name(sky::light::day), "day");
    EXPECT_STREQ(sky::light_name(sky::light::civil), "civil twilight");
    EXPECT_STREQ(sky::light_name(sky::light::nautical), "nautical twilight");
    EXPECT_STREQ(sky::light_name(sky::light::astronomical), "astronomical twilight");
    EXPECT_STREQ(sky::light_name(sky::light::night), "night");
}

// The last new moon at or before an instant: the one found on the way,
// and the one before it just before it.
TEST(PreviousNewMoon, FromErfa)
{
    std::vector<double> new_moons;
    for (const sky::lunar_event& e : sky::phases_between(2461041.5, 2461041.5 + 70))
        if (e.kind == sky::lunar_kind::new_moon)
            new_moons.push_back(e.utc);
    ASSERT_GE(new_moons.size(), 2u);
    EXPECT_NEAR((sky::previous_new_moon(new_moons[1] + 10) - new_moons[1]) * 86400, 0, 0.05);
    EXPECT_NEAR((sky::previous_new_moon(new_moons[1] + 29) - new_moons[1]) * 86400, 0, 0.05);
    EXPECT_NEAR((sky::previous_new_moon(new_moons[1] - 1.0 / 86400) - new_moons[0]) * 86400, 0, 0.05);
    // At every phase of a month, every 1.7 days through two months.
    for (double at = new_moons[0] + 0.01; at < new_moons[0] + 59; at += 1.7) {
        double expected = 0;
        for (double n : new_moons)
            if (n <= at)
                expected = n;
        EXPECT_NEAR((sky::previous_new_moon(at) - expected) * 86400, 0, 0.05) << at;
    }
}

struct shape_case {
    const char* name;
    double elongation;
    sky::moon_phase expected;
    const char* text;
};

const shape_case shape_cases[] = {
    {"just_past_new", 0.5, sky::moon_phase::waxing_crescent, "waxing crescent"},
    {"before_first_quarter", 89.9, sky::moon_phase::waxing_crescent, "waxing crescent"},
    {"after_first_quarter", 90, sky::moon_phase::waxing_gibbous, "waxing gibbous"},
    {"before_full", 179.9, sky::moon_phase::waxing_gibbous, "waxing gibbous"},
    {"after_full", 180, sky::moon_phase::waning_gibbous, "waning gibbous"},
    {"after_last_quarter", 270, sky::moon_phase::waning_crescent, "waning crescent"},
    {"before_new", 359.9, sky::moon_phase::waning_crescent, "waning crescent"},
    {"wrapped", 360 + 10, sky::moon_phase::waxing_crescent, "waxing crescent"},
};

class PhaseShape : public ::testing::TestWithParam<shape_case> {};

TEST_P(PhaseShape, Between)
{
    EXPECT_EQ(sky::phase_between(GetParam().elongation), GetParam().expected);
    EXPECT_STREQ(sky::phase_name(sky::phase_between(GetParam().elongation)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhaseShape, ::testing::ValuesIn(shape_cases),
                         test_support::row_name());

TEST(PhaseShape, Principal)
{
    EXPECT_STREQ(sky::phase_name(sky::principal_phase(sky::lunar_kind::new_moon)), "new moon");
    EXPECT_STREQ(sky::phase_name(sky::principal_phase(sky::lunar_kind::first_quarter)), "first quarter");
    EXPECT_STREQ(sky::phase_name(sky::principal_phase(sky::lunar_kind::full_moon)), "full moon");
    EXPECT_STREQ(sky::phase_name(sky::principal_phase(sky::lunar_kind::last_quarter)), "last quarter");
}

// A month of dates from a generated year file: every event filed under the
// date of its rounded second, the phase of each date, and the age since
// the last new moon, from the samples or, before the first new moon they
// hold, from ERFA; the same with no samples at all (everything from ERFA).
class MoonDays : public ::testing::TestWithParam<int> {};

std::vector<sky::moon_day> moon_days(const std::vector<sky::moon_sample>& samples, const std::vector<sky::day_span>& days)
{
    sky::moon_days_state state = sky::start_moon_days(days);
    for (const sky::moon_sample& s : samples)
        sky::feed(state, s);
    return sky::finish(state);
}

TEST_P(MoonDays, January2026)
{
    test_support::temp_dir dir;
    ASSERT_EQ(test_support::run(MOONGEN_BIN, {"--step", "3600", "2026"}, dir.path, "").status, 0);
    std::vector<sky::moon_sample> samples;
    ASSERT_TRUE(test_support::read_samples(dir.path.string(), 2026, samples));
    if (GetParam() == 0)
        samples.clear();
    const std::int64_t jan1 = 20454 * 86400LL;  // 2026-01-01T00:00:00Z
    std::vector<sky::day_span> days;
    for (int i = 0; i < 31; ++i)
        days.push_back({jan1 + i * 86400LL, jan1 + (i + 1) * 86400LL, double(jan1 + i * 86400LL + 43200)});
    const std::vector<sky::moon_day> got = moon_days(samples, days);
    ASSERT_EQ(got.size(), days.size());

    const double from = sky::jd_of_unix(double(jan1)), to = from + 31;
    const std::vector<sky::lunar_event> direct = sky::phases_between(from - 31, to);
    std::size_t filed = 0;
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE("January " + std::to_string(i + 1));
        const sky::moon_day& d = got[i];
        const double middle = sky::jd_of_unix(double(days[i].start) + 43200);
        double last_new = 0;
        const sky::lunar_event* principal = nullptr;
        for (const sky::lunar_event& e : direct) {
            if (e.kind == sky::lunar_kind::new_moon && e.utc <= middle)
                last_new = e.utc;
            if (e.utc >= sky::jd_of_unix(double(days[i].start)) && e.utc < sky::jd_of_unix(double(days[i].end)))
                principal = &e;
        }
        EXPECT_NEAR(d.age_days, middle - last_new, 1e-5);
        for (const sky::dated_event& e : d.events) {
            EXPECT_GE(e.second, days[i].start);
            EXPECT_LT(e.second, days[i].end);
        }
        filed += d.events.size();
        if (principal && GetParam() != 0) {
            EXPECT_EQ(d.phase, sky::principal_phase(principal->kind));
        } else {
            EXPECT_EQ(d.phase, sky::phase_between(d.elongation_deg));
        }
        const double tt = sky::tt_of_utc(middle);
        const double e = sky::elongation(middle, sky::moon_longitude_tt(tt), sky::moon_distance_tt(tt));
        double de = d.elongation_deg - e;
        de -= 360 * std::round(de / 360);
        EXPECT_LE(std::fabs(de) * 3600, 1.0);
    }
    // With samples: the four phases, the perigees of the 1st and the 29th
    // and the apogee of the 13th (tests/reference/phases.tsv); without,
    // none are found.
    EXPECT_EQ(filed, GetParam() == 0 ? 0u : 4u + 3u);
}

INSTANTIATE_TEST_SUITE_P(Samples, MoonDays, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param ? "from_file" : "from_erfa"; });

}  // namespace

namespace {

// A gap in the samples around the full moon of 3 January 2026 (10:03 UTC):
// nothing is interpolated across it; the full moon in it comes from ERFA,
// and the phases on either side from the samples still.
TEST(MoonDays, APhaseInAGapComesFromErfa)
{
    test_support::temp_dir dir;
    ASSERT_EQ(test_support::run(MOONGEN_BIN, {"--step", "3600", "2026"}, dir.path, "").status, 0);
    std::vector<sky::moon_sample> samples;
    ASSERT_TRUE(test_support::read_samples(dir.path.string(), 2026, samples));
    const double gap_from = sky::jd_of_unix(20456 * 86400.0), gap_to = gap_from + 1;  // 3 January
    const std::int64_t jan1 = 20454 * 86400LL;
    std::vector<sky::day_span> days;
    for (int i = 0; i < 31; ++i)
        days.push_back({jan1 + i * 86400LL, jan1 + (i + 1) * 86400LL, double(jan1 + i * 86400LL + 43200)});
    sky::moon_days_state state = sky::start_moon_days(days);
    bool gapped = false;
    for (const sky::moon_sample& s : samples) {
        if (s.utc > gap_from && s.utc < gap_to)
            continue;
        if (s.utc >= gap_to && !gapped) {
            sky::gap(state);
            gapped = true;
        }
        sky::feed(state, s);
    }
    std::vector<sky::lunar_kind> found;
    double full = 0;
    for (const sky::moon_day& d : sky::finish(state))
        for (const sky::dated_event& e : d.events) {
            found.push_back(e.event.kind);
            if (e.event.kind == sky::lunar_kind::full_moon)
                full = e.event.utc;
        }
    EXPECT_EQ(std::count(found.begin(), found.end(), sky::lunar_kind::full_moon), 1);
    double erfa = 0;
    for (const sky::lunar_event& e : sky::phases_between(gap_from, gap_to))
        erfa = e.kind == sky::lunar_kind::full_moon ? e.utc : erfa;
    EXPECT_EQ(full, erfa) << "the gap's full moon is ERFA's, not an interpolation across the gap";
    EXPECT_EQ(std::count(found.begin(), found.end(), sky::lunar_kind::new_moon), 1);        // 18 January
    EXPECT_EQ(std::count(found.begin(), found.end(), sky::lunar_kind::last_quarter), 1);    // 10 January
    EXPECT_EQ(std::count(found.begin(), found.end(), sky::lunar_kind::first_quarter), 1);   // 26 January
}

}  // namespace
