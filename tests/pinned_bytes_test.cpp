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
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "f1dcf33647a352d97b1cddcd02a9f2f445cd3d7661c637c69c0882448fce171c"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "a7a8e692e33830dfa301c378abdbcf335f068193fd62bc6d25202e6978ffba35"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "22ca2bd9aad252a5805047056f231db498fae0fbdca43651995d96d2691001de"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "149c66b1e8289726339398e56b92c119378ac6a9ce7147fdf565c0a2ba0ac61c"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "28a59f2c13a6675f70bbb5acae72f9834d39fd26e3dc54b3dbf49a6e5c61ce86"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "87bdff1b79ccf2ccdc6562fc9583ae6b9a6535129be4969ab2c4bc9ed33ee0c3"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "847e352edaeab5a0da699b704e8d49021d1f696b1e122f62fad7d990a47a7dd2"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "83f96d9ca85a5446b36431d8a518f80cd976ef3823e957e8776eaa17da2e0671"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "6e6cc8972c245197636451e9ad0cd012765304b70e2a0998e9d254abd5584e5a"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "f2369babe23d47c5628a0df005e88f13adf56579b09bf105b439649e8e516c7d"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "a6debb2e1cdadda539787ef606e1c2b66363c45cee01d1de6080582b41708af1"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "9c167fbcb0eafb30607a1a9277c119902a99f218b105f7602e00778d1d01bca3"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "9e523b12075e508c81a75cf3b50a31c9ca71a728cb5688c7bf7410b86e7e2fcd"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "003435116b409ef79d65905e2931722f9546ca4bba6823aecde196d2c8863026"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "2672c6ba579911c5736330740a7364366d9d901e535b9aebad12babb53844f59"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "e498fd6dedef134a7254d31e94b1371d7e7247056d68d363dfdc9de2fca9d1b2"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "ba0c58c513db2952a00ed266dfaf746a2383ec59f0bd64d1e146d2382aa13a50"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "e952889780c2145a783389c3f70e0b06bce11fc8b78dd6bd2fec37661ca87475"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "794378e61a4ff74d54e13ae4e060345e26526283b851329360b9b26d3bd59140"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "541360e569b54b4d6eeff291c77ea59397199fb36ef21fc4cf3b73b6c1a31e2e"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "b3337c1fb2bb03562e7f98daad88d37fdf4058a89d151304c392e272d758a459"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "081372188f39e92cc6bb95b67b6e72df60565fd3036c7c8d0be6c66ca615c7f8"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "a738f62b5ded98e4b8f91bf501e2a19b8f53d0d540b2d173b0822a8f088d72bc"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "d52d0a06a13543966316a46d069e1962d1efcad52b904af0e4d1609e9f8a8c2e"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "ca4b26bcbc1490347049c2e5b957a26572d3f34eb0b348c0c4f955f6f179e3a3"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "ab9e0c28319f2e63811ea1df96dcaeabeaab2f9800548239e238a9ed974fda83"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "f57badd1a2d7b1a55d1a871998462ee8b4d701e9e2743a7889b74791229c5d89"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "a93a81214fd63677120107eebffe9653cff09f71a6c936cfe7419699d3f227e5"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "9689673304953320aed545120dee0ffa7107d06dacfea942797462295d1ea371"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "f2939801e98060fbf13bc55375c19caf9017a74d3e348afe1fabfe5ea6211c30"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "6b59db269e890c69bb19d01ab8cc3ecf026e489a184ad03319e49333d8e3451b"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "419cc9db1bdf70f1c6ef4802059ae0810541a343bf7b8580e86dbd5ac7e5fdeb"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "131b8d2b02fd0b325af7a4da8f25d54d6ccf521c7f386c823344ae70817431ba"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "f11ec6a643d22f151287f60b333b8b015dfdc4d6df4ab4814bc6c1d75f1cd643"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "4d1bbfa5fc76cd0623f7227adf11978516ea468d539ba05c2a48acb30d7fd40d"},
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
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "e34db7d9ac767a627741c6aeca83d55d06aabe2b46883171d9e3b45a80f8e6ad"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "5598115bc23e9fe0c2c1dec7f953a88e544654c8873c339d2b5a3e7a28dcaa3c"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "e8c59393efe0318d103a2d5fdba678b0132df44d6429fa6e46bf63c94ef2411d"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "a2b6e99703e234d9c438aea6622b39422ad8f1dc6a49d29cbee4f3d0e338a253"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "ea1b7260f0253fb97da57b2fa056decbc8a0a187d0ec429f7c545004325663e1"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "07fd6b2ca38ba7189043dd81fa2fcaa96eece175205505eb982978361347eb12"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "391b7dcb1caf4d089acb0f2b2dcd8518f3e15623f4229884b77a942b1cc02668"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "001954c681fbc9c96ce10e73d1119b29fd47c3dff0299eea2b949a5431651ddd"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "960705e6037aba467e547de2d9608dd84c6f2d1e6d9b3cd84fdcaf8496b2f5b5"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "13543060a96b767cf475a18fd5416226b03f4fa5e8c5836a395c95da7ccd277e"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "93315d3612ff16f044a019afe6e2b74582e5cdf2aef4aa86f98ee46701eb6c11"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "287ce3e95db6e7bc3b7a8d475c1aff722f3f91404404a0b9bcc9bdad5393b64d"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "b6e326501432058ccce8f01b34539ab6a5e8496d9df65260fa3ec272ef0e935b"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "9ed38564d940dd8cab97a2343baad51ecb7c73c36421c620f495af81e8ffd485"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "b6a39ff912c0cbd007885d20e2e54885a6ff8e4e73f1608fabc9f9d3e3a63476"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "df193c025d40aa668e27b02786c68f6a69f9a2364ac4d8e0bc6c48a5dffbde8c"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "59caa80fb22c2adf76cf138b9447adf5d6ca4a59c6dbde4ea40b0f3d94b05a86"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "63da70028057ae894a04fd4dc32ea4d68ca029d38615b96631b1d1167c9793de"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "6efc4d191673aeb434ab0e01e2229eed3906103742fe62c7d6e28c35a283dc71"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "5d6d9bf925a8f3cd38bed6ce35a5ac0073c6863ef14d63591f6eb8e3b8ee7085"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "6a785409505ae52fc932990770a286260c9acb8c907161f7949198e5bba45b14"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "42fb2ff6ebd1dcc3fb380b68f149001a2c4b7e3d1f54ae4d7596f34d9f35b155"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "148c16c37870787c02cd80aeb092f884603f63e78bdc2c3f451c5a417072c0ef"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "0ae032c33afbee7880249e630279c79aa0f9eac977087e1051631299022b8274"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "b411d9ab39543f59c29c105022922037a7d768317af1a55e87ba49596e2a5769"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "63c5abcdc23d902cb7e87a5ff7b7f00d41ced718de278b398638a4ba546dfe6c"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "9cff6d83b9207530f02c815160c89183f7c661dfdbc4dd710f995323041e5da7"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "ae691d3aa70bf0f7404a122d80373f9a9d1bdd858f3523f0fdf7fdf361954011"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "eb7c909d2f2a96235b4653825037457afd245dc4dc901928b53f3463baec5ea7"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "0b01f41ff4c436534745556b6388a83273c9b0232e722d6004484cd0ccd5202f"},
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
// rounded for the file. Allowed 0.002"; measured: El 0.00046", Az
// 0.00059", LG 0.00117" (2100 and 2026), FI 1.5e-8, R 2.7 mm. Of that the
// Moon's nodes alone (the slow terms from nodes on both sides) change El, Az
// or LG by at most 2.5e-6" (allowed 0.0001").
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
    // start_only evaluates eraMoon98 at the start; the end's is put in after.
    ephemeris::hour_frame f = ephemeris::make_frame(
        ephemeris::interpolate(before, after, start.tt1, start.tt2 + span / 2), start.tt1, start.tt2, span, true);
    if (first + req.step_s < (h + 1) * 3600)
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
        moongen::visit_records(req, where, mjd, h * 3600, (h + 1) * 3600, nodes[half], nodes[half + 1],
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
    return cases;
}

INSTANTIATE_TEST_SUITE_P(years_steps_offsets, nodes_against_full_series, testing::ValuesIn(values_cases()),
                         test_support::row_name());

}  // namespace
