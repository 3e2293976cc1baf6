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
#include <erfam.h>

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
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "02f4aeb7a146b4b8e89815fbacd7390c0a565e154e5c4885ae04f1d27bf3be05"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "ca95cf98e7ce096d007e78bc6d44c8b6176ef2a040702a8c36808b0de0c3544a"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "4eea76471e1e5c3be44f5ad02e6f5881fc12129ce732e6973f80b75bc6703fbb"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "2c2e5e6553a3b88702f9bec56d490864faae040bfef5f5a24e421ec52e08014e"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "e07ff5a88805aa6720bb3e186b014e3f6de775ec0e3a0a3c006cfca9a10be5bf"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "d555204bde705031b4b3a8fd9b624d560cb08ab6b6fd307d88b1e44d3f4b6b92"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "60db28ba00e468202b2c8cfe015e5c056a75417ddd880a707d79194080736772"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "75fa1e671394a352a1a00eaa57bede104cbb4bba03fbc0be0e183d9132e592f0"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "6ccdc8e732ec374cbd844191abb80d204d2c184421731145a0f699299fef0ed7"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "74b2e0e8af766f5987dd439ff24ff50b6927b5058fb44182755c298ef3899264"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "1902047f59722b74d4bce572c29ec39d6b1a0c43955f096c90455b6937ebb6e2"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "c97f62b5c6734d1a94707fc639fc42db7905c0908ed057044dab3f324c65fd5f"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "deadce012f4ece3b0b371d52a0ee13d25747db5c7ef5865e2b39bc0fa62d3453"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "d1e620116e7f2a5190592c7edabe38be720990e766fac65b2c46f486f663c8c9"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "42d1b4e84746b508ba23ddca91de6514be057fb88be063a24e842af2d9e9db5d"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "d3a2c477d71134c62d157c990bff0d7d66957b229745d77815b0dd2292908dc6"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "4dfc4fff64da5fd72bccc3b39c1e7bc4e816a1e834df07f1cb31c12c34d463b3"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "8ab9ff15a8b1a9e043ef6db6fa654af657a52ebad841abbf93ac01422a3540f2"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "2fa8a48947015ff2fd94eea1ee2e7e1b4c5fab5e6290f7066329265d8adce094"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "466be043d41b7b1bb87ad359af93c17401366ac86a991bbf097adbbfb4ddc8b3"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "931043578ae010787385f7cb942fecfb646651c60af9c3415f5f538326a8f4d7"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "19cbbd7298bcc0deff24be5cf94116754e256e123d223a47ef3531630d262c51"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "e9047e798bf00f09f1ea94b60841dfb18cf21169b32f11dd8de1c1d4da5b4fb8"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "b10b2f4213f812195065eb978987ff365d53a9c7b5b1a19a777228c32dcc5f40"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "df953759a8dfd2d24c3eb7c300d7245777707a313a2f734700f71d99b917891d"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "a4281644c96cf0ab50cbe236c3ca0d836311ad4ba2215d7f0261c698524ee437"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "16fbd6693448b07c9910c9f5a6b938260f02ac0f75caeb80aaa821277cab9fb3"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "bf2cf9f9fda94a508f740fabbb0471593670cfd550fc0de33e2bd08798aebfdc"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "3d437524e4576aa6e5da611a5c9729546de28bc47a73089a1052a24a87dacc60"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "b4fa3f53381a1ca4fb90024e97c1e6595012527cbd603d294e7c51be06b1a6b9"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "ed3255b6991342b2c177fec66b705c28bb9c5e156238ef01e387c413a77a8108"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "6cca6be2342106ec08e41b27428a0cd0eaddad7dea7d52cd486f11cb263e08b9"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "d96c82038afd77dcb7f359cb2cb2bf8d03e2ac25075666e9a1ab70836b6bb80b"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "4bf29395b85facd65943a664ccf36f242d8f191320dbbcc708eaf8d5b6452e74"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "e0d6e5d9f5a009b884e853ad1424a6ba934d965014907b9853e3fb7a8a663ab7"},
    {"y2100_plus_14_00_step86400", 2100, "+14:00", 86400, "5014833d5a7d2d2c124654c079c27460be5b5ce7fb3efa30ab4ca9d6d0f525f6"},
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
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "ff843539d0b98f233beda1c90517179428bbe02d5e34c46a50638481948da0b5"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "2085f89de64963a0311865890166548e9ea874b38d77ecd1799abb4318a991e4"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "18c07e9cb7c624170f3255161bf9a6a6a9cde118441e6cd0849215a9c5baf772"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "6bb564a85a45e75546dc4484c17dab9f12c458466f675808b7cce0468459799d"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "3d4e557e1ede9f18d2a0699fa6c7542050864e666aee32d496430a9bb6d1a605"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "c8ae74d3132fe5e3124b9f962e64a9fdd26a977e080b33618e43c6800bbff337"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "6279534f448a5f04bea50f0676a1349a681acb7d8a5e06de39bb3968afe5f1ea"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "3ac4e8ec47b981e55b8f3f06477fb0d6e4a4cbf32cb234f9288a737f23634d46"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "0fada9e8311c3f3c69c9136bf97f0e6bd5c88268dd7cf985e77ca8ea776d1ca3"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "c55ff58af6aca4645936c19096401d8d1a59c595a8923bfba978e3030f9a8e4a"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "6c9174387adc5021fba6463f4a7b4d3476ad31eeec724bdf023af3b8ee9ab168"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "45108a7e930a5af9cc37350b5edcf6d692263731fb5a7bb9bb39d82f2cc9e6be"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "c08b64fcc6aad984d0e855e031d8a57fae0a61ffaf2cfd744925dd4edae43622"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "824ddf2db419fe5ab6ae540115a344b670134639d5836c890611ea07f8d5ed95"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "f5e9bb1f3ccbbd7f0dd84d0cc3b476fe5a5024fd5ad43146cd6b7361eb598023"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "9be01a4a06210fc38a72d08fe7f8789b3d6e8e15221997edceb7a369ff9b46a9"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "8da56dc0223c4019eb3e33b87341ed17d5a27a20d9f51058c5a8f368f9d0e5db"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "59410ca01aa4347df330f5e9724a85973c883833d5902d954218bf0af3a2c8a4"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "7dfae4d4757425a01e33f9d78e0201a98989438f92850214cc485b752aec1989"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "a1a184d9ae191e79d9fa223fd25781f6d0b3da36f3953684cde758594331288d"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "9f038c84fbe57bd3698b907902c0a848cb6a0772c85897909af69409908473b4"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "f79ab5b02cab856fc6149ab54e3c4a4fddc393bfcf2c0fc04a1e9c42d8f4345f"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "1409a1b65dd4bf1454c2c4466c2672f2d157fd26615a4f124a841a45c226d51e"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "d3a9920b17fe557bbd4c8a84bd2767869e3a75e95eee59d53bf37bdcf30128e8"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "78abac7ddb0b908d8d97a35d44a52349038062aa22da0875841a1b2ce8b2feb7"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "3d5b7fdc7ccc57101a0c21624baf7c1398fff5affddd1a40047db47e0bccea57"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "0b60800fb4e363bd3b1a1c6ed366708df8106292f68ad1083f48211a4aa71551"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "a497ad50a31462bb965a778a76d84563e08770736f6da31307830e39dfe96081"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "cc3aaf39ada283d037ab6700d5e6c3b2bd705ccb277a2254d2a13697aa92f95a"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "0ff73fd17fed24db2a9001f72a66c797a5e318ecec9e885138777d93d0890bd5"},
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
// (2028), FI 8.4e-9 (allowed 3e-8), R 2.7 mm, and the slow terms' Sun
// within 4.1 km of eraEpv00's (allowed 5 km; its nodes 12 days apart
// left 0.62 km, FI 1.3e-9, and 6 days apart from eraEpv00 alone 7 km,
// FI 1.5e-8); the nutation's nodes 8
// days apart would leave LG 0.0031" in 2001. Of that the Moon's nodes
// alone (the slow terms from nodes on both sides) change El, Az or LG by
// at most 2.4e-6" (allowed 0.0001").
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
    double sun_km = 0;  // the geocentric Sun's position at the half days
    for (int i = 0; i <= 2 * dates; ++i) {
        const ephemeris::instant t = moongen::half_day_instant(req, first + i / 2, i % 2);
        full.push_back(ephemeris::make_slow_terms(t.tt1, t.tt2));
        nodes.push_back(moongen::half_day_terms(req, table, first + i / 2, i % 2));
        double d2 = 0;
        for (int k = 0; k < 3; ++k)
            d2 += std::pow(nodes.back().sun[0][k] - full.back().sun[0][k], 2);
        sun_km = std::max(sun_km, std::sqrt(d2) * ERFA_DAU / 1000);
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
              << "\", R " << r_m << " m, FI " << fi << "; of the Moon's nodes alone " << moon << "\"; Sun " << sun_km
              << " km\n";
    EXPECT_LT(el, 0.002);
    EXPECT_LT(az, 0.002);
    EXPECT_LT(lg, 0.002);
    EXPECT_LT(r_m, 0.01);
    EXPECT_LT(fi, 3e-8);
    EXPECT_LT(sun_km, 5);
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
