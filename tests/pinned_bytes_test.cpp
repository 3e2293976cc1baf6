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
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "590b0ac1693f612a0bdad94c8a3be62d013255533166865476b5690148cc7b93"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "cf001a40634d7f103654214eb2ffdc93ef71373a1fdab1bc228fe66ffef68845"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "cdc78dcd387a3f31e92246165b5eb0b3d17dece7b0922b791f90624afec9daf4"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "82dd93ccab773122af80a85ee0b326deb96669d5aeb72130b4c229de4e5372e2"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "9a5b0355daacf8217acd3fbd0e6e5a32c84a671178800c94e41f55b9a4db9760"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "d555204bde705031b4b3a8fd9b624d560cb08ab6b6fd307d88b1e44d3f4b6b92"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "830f2447e0a01c5e7438ccd899b67f0d3152b040de62a3ef40968303c867158b"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "058bede861d6eb3f3fe715fea877526beb6f8da62dbb8407448d05ca3bc71688"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "6ccdc8e732ec374cbd844191abb80d204d2c184421731145a0f699299fef0ed7"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "d97999252afc2eafa0018c1abbbef313ac83387f1ef07a0298e75f4d5d6b1520"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "fcf64534ef13cce23724b514f9a60f01012b5fdd4aba4ecd2fd8a908ad7e9d75"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "398eb2bcd78ed720de27bc1f6895113e4698f7085a6d6305ff4e8a1a73a0f4dd"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "0fee1e66bc98f926a972eb517152f268b86aec9df28aa174e95c4060e12c25af"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "b2bb66a75cdb552051cf1c825d7fe72e2b5398d17a66c1754f17f9107b565acc"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "42d1b4e84746b508ba23ddca91de6514be057fb88be063a24e842af2d9e9db5d"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "25512d5e8e5f2ce9d843d058e639d4b411d361caf5902348dfedf2d5e9c255ea"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "6ec77881ce9b6652787d542bec27cf9cb3072cb6af330d36705b077a0dc0b2f5"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "5c75510b7ff65d1f633b9f838d07ce8cdea9e71d79cda4acaf9fbb50e23ef029"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "bf70df149630f393d0749031a1758b3cd13317eae374a22136171a0a26a9efeb"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "8fc97944413a1850f894e1276b8dbebe938b1ac21b666da89a6689805ea4d935"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "931043578ae010787385f7cb942fecfb646651c60af9c3415f5f538326a8f4d7"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "5e3fe82487e4ece9a3a276b20fcaa733d9487cf354d6bdba84dd2b79aeb3da7d"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "1ff4517ba7f8758f86d488fa2daaad9a43ab1eccf41671450dea986e466cb7e0"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "1facfc0a53f0c1ae1b3100bdd4c35a8196718164309c1caf291229bd03584f68"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "07e29f509a9bc4d41fd87c4f1fe34bc849ae99ae5ad3402916347c0491d12c04"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "daac82e012f0a749a3aece74be6c8c90a25fc3fd9da9d70711ba362c95c70946"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "16fbd6693448b07c9910c9f5a6b938260f02ac0f75caeb80aaa821277cab9fb3"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "ed996b3a605b94d9c840e46fdf766b499047baf924867e1b420acc80020ac459"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "bf6aff4ab24e1c0a61ab2d8e226811f714ccafe6249d9e90c2d53dbfe95c417b"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "caa1156e51dcc803379382e8d768090bf8f6066baddad5058bc6ac1cefa26d76"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "d7c54ca17d44c73b6ed7cb20496459da5da75e1afb1a04d5a884d79881b8209e"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "09657b6ded55d9e0ab07bdba1b826e6f9a4e894a0d4d56fb985b3c652c6da4e9"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "0d80d178ab31c3114c1e753720156cbf6bd54c36c238a2dabfe25ace22ee2363"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "10a5a812f5ae0b09ad25660b456384ea09924fb079063f3fb1374233a5fc4e2c"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "9515baf8316860a544801c7eab629bc6e879286b9e472367a9571d3822173658"},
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
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "df6373a570079b0c388c84d837da0b83e2e83b5a8ebc54130954d2ed19df5c12"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "79fc87d28f32ec8323e3523b9aa429a8600c28aeb8a12f5800825743ebcb0a2f"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "41ae2be8e9e02ea14db66625c53e01c1d06ae0d29bb598e9eb947c1d9228f1b5"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "b5d7955b468819560fe2e40f85fd58690e4e881f37a5fd5df5ed40cf424999e4"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "3096dee422094bed6216b356aa772912251356f1ad9c0d76f09798c9696ac595"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "2d73785602fb1dba58c07caf0764dd7a71f903848b6bacb529b5e41b61a28bd0"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "1ed554f5a39017d005f2329c67a9e39502fa1805aea1915e3863672b890225f7"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "b2d399cd6aea400410714d9d7a7b28d41fc3cc1355ebef8f05805e385d7aeca7"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "e57f8c6f5d1cfcfc48727dc0787f1e3b6eaea9013f1d1425d9da7e205e498f74"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "c4c0e684933e95d25e2e1e579a6780f5a648874715034688622c5aed2701b4a4"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "f8f0fabeed51424898f633ac96ceaf14b83c1b71a82f4c123f0d906fa74553c8"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "0aacc529bf9fa32587d87075c10e4de4abf382786a577e8644599195b4c406fa"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "7df719cc2506a9f5ce053ba0bcb9d58108523b7f61b43db17502811437b362bd"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "31b82202275f964fec8cf1c79d4335830098f8c4d73bf1a77f29631df73f61ad"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "b9246f26e2d67b6c0b59bea08dbd6bdce73920152d2a2553a7ee9a8109df78ee"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "e413da689db046c0661398cd96abccf69210ee1c4d85945c8a2986b156004a7e"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "f4ae9f5443b4a5aba6a08f56fdd2968577e65823e6a3c8936373105657c948a8"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "7da05418030af2bfe1ff7a238df8c5fe04a153ecedeadba757376113d1b0d2ee"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "1cecdfc53bc0b64a0812ccda7adca0a5e7f2e4d58f4b59c39c1c17cd0d778ea3"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "e0780947f4e4f76a71bca7ee7ed9395a76c8f91b2504b2439a1ab6cc394f4f5b"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "025596b193549a2d03f07cb08cd34b1ccdf0f38f1b499320ecd5244c356dbe20"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "ce71eaae3534ceb33294335524e3ab8f13a0a919b8ab76f214fa9b9bd3e427ae"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "1a21f55d2bb35bfed37127df468bb7023559e9084f0255e41a97a79837a7b6ff"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "854f8b6e3d1e20816c1763a77831fea5160ced205b42e3e109dd66ccbb183e89"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "f2e21ba951d6c438d660a6fe63fcdb5a39d8dec904619cf449c6c06d90804d36"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "b4572655e03f1f5c008fc5d3da4d63f9081f4e7c0b5da40dea44cbbacd2bd11a"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "7f8a8e5218dde70b8f83ee919c8fa083e8e3f39382404014dfec2de1aacb8ff5"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "b86b0c109eb7acd352e5a2cbf1b189b0ae3c8dfdea0b0e45355d8c12f4daf4e7"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "05960af763ae8fc88c3e0171377cbe1719c1293849a66aaf1d8078ecabb3f9fb"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "70c4f74306a341052005e0764e2e29052fe6a58d3438d22d2f7936593da49ca4"},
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
