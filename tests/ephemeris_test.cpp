// The ephemeris module's shortcuts against ERFA evaluated in full: the
// Moon's nodes and its hourly interpolation, the slow terms shared by a span, a date's
// instants from its constants; and the two nutations that the files and
// the almanac's Sun use, against each other.
#include "ephemeris.hpp"
#include "row_name.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace ephemeris;

namespace {

// Seconds of arc between two directions.
double arcsec(const double a[3], const double b[3])
{
    return eraSepp(const_cast<double*>(a), const_cast<double*>(b)) * ERFA_DR2D * 3600;
}

TEST(ephemeris, hourly_interpolation_matches_the_series)
{
    double worst = 0;
    for (double day = -14000; day < 37000; day += 97.3) {  // 1962 to 2100
        const hour_frame f = make_frame(make_slow_terms(2451545.0, day), 2451545.0, day, 1.0 / 24);
        for (int k = 0; k <= 60; k += 5) {
            double p[3], pv[2][3];
            moon_position(f, 2451545.0, day + k / 1440.0, p);
            eraMoon98(2451545.0, day + k / 1440.0, pv);
            worst = std::max(worst, arcsec(p, pv[0]));
        }
    }
    EXPECT_LT(worst, 0.001);
}

// The Moon from its nodes against eraMoon98 at the same instant, 1960 to
// 2100, the instant split as moongen splits it (MJD zero and the rest).
// Measured: position 1.7e-6", velocity 9e-8" an hour.
TEST(ephemeris, moon_between_nodes_matches_the_series)
{
    double worst_p = 0, worst_v = 0;
    for (double mjd = 36934; mjd < 88069; mjd += 0.7371) {
        double a[2][3], b[2][3];
        moon_between(2400000.5, mjd, a);
        eraMoon98(2400000.5, mjd, b);
        worst_p = std::max(worst_p, arcsec(a[0], b[0]));
        const double r = std::sqrt(b[0][0] * b[0][0] + b[0][1] * b[0][1] + b[0][2] * b[0][2]);
        double dv = 0;
        for (int i = 0; i < 3; ++i)
            dv += (a[1][i] - b[1][i]) * (a[1][i] - b[1][i]);
        worst_v = std::max(worst_v, std::sqrt(dv) / 24 / r * ERFA_DR2AS);
    }
    std::cout << "worst position " << worst_p << "\", velocity " << worst_v << "\" an hour\n";
    EXPECT_LT(worst_p, 5e-6);
    EXPECT_LT(worst_v, 5e-7);
}

// The nodes computed ahead give the memo's values bit for bit, inside the
// table's span and (from the memo) beyond it; a table left unfilled (its
// nodes all zero) shows which instants it answers: all of its span.
TEST(ephemeris, moon_table_gives_the_memo_values)
{
    moon_table filled = moon_table_for(2461040.5, 2461045.5), unfilled = filled;
    for (std::size_t i = 0; i < filled.nodes.size(); ++i)
        filled.nodes[i] = moon_node_at(filled.first + long(i));
    for (double day = 61035.0; day < 61051.0; day += 0.0913) {
        double a[2][3], b[2][3], zero[2][3];
        moon_between(filled, 2400000.5, day, a);
        moon_between(2400000.5, day, b);
        moon_between(unfilled, 2400000.5, day, zero);
        const bool inside = day >= 61040.0 && day < 61045.5;  // to the node after tt_to
        for (int i = 0; i < 6; ++i) {
            ASSERT_EQ(a[i / 3][i % 3], b[i / 3][i % 3]) << "MJD " << day;
            ASSERT_EQ(zero[i / 3][i % 3], inside ? 0.0 : b[i / 3][i % 3]) << "MJD " << day;
        }
    }
}

// The rotation angle's shorter path against eraEra00 itself, 1960 to
// 2100. Measured: 5.7e-14 rad, eraEra00's own rounding of 2pi times up to
// 140 turns before it takes the remainder.
TEST(ephemeris, rotation_angle_matches_era00)
{
    double worst = 0;
    for (double mjd = 36934; mjd < 88069; mjd += 0.0137) {
        const double ours = rotation_angle(2400000.5, mjd), theirs = eraEra00(2400000.5, mjd);
        ASSERT_GE(ours, 0);
        ASSERT_LT(ours, ERFA_D2PI);
        worst = std::max(worst, std::fabs(std::remainder(ours - theirs, ERFA_D2PI)));
    }
    std::cout << "worst " << worst << " rad\n";
    EXPECT_LT(worst, 2e-13);
}

// Slow terms interpolated across half a day and kept for an hour, against
// evaluating everything at the sample itself.
TEST(ephemeris, shared_slow_terms_cost_under_a_hundredth_arcsecond)
{
    const site where = make_site({69.65, 18.96, 10});
    double worst_el = 0, worst_az = 0, worst_fi = 0, worst_lg = 0;
    for (int day = 1; day <= 27; day += 2) {
        const instant d0 = make_instant(2026, 2, day, 0), d1 = make_instant(2026, 2, day, 43200);
        const slow_terms today = make_slow_terms(d0.tt1, d0.tt2), tomorrow = make_slow_terms(d1.tt1, d1.tt2);
        for (int hour = 0; hour < 12; hour += 3) {
            const instant start = make_instant(2026, 2, day, hour * 3600);
            const double mid = start.tt2 + 1.0 / 48;
            const hour_frame shared =
                make_frame(interpolate(today, tomorrow, start.tt1, mid), start.tt1, start.tt2, 1.0 / 24);
            for (int s = 0; s <= 3600; s += 600) {
                const instant t = make_instant(2026, 2, day, hour * 3600 + s);
                // Everything evaluated at the sample, over a span too short to matter.
                const hour_frame exact = make_frame(make_slow_terms(t.tt1, t.tt2), t.tt1, t.tt2 - 1e-7, 2e-7);
                const moon_sample a = observe(shared, where, t), b = observe(exact, where, t);
                worst_el = std::max(worst_el, std::fabs(a.El_deg - b.El_deg) * 3600);
                worst_az = std::max(worst_az, std::fabs(a.Az_deg - b.Az_deg) * 3600 * std::cos(b.El_deg * ERFA_DD2R));
                worst_fi = std::max(worst_fi, std::fabs(a.FI - b.FI));
                worst_lg = std::max(worst_lg, std::fabs(a.LG_deg - b.LG_deg) * 3600);
            }
        }
    }
    EXPECT_LT(worst_el, 0.01);
    EXPECT_LT(worst_az, 0.01);
    EXPECT_LT(worst_lg, 0.01);
    EXPECT_LT(worst_fi, 1e-7);
}

TEST(ephemeris, leap_second_day_keeps_tt_continuous)
{
    // 2016-12-31 ended with a leap second: TAI-UTC goes from 36 s to 37 s.
    const instant before = make_instant(2016, 12, 31, 86399), after = make_instant(2017, 1, 1, 0);
    const double tt_step = ((after.tt1 - before.tt1) + (after.tt2 - before.tt2)) * 86400;
    EXPECT_NEAR(tt_step, 2.0, 1e-6);
    const instant noon = make_instant(2016, 12, 31, 43200);
    EXPECT_NEAR(((noon.tt1 - noon.utc1) + (noon.tt2 - noon.utc2)) * 86400, 36 + 32.184, 1e-6);
}

// A date's instants from its constants are make_instant's own doubles, at
// every second of the date: on dates of whole-second TAI-UTC by the short
// path, and before 1972 or on a leap-second date by make_instant itself.
struct utc_date_case {
    const char* name;
    int year, month, day;
    bool full;  // by make_instant itself
};

void PrintTo(const utc_date_case& c, std::ostream* os) { *os << c.name; }

class utc_dates : public testing::TestWithParam<utc_date_case> {};

TEST_P(utc_dates, give_make_instants_doubles_at_every_second)
{
    const utc_date_case& c = GetParam();
    double djm0, djm;
    ASSERT_EQ(eraCal2jd(c.year, c.month, c.day, &djm0, &djm), 0);
    const utc_date d = make_utc_date(long(djm));
    EXPECT_EQ(d.full, c.full);
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, c.year * 10000 + c.month * 100 + c.day);
    long differ = 0;
    for (int s = 0; s < 86400; ++s) {
        const instant fast = instant_on(d, s), full = make_instant(c.year, c.month, c.day, s);
        differ += !(fast.utc1 == full.utc1 && fast.utc2 == full.utc2 && fast.tt1 == full.tt1 && fast.tt2 == full.tt2);
    }
    EXPECT_EQ(differ, 0);
}

const utc_date_case utc_date_cases[] = {
    {"before_utc_1959_12_31", 1959, 12, 31, true},
    {"drifting_rate_1960_06_15", 1960, 6, 15, true},
    {"last_drifting_date_1971_12_31", 1971, 12, 31, true},
    {"first_whole_seconds_1972_01_01", 1972, 1, 1, false},
    {"leap_second_2016_12_31", 2016, 12, 31, true},
    {"after_the_leap_2017_01_01", 2017, 1, 1, false},
    {"leap_day_2016_02_29", 2016, 2, 29, false},
    {"midsummer_2026_06_21", 2026, 6, 21, false},
    {"past_the_table_2100_12_31", 2100, 12, 31, false},
};

INSTANTIATE_TEST_SUITE_P(ephemeris, utc_dates, testing::ValuesIn(utc_date_cases),
                         test_support::row_name());


// The almanac's Sun is on the ecliptic of the IAU 2000B nutation, the
// files' LG on that of 2000A: the phases rest on the two agreeing to well
// under the 0.1" (0.2 s of a phase) that matters. Measured: 0.0021" at
// worst over 1960-2100 (2000B is fitted to 1995-2050).
TEST(ephemeris, the_two_nutations_give_one_ecliptic)
{
    double worst = 0;
    for (double tt = 2436934.5; tt < 2488434.5; tt += 37.1) {  // 1960 to 2100
        const precession_nutation a = precession_nutation_of(tt, 0, nutation_2000a(tt, 0));
        double b[3][3];
        ecliptic_of_date(tt, b);
        for (int axis = 0; axis < 3; ++axis) {
            const double p[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
            double pa[3], pb[3];
            eraRxp(const_cast<double(*)[3]>(a.rc2ecl), const_cast<double*>(p), pa);
            eraRxp(b, const_cast<double*>(p), pb);
            worst = std::max(worst, eraSepp(pa, pb) * ERFA_DR2D * 3600);
        }
    }
    EXPECT_LT(worst, 0.003);
}


// The Earth from the barycentre's nodes and the Moon is eraEpv00's Earth
// to 0.5 km in position (measured 0.41 km) and 0.25 km/day in velocity
// (0.17; the aberration moves by 0.0001" per km/day), at any time, in
// 1960, 2026 and 2100, for nodes met in order and out of it. The Earth's
// own nodes four days apart, before, left 0.51 km and 0.40 km/day.
TEST(ephemeris, earth_between_nodes_is_the_series)
{
    double worst_km = 0, worst_km_per_day = 0;
    for (const double start : {2436934.5, 2461041.5, 2488069.5}) {
        for (double tt = start; tt < start + 366; tt += 0.37)
            for (const double at : {tt, start + 366 - (tt - start)}) {
                const earth_state a = earth_between(at), b = earth_at(at, 0);
                for (int body = 0; body < 2; ++body) {
                    const double(*x)[3] = body ? a.pvb : a.pvh;
                    const double(*y)[3] = body ? b.pvb : b.pvh;
                    double dp = 0, dv = 0;
                    for (int i = 0; i < 3; ++i) {
                        dp += (x[0][i] - y[0][i]) * (x[0][i] - y[0][i]);
                        dv += (x[1][i] - y[1][i]) * (x[1][i] - y[1][i]);
                    }
                    worst_km = std::max(worst_km, std::sqrt(dp) * ERFA_DAU / 1000);
                    worst_km_per_day = std::max(worst_km_per_day, std::sqrt(dv) * ERFA_DAU / 1000);
                }
            }
    }
    EXPECT_LT(worst_km, 0.5);
    EXPECT_LT(worst_km_per_day, 0.25);
}

}  // namespace
