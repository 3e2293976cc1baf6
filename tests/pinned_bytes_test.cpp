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
    // The context is owned here so that each return below frees it, the failing one included.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The buffer has room for the longest digest OpenSSL makes. EVP_DigestFinal_ex sets len to the
    // bytes really written, 32 for SHA-256, which become the 64 digits.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    // The order matters: || stops at the first failure, so a null context is never used and no
    // step runs after one that failed. The text returned then can equal no pinned digest, so a
    // failure in OpenSSL shows as a failed test and cannot pass unseen.
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) ||
        !EVP_DigestUpdate(ctx.get(), text.data(), text.size()) || !EVP_DigestFinal_ex(ctx.get(), md, &len))
        return "digest failed";
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // The high half of each byte goes first, as in the usual printed form: 0x3e gives "3e". As md
    // holds unsigned bytes, both indexes stay within 0 to 15.
    for (unsigned i = 0; i < len; ++i)
        out += {hex[md[i] >> 4], hex[md[i] & 15]};
    return out;
}

// One run of the program and the digest of the file it must write. The offset is kept as text
// because it is handed to the command line as it stands, unlike the seconds in date_case.
struct file_case {
    const char* name;
    int year;
    const char* offset;  // --utc-offset
    int step_s;
    const char* sha256;
};

// googletest finds this overload by the type of its argument, so it must stay in the same
// namespace as file_case. Without it a failing row would be shown as the raw bytes of the struct,
// pointers included.
void PrintTo(const file_case& c, std::ostream* os) { *os << c.name; }

const file_case file_cases[] = {
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "f492088080b76b03541466c53de1be454519aa18f9db8f7693db8380002c0303"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "8f1cb5ac67fbcfb56bb4c5c1060270c8d1ad2038502af993e26b11e9cf594ac6"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "4eea76471e1e5c3be44f5ad02e6f5881fc12129ce732e6973f80b75bc6703fbb"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "bf8878118c0c0bbe806ff416dbb4dec03885b7f2099a521f09e4ab12940153ce"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "01affc002d650ffd3abf979c4f8267180c013f599e32733991b7b934f0803f2d"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "d555204bde705031b4b3a8fd9b624d560cb08ab6b6fd307d88b1e44d3f4b6b92"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "e09bb6bc22a537b9f308b8ce24a1142ec997cf25367b37680ab275b421f674c7"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "024f8e4337300776da6398984f697387806c36509f62b452ad5a2ceb2763dce6"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "6ccdc8e732ec374cbd844191abb80d204d2c184421731145a0f699299fef0ed7"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "c41973042cdc2061a4bfa08d5d7e1467805a03bf8a35695e2be00ea05493f635"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "ea4fbef44e514c0c0a9956c5a33d45367d1ea5aba25a823adc3ac241718c1560"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "c97f62b5c6734d1a94707fc639fc42db7905c0908ed057044dab3f324c65fd5f"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "c0f01934dc93a588f4568a2e09fcbdf95b5b9f5cc1f4fa14a097f2444318cd46"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "8764b203b8613096eebe81cd0289e28f0736b0b84b44675ca3177691d3a7055f"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "42d1b4e84746b508ba23ddca91de6514be057fb88be063a24e842af2d9e9db5d"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "bf1da18e8e21d885674db86e82254e27711d51155a17e6f8e994fd1a42558b34"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "4fb018a988002e17ccc86fab4a8c454e55b8e51a21a8efb8cb01a1142f7791ea"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "8ab9ff15a8b1a9e043ef6db6fa654af657a52ebad841abbf93ac01422a3540f2"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "2ea96f61fe1382b3ad77ea85dee143b64bd993c0a7676382c4a11a940a66d205"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "77f5f1f0c4f39c8469ce43fb2e3e4f991ed48e9170b42eada0d3c4adb1a55b42"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "931043578ae010787385f7cb942fecfb646651c60af9c3415f5f538326a8f4d7"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "fc541dcdd3e23278f327d285603f5630098407eb1e3f5abffcaad2adb5844d7c"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "ebe13f51d3650fc17bf06b8e246282732cd3a5fe03b43db04fd08e024c403fb9"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "b10b2f4213f812195065eb978987ff365d53a9c7b5b1a19a777228c32dcc5f40"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "80e1def0e5135c5ddb3e7608266e96d2cdd47b98c1dfdd7aa8fb3c3371f5e00c"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "c0658dfb5f415f75aee0e6d7b1a53f781c6c1cce2d9e2b0fa41ecfd9e2e8b920"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "16fbd6693448b07c9910c9f5a6b938260f02ac0f75caeb80aaa821277cab9fb3"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "1615e48a79315414caec957983e61ba1796f6c05d13a15dcfea403309c6e8509"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "4f19ae5d8668b2997dca9b18b6d13933472bd7fe34c94375bf4b61d5e68342dd"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "b4fa3f53381a1ca4fb90024e97c1e6595012527cbd603d294e7c51be06b1a6b9"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "e1c26eb4ee73d00c454b49c9274c8f91c2a9ef51779350d01e3edd374aee831f"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "3d3ac31d09da01cf7d5e4b2be7c68ebc28b595de34633dadcd75b6b27706d0d4"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "d96c82038afd77dcb7f359cb2cb2bf8d03e2ac25075666e9a1ab70836b6bb80b"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "984180495b9e7e642cbf082a3450b222011cdda5ceb2f1d066f48d276e0f8844"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "0e1778800457c0865a0f63228d6a09a0a22deb07972e889137392e946a8a1bb9"},
    {"y2100_plus_14_00_step86400", 2100, "+14:00", 86400, "5014833d5a7d2d2c124654c079c27460be5b5ce7fb3efa30ab4ca9d6d0f525f6"},
};

// The fixture holds no state and only carries the row, so each row passes or fails by itself and a
// break can be traced to its year, offset and step.
class pinned_file : public testing::TestWithParam<file_case> {};

// The 600 s files are written by the calling thread alone (--threads 1),
// the others with the default thread count: both paths must give the
// pinned bytes.
TEST_P(pinned_file, has_the_pinned_digest)
{
    const file_case& c = GetParam();
    // The name of the written file holds only the year, so the nine rows of one year would all
    // write the same name in a shared directory.
    temp_dir dir;
    // No observer is given, which leaves the program to its default. For y2016_plus_05_45_step600
    // the whole list is --step 600 --utc-offset +05:45 --threads 1 2016, with the year added last,
    // after the options.
    std::vector<std::string> args = {"--step", std::to_string(c.step_s), "--utc-offset", c.offset};
    if (c.step_s == 600)
        args.insert(args.end(), {"--threads", "1"});
    args.push_back(std::to_string(c.year));
    const run_result r = run(MOONGEN_BIN, args, dir.path, "");
    // Stopping here shows the program's own error text instead of a digest mismatch that would say
    // nothing of the cause.
    ASSERT_EQ(r.status, 0) << r.err;
    // The digest covers the whole file, so a record lost, added or moved changes it as surely as a
    // wrong digit. A mismatch tells which row broke but not where in the file; for that, two files
    // must be compared.
    EXPECT_EQ(sha256_hex(slurp(dir.path / ("Moon/moon" + std::to_string(c.year) + ".dat"))), c.sha256);
}

INSTANTIATE_TEST_SUITE_P(years_steps_offsets, pinned_file, testing::ValuesIn(file_cases),
                         test_support::row_name());

// One local date at one offset, with the digest of its records. The offset is in seconds because
// it goes straight into the request: -43200 is -12:00, 20700 is 5 * 3600 + 45 * 60, or +05:45, and
// 50400 is +14:00.
struct date_case {
    const char* name;
    int offset_s;
    int year, month, day;
    const char* sha256;
};

// An overload of its own is needed, as the one for file_case does not apply to this type.
void PrintTo(const date_case& c, std::ostream* os) { *os << c.name; }

// Each offset's dates around the edges: 31 December 1959 (TAI-UTC taken
// as 0) and 1 January 1960, 31 December 1960 (at -12:00 it reaches the
// change of rate at 1961-01-01 UTC), 29 February 2016, the UTC days either
// side of the leap second 2016-12-31 23:59:60 (at -12:00 in local 31
// December, at +14:00 in local 1 January 2017), a June date of 2026, and
// 28 February to 1 March and 31 December 2100.
const date_case date_cases[] = {
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "b86d3d1f2c67bbe3aba2c8af9872bbaa75df57394933c409389349a362ba66e9"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "697963827492fb4ef9897c116706e3fa2654d03354fde2ecc8deead6a5726778"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "c9210f46a6e1ed1484ca21b94a30d8369608fed76bf4493cbde7e3c490803506"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "6914e72e2a16130b12e83c92e6434f059339dccac5025787a5ae997d00355a94"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "c77b16e6c9dcd0163e42659f5efec89226a1a84ad8e9004348914f72ff46b84e"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "4830f40193657fd28dab0989afa51ebfb42406c1d1b1c650ed06b8b41630a86d"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "09527fecc491ec94d49f8076422809d018f50dddc7a040d0f5b5983ae130aef2"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "4befad390cd8e126b1ab12d4abe78a20c812ed13fc4d8c30c8dfd11de6beb83b"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "f0975b60894a35fd71215c02bac654afd163d3ffd544736359e3a39a9f313b21"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "7cdfc8a3b2128bf26cb907024a84f80f3946361bb7f89320a56374e69829bed2"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "97f788dec096260ed3dcb4027e31ebf3d631fe14bd9435ff0f9a93320228daf5"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "d97ce586bfb87a64cf41f9a50a24abaa7a3f1a20d216c983de52955dab98a28a"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "af3334f9dd7dab2572d5581cabe51cb500b1ccac751424ae5cec3987b2507c80"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "5dd45dfa3571b77826df2ff3f93e3e87a138302334ae9d2660be9a78ee309ad0"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "dd652afac635154e17c72f9168544893ce72e044f66d982dc4787d02465716e0"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "4e359f7664d8a7bad05ab9812a08556a1cd40b6a9343c6ffb844ecbc2618ad2e"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "0e89223c2f1db8d60a6a8064e1f9384977a11bb5a64532ffd70c50a8a05ac315"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "495556d827e8c8ed4ee23ff45693c7871923b014a711ecf9b84b18ccca016835"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "30d7a65eeadd7511fe8d043682aae2f574570464344ef22e3bb438b6dbdd8fb6"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "aa8086a51ff85df510b86cd9658610d07c31efeeb18049212c3e81845e65ce8b"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "1ee2e2650476312767262a4a82a6174b1b184f96e1beacfcbc93e89fdf646313"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "242dfd9862242d0b30a5626128f69aa357a47625b4db8136c039d46fd6d30055"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "c273f7d29c21bfdc6da658c2da0791e96f3038815b7408781334f034d1e86e51"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "ba7b50f523b8bf9901ea21ba3721859b6cc2a465b4f7dd342e2ae980aeed3b89"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "1af4f30093fe6e024d818f7e01823b87cbe9dee76af27b68f826c75a84ff0cc3"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "4bfdaa2fc220295c472fc760a770843687c5be0bfdefcfbe8e2184580f7ab4e9"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "8b23df8f2d95cb9e7bcff34e14ab3009b6ac651df3bc998512cf052bf7850e11"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "5bf10f33cd29738ba5de06346d3d7c7ff54aab010d6ec593786f26164aeb2f38"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "51087394356f3c0a02c34f5a4cdfa7024f46826102b1a04be585985ec841d06a"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "6901de8451dfffbcb15618a70f9def2123ea7f2f89043ad40a2b177d43dc89a1"},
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

// Ten dates at each of three offsets make 30 tests. Each is registered under its own name, so one
// edge can be run alone with a googletest filter.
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
