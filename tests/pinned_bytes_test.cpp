// The bytes moongen writes, pinned by SHA-256 digest: files written for
// a table of years (1960 with its drifting TAI-UTC and its block 0 before
// UTC began, 2016 with the leap second at its end, 2026, 2100 with no 29
// February), offsets of whole hours either way and of 45 minutes, and
// steps of a minute, ten minutes and a day, by the default observer; and,
// at a 1 s step, whose whole years are 31.6 million records, the dates
// around those same edges through the year writer's own date path. The
// digests are of the files whose slow terms come from nodes (below: every
// value of them against the full series at each half day, as the files
// before were made, whose digests had held since commit ef4c989), so any
// change of a byte in any record shows here as the row that broke.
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
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "6bce64b1f3d3b6a1dec6db2212feb8967ad90f474fb6daa8f2528ccd07043db8"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "b99e717cd56d5501e6778325e6deca3797a1200a880f79deadeb5edc7562a4a7"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "22ca2bd9aad252a5805047056f231db498fae0fbdca43651995d96d2691001de"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "aff11552e5f44dbb80cecf54bb0ad5ba4b6516bcc95f1bb3dab199dc7ea7cf79"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "54a418ecdc5dd086f69329ccf4dd91cfbd01e4c424dd78f16b875ae6c6aacdaf"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "87bdff1b79ccf2ccdc6562fc9583ae6b9a6535129be4969ab2c4bc9ed33ee0c3"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "b4b7580f6a28e6974286ef2143f0ddd128f86b0b4776f260d5f528044242ee22"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "e3d52a5e9ea1d1ee8aef17b8d4fd824285c8abacd6462409293c8344fa9dde9a"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "6e6cc8972c245197636451e9ad0cd012765304b70e2a0998e9d254abd5584e5a"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "35bcc7fd3fdcfe8587b936636d8b672773e84492ffc96b17c1a8051e8021000d"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "28753bb6e2731743da5f90651d62bd3455fd2260625586f81622060314b02f0a"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "9c167fbcb0eafb30607a1a9277c119902a99f218b105f7602e00778d1d01bca3"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "526865da5f587b8aa8927340db415c3916b7220d1d64d26316d52ebd68c4ddb1"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "93cb1df22e331c9abda4044ac2937328686fa1878511fcc2460eb9f1e9b8bbb3"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "2672c6ba579911c5736330740a7364366d9d901e535b9aebad12babb53844f59"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "168106763d64b86a99c239791613cb01fdf372bde9607fe16466ab7f14aee481"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "abcce5d7f4d0339920b2631fe324d41f23798329434866801e979981cbb601ea"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "e952889780c2145a783389c3f70e0b06bce11fc8b78dd6bd2fec37661ca87475"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "35e00d7d074005133df343128e586c20e0150a5bafefe5e9f4e83cec8cbdba20"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "d81cb2e95efc7c35382564e31587fad773e4269ea9e2e089552d1f461e0060d2"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "b3337c1fb2bb03562e7f98daad88d37fdf4058a89d151304c392e272d758a459"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "ce6a77cf822f6f840695677f854094246a242e7aaa2cdc35159ab2441dccab14"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "86b33c176055e9d3cd59ef910db019143266edba7b2c47105523eeb14ac22f68"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "d52d0a06a13543966316a46d069e1962d1efcad52b904af0e4d1609e9f8a8c2e"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "cb973ac077aaf655a979cec0ae5f8ca1f7cb78ade894f5508f36638204484e0f"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "0486f23d61c715e4219e39d70aca9830fcf6489fdde31c11c1e1c8fb7990cd4e"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "f57badd1a2d7b1a55d1a871998462ee8b4d701e9e2743a7889b74791229c5d89"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "8a1659ee56a184447a99588f99ca389deb700a961917b677d1e2fd01b1f1d661"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "f4033273492b69e9b530b9739613d087ad6b5265a3c2d2746b21f23ebce81c82"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "f2939801e98060fbf13bc55375c19caf9017a74d3e348afe1fabfe5ea6211c30"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "f1be49350f6c6ca9494533f03ea7483d3db2c662936a3894999288894fe902eb"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "bdeb44394de688aedf0df45a9b1a7f70f2bc94ffb7b2f10658a5095c8a9334b5"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "131b8d2b02fd0b325af7a4da8f25d54d6ccf521c7f386c823344ae70817431ba"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "f43550889cebdd58b7f08ad2ad242ad64bfcded144c750f7147ac57f45d14b12"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "77d587f29387121c85cde815148a48ddb43c96ae5fdd2e1d0f5f58e206154c86"},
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
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "7131e8289701edc6100d875a4dbcc3d4278805e7b1ef32212d7fb292337e3aed"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "515db7cf6847308ffdd520f10ff54fd9d0ab8de5e354bc6595274b68d266e12f"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "b7b0ecbd5b5be8fc811037db1b8d6903b6bc600ba9afbc2cd7d55fe0ed171497"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "de968a764c2743143c90f9d40ba52aa04fd318cb7afa1f52188795cfafb8e86f"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "1cf291f8c6df1f19e71b25a42146d72d598dcf453de2759fdc49d25a5ac0317f"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "2ecd49bdbdc7bdb1f745f10e935a2df80d9a87c0b4d5cecf5fac196271812673"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "743b0591178d093a172897c5a29af3f70c018813a22b46f49432965cbf38ec01"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "11f246a02570870b5f5bbbeaf244b2c994da32697536a55e944b258221285817"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "eeca7c302f4bf257f62292fa90712fbd8bd6bd247f78b1913487a563a53c4a1a"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "a529e208a02ac84566111ad28309c62a75ddf23c036f93cd764f2fb5c5dd6e4c"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "2bcfa0f7bcb8406f789766cc5684278918ad3b4a3abce77fe37b19ed6bf5953b"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "317f01ca643785e78ea94c6e194ec242199378d62295d288bb6788b14d740059"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "230541108bf2ba02e5d4e1c087dac84888a4598f19a01241ab6486f0b6683c11"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "a150008d153a0d1f12fb9a137c42f7f77ce4ae94e452261c7da0dddb7057e63e"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "1d5e27083995d8503e7d4bf6a2addaebf4aae2a88f08025c22b081ec1f5e154f"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "ab1001eba4f44c75ce930cf83d1ad906204570a0e2209f40066c0a782da65f26"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "9a085e750716bc29e8f0ee6ad8c7f1245ccd1ec5cab729913610e3d6826f0856"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "f5952261a93ebf5e36f71544e0c359a5397d00224bd9c39ede97efaceab8681d"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "d449f6b844a2b1a0c7e7a8d2607cd1f80be4aec1ee16bf4f35384c834ffda8bc"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "365fc5d7f81980e65eb9640b6d6f9475d7a690e1f048090a9d15f51f82a70eb2"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "523aea9857489a63829d89f88afe13bcf7686218d97b95872521e7e2884b63b1"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "5ee1bd5bc01a8637015d94d91410240a75bf002effb483f3524bfa960cd7e3e2"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "957f301c83146469b9eb67c356937d13d4c577a0f2e1fc77d8d761bf7f8c4ca7"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "521cd0a3ed8407782b2b4fb85d641ed6cbfabe220953a155e193fe5e408a41d9"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "3853674191b423c45422d0ab8213b9da8bc375ba54fe02d8794ac9d308861646"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "26cffb4e09d7a4a6314c64ac4e5e31dff426cd430e8f5e2d3a2c2547c5aab9cc"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "73934530469cbf8150ba24ebf7b89fe49f5c6100eb76f1e5297ecb7b0e69669e"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "85461f5609ec444e4db3f82ed1baea99e541983a5cba6fb1c82629caee6ce79b"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "1f1c660a3d12755fded47f4c425b70ab6ebf8ee358b384008cc9d4e855484d08"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "9242002432ec434f77ad7e23c0b1d48cdf4440fbb9824831b4b39682d26eb289"},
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
// half day, as moongen computed them before the nodes (commit 06fc378,
// whose files had the digests that these replaced): the same samples, each
// value compared before it is rounded for the file. Allowed 0.002";
// measured: El 0.00046", Az 0.00059", LG 0.00117" (2100 and 2026), FI
// 1.4e-8, R unchanged.
struct values_case {
    const char* name;
    int year, offset_s, step_s;
};

void PrintTo(const values_case& c, std::ostream* os) { *os << c.name; }

class nodes_against_full_series : public testing::TestWithParam<values_case> {};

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
    double el = 0, az = 0, lg = 0, r_m = 0, fi = 0;
    long n = 0;
    std::vector<moongen::record_values> before;
    for (long hour = 0; hour < 24L * dates; ++hour) {
        const long mjd = first + hour / 24;
        const int h = int(hour % 24), half = int(hour / 12);
        before.clear();
        moongen::visit_records(req, where, mjd, h * 3600, (h + 1) * 3600, full[half], full[half + 1],
                               [&](const moongen::record_values& v) { before.push_back(v); return true; });
        std::size_t k = 0;
        moongen::visit_records(req, where, mjd, h * 3600, (h + 1) * 3600, nodes[half], nodes[half + 1],
                               [&](const moongen::record_values& v) {
                                   const moongen::record_values& b = before.at(k++);
                                   EXPECT_EQ(v.jd_utc, b.jd_utc);
                                   el = std::max(el, std::fabs(v.moon.El_deg - b.moon.El_deg) * 3600);
                                   const double daz = std::remainder(v.moon.Az_deg - b.moon.Az_deg, 360.0);
                                   az = std::max(az, std::fabs(daz) * 3600);
                                   lg = std::max(lg, std::fabs(std::remainder(v.moon.LG_deg - b.moon.LG_deg, 360.0)) * 3600);
                                   r_m = std::max(r_m, std::fabs(v.moon.R_km - b.moon.R_km) * 1000);
                                   fi = std::max(fi, std::fabs(v.moon.FI - b.moon.FI));
                                   return true;
                               });
        EXPECT_EQ(k, before.size());
        n += long(k);
    }
    std::cout << c.name << ": " << n << " samples; worst El " << el << "\", Az " << az << "\", LG " << lg
              << "\", R " << r_m << " m, FI " << fi << "\n";
    EXPECT_LT(el, 0.002);
    EXPECT_LT(az, 0.002);
    EXPECT_LT(lg, 0.002);
    EXPECT_LT(r_m, 1e-6);
    EXPECT_LT(fi, 3e-8);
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
    return cases;
}

INSTANTIATE_TEST_SUITE_P(years_steps_offsets, nodes_against_full_series, testing::ValuesIn(values_cases()),
                         test_support::row_name());

}  // namespace
