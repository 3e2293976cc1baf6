// Lunar eclipses: a table of eclipses of each kind against Astronomy
// Engine's, and places that see them whole, rise into them, set during
// them or not at all. The full comparison over 1960-2100 is the accuracy
// test tests/accuracy/eclipses_vs_astronomy_engine.py.
#include "eclipses.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double day_s = 86400;

// The rows below are the output of
//
//     node tests/reference/astronomy_engine_eclipses.js MODULE pinned
//
// (MODULE: an installed astronomy-engine package, 2.1.19), whose comment
// says what each figure is. Astronomy Engine's contacts are its peak less
// and plus each semi-duration, the mean of the two halves: within 4.1 s of
// the contacts on its own shadow over 1960-2100.
struct pinned_eclipse {
    const char* name;
    sky::eclipse_kind kind;
    double peak_tt;                            // JD(TT)
    double penumbral_min, partial_min, total_min;  // semi-durations
    double umbral_magnitude, penumbral_magnitude;
};

const pinned_eclipse pinned_eclipses[] = {
    {"total_1960_03_13", sky::eclipse_kind::total, 2437006.852996, 172.728, 110.013, 47.344, 1.5201, 2.5470},
    {"partial_1961_08_26", sky::eclipse_kind::partial, 2437537.631097, 151.001, 93.311, 0.000, 0.9915, 1.9381},
    {"total_1982_07_06", sky::eclipse_kind::total, 2445156.813724, 187.275, 118.129, 53.216, 1.7234, 2.7913},
    {"total_2000_01_21", sky::eclipse_kind::total, 2451564.697582, 159.422, 101.974, 38.890, 1.3302, 2.3115},
    {"penumbral_2001_12_30", sky::eclipse_kind::penumbral, 2452273.937823, 122.171, 0.000, 0.000, -0.1104, 0.8981},
    {"total_2018_07_27", sky::eclipse_kind::total, 2458327.349228, 187.253, 117.614, 51.837, 1.6143, 2.6847},
    {"partial_2019_07_16", sky::eclipse_kind::partial, 2458681.397143, 167.235, 89.409, 0.000, 0.6585, 1.7089},
    {"penumbral_2020_07_05", sky::eclipse_kind::penumbral, 2459035.688197, 83.092, 0.000, 0.000, -0.6386, 0.3593},
    {"partial_2023_10_28", sky::eclipse_kind::partial, 2460246.343875, 132.662, 39.531, 0.000, 0.1273, 1.1231},
    {"penumbral_2024_03_25", sky::eclipse_kind::penumbral, 2460394.801433, 139.995, 0.000, 0.000, -0.1273, 0.9605},
    {"total_2025_03_14", sky::eclipse_kind::total, 2460748.791631, 181.656, 109.483, 33.254, 1.1839, 2.2648},
    {"total_2025_09_07", sky::eclipse_kind::total, 2460926.258986, 163.650, 105.023, 41.443, 1.3676, 2.3496},
    {"total_2054_08_18", sky::eclipse_kind::total, 2471497.893391, 185.081, 113.618, 41.929, 1.3118, 2.3860},
    {"penumbral_2100_08_19", sky::eclipse_kind::penumbral, 2488300.406165, 127.592, 0.000, 0.000, -0.1514, 0.8774},
};

// The one eclipse found within a day of JD(TT) tt.
std::vector<sky::lunar_eclipse> eclipses_near(double tt)
{
    return sky::lunar_eclipses(sky::utc_of_tt(tt) - 1, sky::utc_of_tt(tt) + 1);
}

class PinnedEclipses : public ::testing::TestWithParam<pinned_eclipse> {};

// The same kind; the greatest eclipse within 30 s (measured: 8.8 s,
// 1961-08-26), the contacts within 60 s (measured: 49.8 s, U4 of
// 2023-10-28, of which 46.4 s are the two shadows: on Astronomy Engine's
// Moon and Sun, Danjon's shadow, 16.6 km the narrower, puts it 2.2 s from
// ours), the magnitudes within 0.01 (measured: 0.0058, 2100-08-19, of
// which 0.0048 are the two shadows).
TEST_P(PinnedEclipses, AgainstAstronomyEngine)
{
    const pinned_eclipse& p = GetParam();
    const std::vector<sky::lunar_eclipse> found = eclipses_near(p.peak_tt);
    ASSERT_EQ(found.size(), 1u);
    const sky::lunar_eclipse& e = found[0];
    EXPECT_EQ(e.kind, p.kind);
    EXPECT_NEAR((e.tt[int(sky::contact::greatest)] - p.peak_tt) * day_s, 0, 30);
    const struct {
        sky::contact before, after;
        double semi_min;
    } spans[] = {
        {sky::contact::p1, sky::contact::p4, p.penumbral_min},
        {sky::contact::u1, sky::contact::u4, p.partial_min},
        {sky::contact::u2, sky::contact::u3, p.total_min},
    };
    for (const auto& s : spans) {
        ASSERT_EQ(sky::has_contact(e, s.before), s.semi_min > 0) << sky::contact_label(s.before);
        ASSERT_EQ(sky::has_contact(e, s.after), s.semi_min > 0) << sky::contact_label(s.after);
        if (s.semi_min == 0)
            continue;
        EXPECT_NEAR((e.tt[int(s.before)] - p.peak_tt) * day_s, -s.semi_min * 60, 60) << sky::contact_label(s.before);
        EXPECT_NEAR((e.tt[int(s.after)] - p.peak_tt) * day_s, s.semi_min * 60, 60) << sky::contact_label(s.after);
    }
    EXPECT_NEAR(e.umbral_magnitude, p.umbral_magnitude, 0.01);
    EXPECT_NEAR(e.penumbral_magnitude, p.penumbral_magnitude, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedEclipses, ::testing::ValuesIn(pinned_eclipses), test_support::row_name{});

// What every eclipse found holds, over a stretch of years with each kind:
// its contacts in time order and those of its kind only; the kind agrees
// with the magnitudes; UTC is TT less TT - UTC; the Moon's light-time puts
// each contact 1.2 to 1.35 s after the Moon's geometric place met it,
// which shows as the contacts' TT lying on the geocentre's side of the
// shadow's edge.
TEST(LunarEclipses, Consistent)
{
    const std::vector<sky::lunar_eclipse> all = sky::lunar_eclipses(2451544.5, 2462502.5);  // 2000 to 2029
    ASSERT_EQ(all.size(), 69u);  // as Astronomy Engine finds them
    int kinds[3] = {};
    double last_p4 = 0;
    for (const sky::lunar_eclipse& e : all) {
        ++kinds[int(e.kind)];
        EXPECT_GT(e.utc[int(sky::contact::p1)], last_p4);
        last_p4 = e.utc[int(sky::contact::p4)];
        double before = 0;
        for (int c = 0; c < sky::contact_count; ++c) {
            const bool has = sky::has_contact(e, sky::contact(c));
            EXPECT_EQ(!std::isnan(e.utc[c]), has) << sky::contact_label(sky::contact(c));
            EXPECT_EQ(!std::isnan(e.tt[c]), has) << sky::contact_label(sky::contact(c));
            if (!has)
                continue;
            EXPECT_GT(e.tt[c], before);
            before = e.tt[c];
            EXPECT_NEAR((e.tt[c] - e.utc[c]) * day_s, sky::tt_minus_utc_s(e.utc[c]), 1e-3);
        }
        const double u = e.umbral_magnitude;
        EXPECT_EQ(e.kind, u >= 1 ? sky::eclipse_kind::total : u > 0 ? sky::eclipse_kind::partial : sky::eclipse_kind::penumbral);
        EXPECT_GT(e.penumbral_magnitude, 0);
    }
    EXPECT_EQ(kinds[int(sky::eclipse_kind::penumbral)], 24);
    EXPECT_EQ(kinds[int(sky::eclipse_kind::partial)], 16);
    EXPECT_EQ(kinds[int(sky::eclipse_kind::total)], 29);
}

// The search skips a mean full moon only where its own least r would have
// left the Moon clear of the penumbra: over every lunation of 1960-2100 the
// screen's bound lies below the search's least clearance (so a skipped one
// is clear by more than the margin, and the eclipses found are those of the
// search without the skip), and it skips most of them.
TEST(LunarEclipses, ScreenSkipsOnlyTheClear)
{
    // The lunations whose mean full moon lies within the years.
    const long first = long(std::ceil((sky::eclipses_from - 2451550.09766) / 29.530588861 - 0.5));
    const long last = long(std::floor((sky::eclipses_to - 2451550.09766) / 29.530588861 - 0.5));
    long screened = 0, eclipses = 0;
    double least_slack = HUGE_VAL, closest_screened = HUGE_VAL;
    for (long n = first; n <= last; ++n) {
        const double bound = sky::screen_clearance_km(n), least = sky::least_clearance_km(n);
        EXPECT_GE(least, bound) << "lunation " << n;
        least_slack = std::min(least_slack, least - bound);
        if (least < 0)
            ++eclipses;
        if (bound > sky::screen_margin()) {
            ++screened;
            closest_screened = std::min(closest_screened, least);
        }
    }
    // Measured: the bound at least 4319.9 km below the search's value (the
    // total eclipse of 1996-04-04), the closest skipped full moon 5316.5 km
    // clear of the penumbra (1960-10-05); 1046 of 1744 lunations skipped,
    // the 321 eclipses those that lunar_eclipses finds.
    EXPECT_GT(least_slack, 0);
    EXPECT_GT(closest_screened, sky::screen_margin());
    EXPECT_EQ(eclipses, long(sky::lunar_eclipses(sky::eclipses_from, sky::eclipses_to).size()));
    EXPECT_GT(screened, (last - first + 1) / 2);
}

// An eclipse counts for a stretch that its span from P1 to P4 overlaps,
// however little, and not for one that ends at P1 or starts at P4.
TEST(LunarEclipses, OverlapOfTheStretch)
{
    const sky::lunar_eclipse e = eclipses_near(2460748.791631).at(0);
    const double p1 = e.utc[int(sky::contact::p1)], p4 = e.utc[int(sky::contact::p4)];
    const double second = 1 / day_s;
    EXPECT_EQ(sky::lunar_eclipses(p4 - second, p4 + 30).size(), 1u);
    EXPECT_EQ(sky::lunar_eclipses(p1 - 30, p1 + second).size(), 1u);
    EXPECT_EQ(sky::lunar_eclipses(p4 + second, p4 + 30).size(), 0u);
    EXPECT_EQ(sky::lunar_eclipses(p1 - 30, p1 - second).size(), 0u);
    EXPECT_EQ(sky::lunar_eclipses(p1 + second, p1 + 2 * second).size(), 1u);
}

// Only within 1960-2100, where UTC is defined and the files are made.
TEST(LunarEclipses, OnlyWithinTheYears)
{
    EXPECT_TRUE(sky::lunar_eclipses(2429000.5, sky::eclipses_from).empty());
    EXPECT_TRUE(sky::lunar_eclipses(sky::eclipses_to, 2490000.5).empty());
    const std::vector<sky::lunar_eclipse> first = sky::lunar_eclipses(2429000.5, sky::eclipses_from + 100);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].tt[int(sky::contact::greatest)], 2437006.852996, 30 / day_s);
    const std::vector<sky::lunar_eclipse> last = sky::lunar_eclipses(sky::eclipses_to - 200, 2490000.5);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(last[0].tt[int(sky::contact::greatest)], 2488300.406165, 30 / day_s);
}

TEST(LunarEclipses, Names)
{
    EXPECT_STREQ(sky::eclipse_kind_name(sky::eclipse_kind::penumbral), "penumbral");
    EXPECT_STREQ(sky::eclipse_kind_name(sky::eclipse_kind::partial), "partial");
    EXPECT_STREQ(sky::eclipse_kind_name(sky::eclipse_kind::total), "total");
    const char* names[] = {"penumbral eclipse begins", "umbral eclipse begins", "total eclipse begins", "greatest eclipse",
                           "total eclipse ends", "umbral eclipse ends", "penumbral eclipse ends"};
    const char* labels[] = {"P1", "U1", "U2", "greatest", "U3", "U4", "P4"};
    for (int c = 0; c < sky::contact_count; ++c) {
        EXPECT_STREQ(sky::contact_name(sky::contact(c)), names[c]);
        EXPECT_STREQ(sky::contact_label(sky::contact(c)), labels[c]);
    }
}

// The rows below are the second part of the output named above: the
// Moon's rise and set between P1 and P4 by Astronomy Engine's
// SearchRiseSet (its upper limb with 34' of refraction, the almanac's
// rule; 0: none), and its apparent topocentric elevation and azimuth (no
// refraction) at two instants.
struct moon_at {
    double utc, elevation_deg, azimuth_deg;
};

enum class view { whole, none, rises_into, sets_during };

struct view_case {
    const char* name;
    sky::observer where;
    double peak_tt;
    double rise_utc, set_utc;
    moon_at p1, greatest;
    view expected;
};

const view_case view_cases[] = {
    {"greenwich_2019_01_21", {51.4769, -0.0005, 46}, 2458504.717672, 0, 0, {2458504.6084675, 46.6073, 237.9388},
     {2458504.7168491, 23.9533, 271.8626}, view::whole},
    {"greenwich_2025_03_14", {51.4769, -0.0005, 46}, 2460748.791631, 0, 2460748.7655609,
     {2460748.6646180, 21.2189, 246.0481}, {2460748.7907679, -6.3669, 281.2842}, view::sets_during},
    {"greenwich_2025_09_07", {51.4769, -0.0005, 46}, 2460926.258986, 2460926.2707568, 0,
     {2460926.1444736, -28.1200, 64.2549}, {2460926.2581192, -3.6125, 96.3363}, view::rises_into},
    {"sydney_2019_01_21", {-33.8688, 151.2093, 58}, 2458504.717672, 0, 0, {2458504.6084675, -74.7056, 146.6506},
     {2458504.7168491, -47.5921, 96.0147}, view::none},
    // In the polar night the Moon skims the horizon for hours and rises
    // into the umbral phase late.
    {"tromso_2022_11_08", {69.6492, 18.9553, 10}, 2459891.958573, 2459892.0325550, 0,
     {2459891.8346262, -1.5655, 326.5750}, {2459891.9577261, -4.2477, 7.5717}, view::rises_into},
};

class EclipseViews : public ::testing::TestWithParam<view_case> {};

// The Moon's elevation and azimuth (across the sky) within 0.003 deg of
// Astronomy Engine's (measured: 0.0007 deg, Sydney and Greenwich); the
// moonrise and moonset within 5 s (measured: 1.1 s); the stretches with
// the Moon up as the view says. Each contact's Moon is the Moon of that
// instant (from a frame of the pole some hours away: under 0.04").
TEST_P(EclipseViews, AgainstAstronomyEngine)
{
    const view_case& c = GetParam();
    const sky::sun_frame frame = sky::make_sun_frame(c.p1.utc);
    for (const moon_at& m : {c.p1, c.greatest}) {
        const sky::moon_place seen = sky::moon_from(frame, c.where, m.utc);
        EXPECT_NEAR(seen.elevation_deg, m.elevation_deg, 0.003) << m.utc;
        double daz = seen.azimuth_deg - m.azimuth_deg;
        daz -= 360 * std::round(daz / 360);
        EXPECT_NEAR(daz * std::cos(m.elevation_deg * M_PI / 180), 0, 0.003) << m.utc;
    }
    const std::vector<sky::lunar_eclipse> found = eclipses_near(c.peak_tt);
    ASSERT_EQ(found.size(), 1u);
    const sky::lunar_eclipse& e = found[0];
    const sky::eclipse_seen seen = sky::seen_from(e, c.where);
    const double p1 = e.utc[int(sky::contact::p1)], p4 = e.utc[int(sky::contact::p4)];
    for (int k = 0; k < sky::contact_count; ++k) {
        if (!sky::has_contact(e, sky::contact(k)))
            continue;
        const sky::moon_place direct = sky::moon_from(frame, c.where, e.utc[k]);
        EXPECT_NEAR(seen.at[k].elevation_deg, direct.elevation_deg, 1e-5);
        EXPECT_NEAR(seen.at[k].azimuth_deg, direct.azimuth_deg, 1e-5);
        EXPECT_EQ(seen.at[k].up, direct.up);
    }
    switch (c.expected) {
    case view::none:
        EXPECT_TRUE(seen.up.empty());
        return;
    case view::whole:
        ASSERT_EQ(seen.up.size(), 1u);
        EXPECT_EQ(seen.up[0].from, p1);
        EXPECT_EQ(seen.up[0].to, p4);
        return;
    case view::rises_into:
        ASSERT_EQ(seen.up.size(), 1u);
        EXPECT_NEAR((seen.up[0].from - c.rise_utc) * day_s, 0, 5);
        EXPECT_EQ(seen.up[0].to, p4);
        EXPECT_FALSE(seen.at[int(sky::contact::p1)].up);
        return;
    case view::sets_during:
        ASSERT_EQ(seen.up.size(), 1u);
        EXPECT_EQ(seen.up[0].from, p1);
        EXPECT_NEAR((seen.up[0].to - c.set_utc) * day_s, 0, 5);
        EXPECT_FALSE(seen.at[int(sky::contact::p4)].up);
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EclipseViews, ::testing::ValuesIn(view_cases), test_support::row_name{});

}  // namespace
