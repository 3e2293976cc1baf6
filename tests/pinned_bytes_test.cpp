// The bytes moongen writes, pinned by SHA-256 digest: files written for
// a table of years (1960 with its drifting TAI-UTC and its block 0 before
// UTC began, 2016 with the leap second at its end, 2026, 2100 with no 29
// February), offsets of whole hours either way and of 45 minutes, and
// steps of a minute, ten minutes and a day, by the default observer; and,
// at a 1 s step, whose whole years are 31.6 million records, the dates
// around those same edges through the year writer's own date path. The
// digests are of the files whose slow terms and Moon come from nodes
// (below: every value of them against the full series at each half day and
// eraMoon98 at each hour's ends, as the files before were made, whose
// digests had held since commit ef4c989; the day-step files take the Moon
// from the series and kept their digests), so any change of a byte in any
// record shows here as the row that broke.
#include "date_records.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"
#include "year_writer.hpp"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

using namespace test_support;

namespace {

// The SHA-256 digest of text, as 64 lower-case hex digits.
std::string sha256_hex(const std::string& text)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) ||
        !EVP_DigestUpdate(ctx.get(), text.data(), text.size()) || !EVP_DigestFinal_ex(ctx.get(), md, &len))
        return "digest failed";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i)
        out += {hex[md[i] >> 4], hex[md[i] & 15]};
    return out;
}

struct file_case {
    const char* name;
    int year;
    const char* offset;  // --utc-offset
    int step_s;
    const char* sha256;
};

void PrintTo(const file_case& c, std::ostream* os) { *os << c.name; }

const file_case file_cases[] = {
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "931061160672562a411ee5be418ea361146f48108abf32df2a3d317682633db2"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "d446e8043a203c8169f1efe186abfb2eb6b528fe10010c7db05dda0f49b328d1"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "22ca2bd9aad252a5805047056f231db498fae0fbdca43651995d96d2691001de"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "67081069136b665a00b085cb866056f77f44536bc60ab524ad2cddbecb524f43"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "46ea8d7ac962ae51db7403b9f70da6a64e6c6692330ccfbb515ad2352637ab57"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "87bdff1b79ccf2ccdc6562fc9583ae6b9a6535129be4969ab2c4bc9ed33ee0c3"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "a2bfd99c2e08927dfd61a8326e3771bf08c3b763995022dda58f089541ccf204"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "34a10bdba0acf270f25e3806ad1f9de167cc99d129af7029d8ae7e07590d8916"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "6e6cc8972c245197636451e9ad0cd012765304b70e2a0998e9d254abd5584e5a"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "c163a3edb7cbbeb22a15f198eb4b33af6f1c1a7e79141a64286087aa5e1d4c44"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "dba7885cbb0729084cfb0aa25df52f448c27983d0b4128583b5e218089559d8c"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "9c167fbcb0eafb30607a1a9277c119902a99f218b105f7602e00778d1d01bca3"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "c544c6691fc0bc4c2c86b7ab3dfa1d22c626e9cde95562bd3bc459d131e2e949"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "100ec5316315c053c881110bf57fff88bbdaba99b7ff9bb5fc493dc15c79d2d4"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "2672c6ba579911c5736330740a7364366d9d901e535b9aebad12babb53844f59"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "283f3ca979c545813e9e9d1b586371b4122159aafb2cfdc9a226751cf77d661c"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "aad17b2698771e5045be10cf097c45b34c1ef4932bfb26d317595335a3dea2cd"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "e952889780c2145a783389c3f70e0b06bce11fc8b78dd6bd2fec37661ca87475"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "cefbfc74f82b10b708d152fbd43089191ee84618a307efa591b8ac126034a0be"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "4aa228771deff5d6ed127a7b5ddb2aa536f463442de42c6a4c2aedfd31c2a871"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "b3337c1fb2bb03562e7f98daad88d37fdf4058a89d151304c392e272d758a459"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "1d5df4759a1d3df329b5655be939c2363c5937186ef7dfef901bf1d3b92d4fd2"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "87a0515fe77bfa17fb39e166db3fa19c7e9e3135598738bac035ea7c2b5679cb"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "d52d0a06a13543966316a46d069e1962d1efcad52b904af0e4d1609e9f8a8c2e"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "f126c735bf3b891277af7ed4f81cd31c0356aad25bd851ad06a6fafab6220143"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "3f07f90f961392fae954b1e51473c7fec477daf5be9dbb190ed4400fef6152e0"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "f57badd1a2d7b1a55d1a871998462ee8b4d701e9e2743a7889b74791229c5d89"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "f0f9ccbe45c4705add4b2d52126627e1ab05a8e9206bee7df9f773ddcb9f4e99"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "71cf52b97e1beb5fe7856f5876230e11aa843c1ec23dd3d1e0dfd08335cef7ca"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "f2939801e98060fbf13bc55375c19caf9017a74d3e348afe1fabfe5ea6211c30"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "2c28c0a5fca233fbc4a984a0d3b6a8a29d34057d0be6ca599962c499f12bc0de"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "f1ea97f80aa035187d5894b07c182d0003fa98216f71a448431ebc2320d1558c"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "131b8d2b02fd0b325af7a4da8f25d54d6ccf521c7f386c823344ae70817431ba"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "6540131f509cc3824ea30e2cb0001de2aa021798c07807c2cfc2b9331e078de8"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "d3188beec27ac14d9f304a761460630c4e51284abccbc12f00eb44319466db47"},
    {"y2100_plus_14_00_step86400", 2100, "+14:00", 86400, "cdff8d76cfd23c69e80cba34653875bc6d5bcdd58f7403bc49f69d2c8d4b9052"},
};

class pinned_file : public testing::TestWithParam<file_case> {};

// The 600 s files are written by the calling thread alone (--threads 1),
// the others with the default thread count: both paths must give the
// pinned bytes.
TEST_P(pinned_file, has_the_pinned_digest)
{
    const file_case& c = GetParam();
    temp_dir dir;
    std::vector<std::string> args = {"--step", std::to_string(c.step_s), "--utc-offset", c.offset};
    if (c.step_s == 600)
        args.insert(args.end(), {"--threads", "1"});
    args.push_back(std::to_string(c.year));
    const run_result r = run(MOONGEN_BIN, args, dir.path, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sha256_hex(slurp(dir.path / ("Moon/moon" + std::to_string(c.year) + ".dat"))), c.sha256);
}

INSTANTIATE_TEST_SUITE_P(years_steps_offsets, pinned_file, testing::ValuesIn(file_cases),
                         test_support::row_name());

struct date_case {
    const char* name;
    int offset_s;
    int year, month, day;
    const char* sha256;
};

void PrintTo(const date_case& c, std::ostream* os) { *os << c.name; }

// Each offset's dates around the edges: 31 December 1959 (TAI-UTC taken
// as 0) and 1 January 1960, 31 December 1960 (at -12:00 it reaches the
// change of rate at 1961-01-01 UTC), 29 February 2016, the UTC days either
// side of the leap second 2016-12-31 23:59:60 (at -12:00 in local 31
// December, at +14:00 in local 1 January 2017), a June date of 2026, and
// 28 February to 1 March and 31 December 2100.
const date_case date_cases[] = {
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "8e2af2d1f7969debdbc4ee0dfe26b6202f9e9f73d818a946b9da39f45c3c177a"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "ea500b0118abd3c67766611bd77d5dc7652729e94654a50665ceeb09bcd17e76"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "4d39042a1e171f14dbdfda3c94a11bb37da56ec6c5c87f725af2e32c23eb9b29"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "af6a7bbc0567288db36aeb6add7cfcae0291e8688d9312fbd13a0d4c99da551c"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "17989d8908b331dfed708296a446d6099cf25228efa93c4bb4f11059a786c17a"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "ed837819874fcba3ce7762edce47adbb531dc797e319fab44c8cfa608fbe307a"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "347204fbba90d6b9df3f894fcae08d1bf28fade98d37a8d6e440829a9056ed99"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "c97065b1946b1a59c30a481ae98bec83f683d438f75dd1a872f97db4184c3356"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "6f2777279464e5bddf92638dbca4ea16ddae237b274b2d54ee8fde85158ed5fb"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "52113ec260b865fcde061126ea9119258b00a5b7035bee403d2c4904782518be"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "422b42fc8d75a533778b0ec89a0849c1a7333c7b404fa80ab3563f3033bc63df"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "be64f897de80b91fd6b6555fed46622a726aad3c934b267d5382f7f6b0681a5a"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "b172f4ec37258e2050eee645447b921b650d175dada00e1a246010ec7da403d6"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "3b9dca3995d4bf3d4599f696210377c37d4fc4e1d821379b5461d88441d88934"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "d41ee693297fe1e1f9bba2f1aa548a7142c4d4cb7d4ab7594d7219f166e4f9b0"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "8a3312656c8d16db53be781806709cc944da44280ffebc710ad1b4b6db8cc5cb"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "6638a65d6df8aaa7e3a3a630dec026afcbf00092c14bec02f506103e3556d4bb"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "3e697b9323307a33fe370ac2580ff950e6395d562628895b294da0eccb90c7c2"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "985914bf256a8957ea73c3c9b1ab3fe53b313b17b58c89f2a6325f5c31235719"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "f42e4dbeb3c87aa29e14f750fc49e392fccbcda0f30d413c2cecad6b2d260b15"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "90a79aa7e3927c14f87fd6edb10b0e5365b6cb88ea63fdc6398acc03d753c99a"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "3bacb5b26a0facac4be1c01bdac3cce3372b2c2afcb1acd89c1f7a1017c7d59a"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "00d6881382c319fbe7a8dcc67d7288b2fa670265ce12396b4f6166c3e2099879"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "6a91eae5ca8dbce94053a7167a606270e2a5755953dee0019f4f0c0cd368af58"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "dfc275557085be75d2bbc2e823ce4b980c234dffbfc20042c278c60069e08982"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "d804202be0c902a61caf081c608254ba4d2791ed6aa839a1660cb116c285a3e3"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "81534e1b267b45e99fd787a483d3a78c7dd659890b1d66c85140f4ea95d34e31"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "5fdd17d792630a8e48f65e8a9f8c7290b7b977df4b924478e80f99bae19f9cae"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "d42b90b8293a6c589fa87be69ac6450587b8da1135989b5f4075a4f180860f77"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "d496cface0c50254450f745dd538c1e1f168062c3ecea501dfbf163a9687761f"},
};

class pinned_date_at_1_s : public testing::TestWithParam<date_case> {};

TEST_P(pinned_date_at_1_s, has_the_pinned_digest)
{
    const date_case& c = GetParam();
    const moongen::year_request req{{51.4769, -0.0005, 46}, 1, c.offset_s};
    std::string text;
    ASSERT_TRUE(moongen::append_date(text, req, ephemeris::make_site(req.where), c.year, c.month, c.day));
    EXPECT_EQ(text.size(), 86400u * 85u);
    EXPECT_EQ(sha256_hex(text), c.sha256);
}

INSTANTIATE_TEST_SUITE_P(edges, pinned_date_at_1_s, testing::ValuesIn(date_cases),
                         test_support::row_name());


// Every El, Az and LG of the files above against those of the slow terms
// evaluated in full (the whole IAU 2006/2000A series and eraEpv00) at each
// half day and of eraMoon98 at each hour's two ends, as moongen computed
// them before the nodes (commit 06fc378, whose files had the digests that
// these replaced): the same samples, each value compared before it is
// rounded for the file; and three more years at one offset (below).
// Allowed 0.002"; measured: El 0.00057", Az 0.00075" (1990), LG 0.00171"
// (2028), FI 1.5e-8, R 2.7 mm; the nutation's nodes 8 days apart would
// leave LG 0.0031" in 2001. Of that the Moon's nodes alone (the slow terms
// from nodes on both sides) change El, Az or LG by at most 2.4e-6"
// (allowed 0.0001").
struct values_case {
    const char* name;
    int year, offset_s, step_s;
};

void PrintTo(const values_case& c, std::ostream* os) { *os << c.name; }

class nodes_against_full_series : public testing::TestWithParam<values_case> {};

// The samples of hour h of a date as moongen computed them before any
// node: its frame from the slow terms before and after, the Moon from
// eraMoon98 at the hour's start and end.
std::vector<ephemeris::moon_sample> series_hour(const moongen::year_request& req, const ephemeris::site& where,
                                                long mjd, int h, const ephemeris::slow_terms& before,
                                                const ephemeris::slow_terms& after)
{
    ephemeris::local_day day(mjd, req.utc_offset_s);
    const ephemeris::instant start = day.at(h * 3600), end = day.at((h + 1) * 3600);
    const double span = (end.tt1 - start.tt1) + (end.tt2 - start.tt2);
    const int first = (h * 3600 + req.step_s - 1) / req.step_s * req.step_s;
    // start_only evaluates eraMoon98 at the start; the end's is put in after
    // wherever the writer's span is not one sample at its start.
    ephemeris::hour_frame f = ephemeris::make_frame(
        ephemeris::interpolate(before, after, start.tt1, start.tt2 + span / 2), start.tt1, start.tt2, span, true);
    if (!(first == h * 3600 && first + req.step_s >= (h + 1) * 3600))
        eraMoon98(start.tt1, start.tt2 + span, f.moon1);
    std::vector<ephemeris::moon_sample> out;
    for (int s = first; s < (h + 1) * 3600; s += req.step_s)
        out.push_back(ephemeris::observe(f, where, day.at(s)));
    return out;
}

TEST_P(nodes_against_full_series, every_value_within_two_milliarcseconds)
{
    const values_case& c = GetParam();
    const moongen::year_request req{{51.4769, -0.0005, 46}, c.step_s, c.offset_s};
    const ephemeris::site where = ephemeris::make_site(req.where);
    double djm0, djm;
    eraCal2jd(c.year, 1, 1, &djm0, &djm);
    const long first = long(djm) - 1;
    const int dates = moongen::blocks_in_year(c.year);
    const ephemeris::slow_table table = moongen::dates_slow_table(first, dates);
    std::vector<ephemeris::slow_terms> full, nodes;
    for (int i = 0; i <= 2 * dates; ++i) {
        const ephemeris::instant t = moongen::half_day_instant(req, first + i / 2, i % 2);
        full.push_back(ephemeris::make_slow_terms(t.tt1, t.tt2));
        nodes.push_back(moongen::half_day_terms(req, table, first + i / 2, i % 2));
    }
    double el = 0, az = 0, lg = 0, r_m = 0, fi = 0, moon = 0;
    long n = 0;
    for (long hour = 0; hour < 24L * dates; ++hour) {
        const long mjd = first + hour / 24;
        const int h = int(hour % 24), half = int(hour / 12);
        const std::vector<ephemeris::moon_sample> before = series_hour(req, where, mjd, h, full[half], full[half + 1]);
        // The same slow terms, the Moon from the series: what the Moon's
        // nodes alone change.
        const std::vector<ephemeris::moon_sample> series_moon =
            series_hour(req, where, mjd, h, nodes[half], nodes[half + 1]);
        std::size_t k = 0;
        moongen::file_date date = moongen::make_file_date(req, mjd);
        moongen::visit_records(req, where, date, h * 3600, (h + 1) * 3600, nodes[half], nodes[half + 1],
                               [&](const moongen::record_values& v) {
                                   const ephemeris::moon_sample& b = before.at(k++);
                                   el = std::max(el, std::fabs(v.moon.El_deg - b.El_deg) * 3600);
                                   const double daz = std::remainder(v.moon.Az_deg - b.Az_deg, 360.0);
                                   az = std::max(az, std::fabs(daz) * 3600);
                                   lg = std::max(lg, std::fabs(std::remainder(v.moon.LG_deg - b.LG_deg, 360.0)) * 3600);
                                   r_m = std::max(r_m, std::fabs(v.moon.R_km - b.R_km) * 1000);
                                   fi = std::max(fi, std::fabs(v.moon.FI - b.FI));
                                   const ephemeris::moon_sample& m = series_moon.at(k - 1);
                                   moon = std::max({moon, std::fabs(v.moon.El_deg - m.El_deg) * 3600,
                                                    std::fabs(std::remainder(v.moon.Az_deg - m.Az_deg, 360.0)) * 3600,
                                                    std::fabs(std::remainder(v.moon.LG_deg - m.LG_deg, 360.0)) * 3600});
                                   return true;
                               });
        EXPECT_EQ(k, before.size());
        n += long(k);
    }
    std::cout << c.name << ": " << n << " samples; worst El " << el << "\", Az " << az << "\", LG " << lg
              << "\", R " << r_m << " m, FI " << fi << "; of the Moon's nodes alone " << moon << "\"\n";
    EXPECT_LT(el, 0.002);
    EXPECT_LT(az, 0.002);
    EXPECT_LT(lg, 0.002);
    EXPECT_LT(r_m, 0.01);
    EXPECT_LT(fi, 3e-8);
    EXPECT_LT(moon, 1e-4);
}

std::vector<values_case> values_cases()
{
    std::vector<values_case> cases;
    for (const file_case& f : file_cases) {
        const int sign = f.offset[0] == '-' ? -1 : 1;
        const int offset_s = sign * ((f.offset[1] - '0') * 36000 + (f.offset[2] - '0') * 3600 +
                                     (f.offset[4] - '0') * 600 + (f.offset[5] - '0') * 60);
        cases.push_back({f.name, f.year, offset_s, f.step_s});
    }
    // And the years whose worst values a sweep of 1960 to 2100 found: the
    // nutation's difference between its nodes peaks in 2028 (LG) and in
    // 2001 (at nodes wider than 4 days), El and Az in 1990; the pinned
    // years alone would pass nodes whose worst year breaks the bound.
    for (const values_case& v : {values_case{"y1990_plus_05_45_step600", 1990, 20700, 600},
                                 values_case{"y2001_plus_05_45_step600", 2001, 20700, 600},
                                 values_case{"y2028_plus_05_45_step600", 2028, 20700, 600}})
        cases.push_back(v);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(years_steps_offsets, nodes_against_full_series, testing::ValuesIn(values_cases()),
                         test_support::row_name());

}  // namespace
