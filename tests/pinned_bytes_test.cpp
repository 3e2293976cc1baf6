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
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "fe9849370c8f657458779aa2ad848058da140195233a24db26d212a70a87930d"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "917a2816cd3e589e0afeda1daea4901c2f85a1773452f4c1a558f96543a598c4"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "4eea76471e1e5c3be44f5ad02e6f5881fc12129ce732e6973f80b75bc6703fbb"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "5a7823e10aaedf100f6432447f9acf4c2853b4db25ee004a72b4f602fd86e46e"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "90f374ed533cf1c77dd610f3bc1130cd61396bf5dfb45fd2afde9a172605af31"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "d555204bde705031b4b3a8fd9b624d560cb08ab6b6fd307d88b1e44d3f4b6b92"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "81f395fa3fa64187e9ae03ab4740910e8c66d7333e1a2bcdd17496a0d2444a2c"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "acda480b5054c6a1c87265d6a369750777ca936fdf4463989c9116d07b9b8afd"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "6ccdc8e732ec374cbd844191abb80d204d2c184421731145a0f699299fef0ed7"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "498a8193b7d69fc664eec36715a9cf71621ca7c76a02779eff8f86bbcfbd10c4"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "037d5c36761ad2912c745ab7674c48070fa710ff93281c19f0e79ae862e8945f"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "e4a7de3bd57eb2f60d8d8db64830c88ae767e7e3323c00762809ed39796e27a0"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "868d7987ace1c0cb1b393c68b6a45b4889818851cd2b4a61d8bf2df4c1a50927"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "39404d24772c830e1f7410b18a7a2e366e6e0dacf5a5b88bfa224739cc295dba"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "243aecb8d12ed7b646ad11ef8ca393b257f4961444479190f64cab4cd88b039b"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "275a93af13e74ffd66725aaab8b8d7122637f2b8120a45c82e42e1a7623b2f49"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "617831b1003029467e769dd31276e70f19e6426c49ebd5491b993fdd2d606b86"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "5c75510b7ff65d1f633b9f838d07ce8cdea9e71d79cda4acaf9fbb50e23ef029"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "bbf1d79cfcd6c2ca5df6dc4fd2d536df8962ad7f2dee1135420503c01ef016fd"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "e882732b1f4fee1c20ba6768c7376e1267ed8b58ee4a84bd681a99e738747983"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "931043578ae010787385f7cb942fecfb646651c60af9c3415f5f538326a8f4d7"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "816e9706080e4a24b410cf8bffe488ae55c8e129c5bfbc5b63fa78a265f5a0d7"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "dcb1826a08801bb6259b5d63164195a37a4a03853df66d7088deb809890ae916"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "1facfc0a53f0c1ae1b3100bdd4c35a8196718164309c1caf291229bd03584f68"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "e49056b13a47c80fca15147a9cf081ac7c887132a14d1865185aabd5f29feb22"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "1f3b0f61936e1e34938181513be05dfdea3c39b58deb675b79a89ca13b582203"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "16fbd6693448b07c9910c9f5a6b938260f02ac0f75caeb80aaa821277cab9fb3"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "ee73bcf9d17442c34eae38a60ae2d49588bc8446884bfc17b5b5f826831f9384"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "2072dd2de49cb93a9c6487e440a16205626976c354bfc7c3a8842f5d2b023f24"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "e6794b0ff2185cb0defe65794f1d2038fecb5d31d2a413177b1600232f311137"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "3fd96eaab1e60a275361b18de96431771afb02f6559f21c5173c3439e379e5ec"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "2f119fd0150676b3a0c6ced5e96455d94aa0f0609aba281b66555e77a39f56d5"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "d96c82038afd77dcb7f359cb2cb2bf8d03e2ac25075666e9a1ab70836b6bb80b"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "5cb4ed40147ecda0a122196a04e33ff40a058357b515fd0fd426ff2943dd73d4"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "6b6e36c198b5b45087b65c732819a193f5335ff51907456b8d5778dc312d90a0"},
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
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "cb8e3c49bd9c04ca898b301c794cf3f5a8c41e96e2d5488871d20af30d6072f9"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "2301840998b76ff3a219239cba5a2577732593dfd1258e6ef6c96ad187d5615d"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "87771a195426f595fdd84cd1ee7d33d4b25a077084d7c4a2c20fe3fc82e8aabf"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "2ff65a0c75cdb75b4ad086b712888241813f685f620341c3841286e5c3d10868"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "277cef8df9f47bd7c811d4921b7b606f4521815f3d58cfe23db22f6ea0b5697f"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "6add24254455941a69397b1ee94c4dbc66820d8624dc35d0a6f633bce36a43be"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "91e13b94d7330daf3b716d32311d5b3d9c0d7c6fcab746f4e4446fa1a3258611"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "127dad45ef9a4481e696483ca63d0aee4fcbe407a08771e1d29bb738c90c89f7"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "f41fd2a2d41333b3f42b4ee05381ced17eca7ac4555617294711a25ad1e49845"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "65b02af4507e744ecb7ecd0e03e14293700368f31839dac25cd257719df86608"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "19fdd8dacbc73302ece2c2807cb18cc43d2b9dfde4199bbede1a10dc5f5e5adc"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "5aea4c8482ec556cc91b23124900559aac156fd87121fffa674afdbd4b19f098"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "ee87bc6b73c6be8125c7a891090a00860a9c7372e6360b7a0fcc83c9cf350409"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "8b92e42e7cc52bc37bfced6ebda5d1d95088e764ff136a56c017ba3eb3c896b0"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "625b542e7df070b46516a5aa90b1e711275d0aa80bb04942286e57d53dca9509"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "979d7299b4ea86dae5faa46a5332326258defe3a0d99ab02e6271984a1adc8fd"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "90dd44de26ba45bb1ba07b21e4324208955ae7204ab2f9d8e0952cb2ed1c8720"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "958454e3de08a2ecda094899bf77248cf7e5e62d943f2f599a98b8bd07348fe4"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "4823dce2a0813aea2f174e2fabe91f60b338c16272d75b3347567ff54f96a892"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "a35ddc31ae5e650a9e6f2491acae33e8cdaebc968993e3bd613544f96dc09ad4"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "08c3ec1e82f66a68eae63a5e95cf682bd4a96090e39fe9ad83876caddd014baa"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "34100f775fcd08b9408f249b90d7b636ab14e40929af69b754062cea611d6540"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "208e304dca2a78cef2116f168b18efbcfe3107d5e78f3bc66ebdbb90b7cf7722"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "627c585e8e468023a0ddb5b3161f3f90684b962838ba8f860be4673866deb2a7"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "47bd5677ae7259d8dce82767f62cb1e0e03f916b929f5052504d38f06e46ab84"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "9b80ab7f3693371eecf3214fa7f2251aa1aafcd6c3b1c177fa49713236ea218e"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "c4bb7a20d9933cdf45101b9197864408782c74108375299c43e7988f90cdc004"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "65c351ac68f23e78a6ab708c7e55a12fa863d9293d5060f65096d45f169bbbab"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "94df759c4033f82d7b8c3d2d1b37b3dffa77c30ae6c811a3d2684210d2c7b0eb"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "dfbf5f0367b83ffc4154191460c03c1ea4934673f7a7a8e004a52e92197f3855"},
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
// (2028), FI 1.3e-9 (allowed 3e-8), R 2.7 mm, and the slow terms' Sun
// within 0.62 km of eraEpv00's (allowed 2 km); the nutation's nodes 8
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
    EXPECT_LT(sun_km, 2);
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
