// The bytes moongen writes, pinned by SHA-256 digest: files written for
// a table of years (1960 with its drifting TAI-UTC and its block 0 before
// UTC began, 2016 with the leap second at its end, 2026, 2100 with no 29
// February), offsets of whole hours either way and of 45 minutes, and
// steps of a minute, ten minutes and a day, by the default observer; and,
// at a 1 s step, whose whole years are 31.6 million records, the dates
// around those same edges through the year writer's own date path. The
// digests are of files from moongen 1.0.0 as it stood before the fast
// time and number paths (commit ef4c989), so any change of a byte in any
// record shows here as the row that broke.
#include "date_records.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"
#include "year_writer.hpp"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <memory>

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
    {"y1960_minus_12_00_step60", 1960, "-12:00", 60, "05c29c17a4be9929c4a7aed62c59332d55797e06e9a0a121a110fc51208f0e3d"},
    {"y1960_minus_12_00_step600", 1960, "-12:00", 600, "465e7413435f1cc1f1f8e1549f7f2eca99f88ba93b73e56540d62dd5e14598ac"},
    {"y1960_minus_12_00_step86400", 1960, "-12:00", 86400, "83d35dde13b8622b022cbee5a8eab8ab8505caf899f22e9d841d9a0d110a072a"},
    {"y1960_plus_05_45_step60", 1960, "+05:45", 60, "f99158792f12a2f1971c84558a4f6a2cadbef9e50d6a3ec2bf6848a0fbe1358b"},
    {"y1960_plus_05_45_step600", 1960, "+05:45", 600, "2b9b5231b1ca7872335a53ad14b862d64d923b10e1bc7b4677c9cc4048d7ef14"},
    {"y1960_plus_05_45_step86400", 1960, "+05:45", 86400, "41d3db7147beb4e5a9f36238c4144d479d1b9427b45f6bcae259e2887aaa531f"},
    {"y1960_plus_14_00_step60", 1960, "+14:00", 60, "ff31b162c47d7fd6a1dd99d6588745fd0e5e24f2490f13c543bc578bce63cf3e"},
    {"y1960_plus_14_00_step600", 1960, "+14:00", 600, "815df743c096337e25a6f1537fe97ddc3e0133ec59cc1a4e95bf85dc8298ce84"},
    {"y1960_plus_14_00_step86400", 1960, "+14:00", 86400, "688118adbb598be7270303ab49139d2451d9c2c9437c2929415ba6c4c6c0bc40"},
    {"y2016_minus_12_00_step60", 2016, "-12:00", 60, "4a824f951ef1a50bfb4a5efb6f0e737560444267a4ac31574d82fbe8cd07a13e"},
    {"y2016_minus_12_00_step600", 2016, "-12:00", 600, "48288a79c587cf8df3ba013c55252274c9b52b19bdb39edbaf3366692d4910b1"},
    {"y2016_minus_12_00_step86400", 2016, "-12:00", 86400, "434ed77b57dedbb7311f042ed05245d1ce243011d1bc29ffffd0f929a3735124"},
    {"y2016_plus_05_45_step60", 2016, "+05:45", 60, "6c61557e4c2259436d8bc8200e5faa71373cbc9f5501679a97d2ce0c6d2e6162"},
    {"y2016_plus_05_45_step600", 2016, "+05:45", 600, "03306def8644634caa74df3d1a289ecb0d290e6566bbf028088222812e85242b"},
    {"y2016_plus_05_45_step86400", 2016, "+05:45", 86400, "2297227e6a1a40a60ab8798d9bd1d19a19505395864c76b6541953e0af54c3a5"},
    {"y2016_plus_14_00_step60", 2016, "+14:00", 60, "fc6d602ac6b44b70ac2be24cf7e300d15fedc9389ef80d8613f8e19009549ecc"},
    {"y2016_plus_14_00_step600", 2016, "+14:00", 600, "bf6f33a77b6f741606c3eab40d4149344122209511393d84aed38fb33dcc1da8"},
    {"y2016_plus_14_00_step86400", 2016, "+14:00", 86400, "b8d62f010e04ec52608b3db0c3f0eacfbe36fd18c23019ff9b9f6018997fc342"},
    {"y2026_minus_12_00_step60", 2026, "-12:00", 60, "0da76513157d354f52b9d5718972562d8c6bb66de8dc473e420e8282456fbb04"},
    {"y2026_minus_12_00_step600", 2026, "-12:00", 600, "4d8bd68ff9435ef790147362d021a794f1ef9fbeccf1dd9ba26bdfebbd0d7f69"},
    {"y2026_minus_12_00_step86400", 2026, "-12:00", 86400, "e26f24a93c715133fd36a3f018e295991c71222a7754dce50f77724273552332"},
    {"y2026_plus_05_45_step60", 2026, "+05:45", 60, "fcd7d4de81322f3b120bd2140a28abe8b6c172319e94ce08b3fdb20ef302cfb7"},
    {"y2026_plus_05_45_step600", 2026, "+05:45", 600, "45a402d34365155beae34b15e6f853aa208d10a182a16231d06fc716c3031098"},
    {"y2026_plus_05_45_step86400", 2026, "+05:45", 86400, "d62f27675adbd84facbf7e731d5dbcdd85d7cebae6fda39e482246f993c8cfbb"},
    {"y2026_plus_14_00_step60", 2026, "+14:00", 60, "0ddff3171daaf7ac707cfab402a38760c056ef6cbc5e7eb0a282065e6cab3e97"},
    {"y2026_plus_14_00_step600", 2026, "+14:00", 600, "81405c5014d5b8c88ab7e9c65b694bf2cede14f0824c4dd3396f8958ac027d77"},
    {"y2026_plus_14_00_step86400", 2026, "+14:00", 86400, "a7fd64a3fc83d1c579db769b1fe6f8f97b360edc9e728fcc07cf082a7a7be548"},
    {"y2100_minus_12_00_step60", 2100, "-12:00", 60, "79059004b3b6923a1506911413e0e7827aeea8e14cf35817f1b2605cdb9a373f"},
    {"y2100_minus_12_00_step600", 2100, "-12:00", 600, "24d2f127c8db77400625185e21f5c97c9ceb0adc0db6454e2c21408aacc2b216"},
    {"y2100_minus_12_00_step86400", 2100, "-12:00", 86400, "68335c148de54809d257c8411a6045b9b70e34f21fd224d29076d811efb1823f"},
    {"y2100_plus_05_45_step60", 2100, "+05:45", 60, "f2d1b63d89bebb6121ef4e99cad6fff8b26556bc386a37fa5f07387249295844"},
    {"y2100_plus_05_45_step600", 2100, "+05:45", 600, "2c72b9867a2fc17418739136575918a5aaf585338eb7a2cf2b0ad46d7f63299e"},
    {"y2100_plus_05_45_step86400", 2100, "+05:45", 86400, "3d8d7ca844a8cd4d8dcbca9aaf371b72337341c42b5d1274ed321f9178202689"},
    {"y2100_plus_14_00_step60", 2100, "+14:00", 60, "123e9ff9065bfd2947c93c1eccf022fa7a0c6fcfb56552f0cbd0eeb554081e5c"},
    {"y2100_plus_14_00_step600", 2100, "+14:00", 600, "2e1701230ea11f42078b56703fb52faa4e787c8d59fb1e6efd05f11f220888bd"},
    {"y2100_plus_14_00_step86400", 2100, "+14:00", 86400, "9ad643a7f2b02160aeb3b77a9fddc39cfb18d4d2dac0c7b039c90c5fe507810f"},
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
    {"d1959_12_31_minus_12_00", -43200, 1959, 12, 31, "255a291c606b5c43c63a0d55630d712151db866c487382b78c581a228146b1a1"},
    {"d1960_01_01_minus_12_00", -43200, 1960, 1, 1, "a1ec0876a3d5ba7081fc21adc5c7e69bd639816625273992cae3ee331d3ca1c1"},
    {"d1960_12_31_minus_12_00", -43200, 1960, 12, 31, "1a68a61d27ee0ce64370c80ab6688c5810eddb1e52d1d4df04269a49450242db"},
    {"d2016_02_29_minus_12_00", -43200, 2016, 2, 29, "e38ea344f12a249b36d1bb9cdefb69a83af7cc1c08be8416e9d8a98ec414ec3e"},
    {"d2016_12_31_minus_12_00", -43200, 2016, 12, 31, "3ee89664f0a9883ddd3e1c33238ae2165f4d2af4c3149f46b38cc1107c5c7bfa"},
    {"d2017_01_01_minus_12_00", -43200, 2017, 1, 1, "c462440270bad6c9dd543b7be9fe79ed93970462896a15087a0dc4ee4c68bb31"},
    {"d2026_06_21_minus_12_00", -43200, 2026, 6, 21, "609d4b20e32809ecb565a7ea4e67e704b85fd4eed30dbabb9157d4f304f78c09"},
    {"d2100_02_28_minus_12_00", -43200, 2100, 2, 28, "ed225db7a8fbe7c9e116a9d3a52ea75f1fd64817f3e30c315502cb48191589f0"},
    {"d2100_03_01_minus_12_00", -43200, 2100, 3, 1, "50184225eaac57d08815adc241f19575697fe7b3a0bea83de84f538725be71b2"},
    {"d2100_12_31_minus_12_00", -43200, 2100, 12, 31, "48721ea7f811b65728a40d3467a87fcbf1cf9aa69f2a1d84001655ab9406c327"},
    {"d1959_12_31_plus_05_45", 20700, 1959, 12, 31, "ee7a79c9531cbc1475afab164a2a85da04e23777e9f651faaec1ca319fa4788c"},
    {"d1960_01_01_plus_05_45", 20700, 1960, 1, 1, "56c6be1e75b8ac2656a3740ce57e27f1ff45bdfa46de755483765c3dec319e6a"},
    {"d1960_12_31_plus_05_45", 20700, 1960, 12, 31, "1f696151e41d4b650144be11cb72f75b6e68aaeee8eca5e211ee0ff8196da97c"},
    {"d2016_02_29_plus_05_45", 20700, 2016, 2, 29, "43dc146047acf273592d867c5c311a7bb37c07e5d950930775f41120f5e360aa"},
    {"d2016_12_31_plus_05_45", 20700, 2016, 12, 31, "ac6f96211a4f0ce5c058d11754cd40f5ee2810dd446b548def0a3d12af96a9b2"},
    {"d2017_01_01_plus_05_45", 20700, 2017, 1, 1, "462e159b22f9e28ebb67dd7d7577f3c01b6b92dc39172ab122b48e5fa4f6663f"},
    {"d2026_06_21_plus_05_45", 20700, 2026, 6, 21, "74c35662da075f284526443c97af96a7ab5a9302d5b72a432e3c8552aa8ae5a5"},
    {"d2100_02_28_plus_05_45", 20700, 2100, 2, 28, "469cadc72cab54b798bbb110c61c846e8c5bb12fa9320ad17199e298ad99dabf"},
    {"d2100_03_01_plus_05_45", 20700, 2100, 3, 1, "217c96cd2e9e3ab38d1d3a9924765b2d9e673d9801db09783bdc44c568959599"},
    {"d2100_12_31_plus_05_45", 20700, 2100, 12, 31, "e125452fe2678d4e5c9d81d077c2937f1cf5f060da12b9ae5e2750027aa11dfb"},
    {"d1959_12_31_plus_14_00", 50400, 1959, 12, 31, "57172c7ec9e6eca9330434db7a317506606cbfde3df7cb1809bba1086309682d"},
    {"d1960_01_01_plus_14_00", 50400, 1960, 1, 1, "b4381dd2e8b23266b8c3ba2297796daaef821e9e75131ee568852b927d74af70"},
    {"d1960_12_31_plus_14_00", 50400, 1960, 12, 31, "990acc63ad0fde72d83dac56ba814934018f9f11fb65a6d055d676338eb96739"},
    {"d2016_02_29_plus_14_00", 50400, 2016, 2, 29, "1aa822754e2f653744cafea366763f17dde5c899b2533cf5e5dedadf186208ea"},
    {"d2016_12_31_plus_14_00", 50400, 2016, 12, 31, "acbfd59accc12c3d7d810402c135c1a3bf0ec4b33c123aa48be503d332339fea"},
    {"d2017_01_01_plus_14_00", 50400, 2017, 1, 1, "1b704bfc34f365ff4ef103d042089a226a737b7818e44d2fe5b354ca80737f46"},
    {"d2026_06_21_plus_14_00", 50400, 2026, 6, 21, "dc651f128bce1ed1248cedbf60bdb9bafa51e45073e425d37fb6ab758cfea19d"},
    {"d2100_02_28_plus_14_00", 50400, 2100, 2, 28, "85c3ce2ac43f375bba9a04a6637e33b39231197bf7c98cf9a290a83a9d5a1b76"},
    {"d2100_03_01_plus_14_00", 50400, 2100, 3, 1, "8c7d8c9f156bf00e45d3ece53c200671bc2e9016720dab0c58db1b50d42db428"},
    {"d2100_12_31_plus_14_00", 50400, 2100, 12, 31, "23a8a7ef7f414e90606c6ebc4b11813bfc06b5a6472764bf3815c2c6e42db3d2"},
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

}  // namespace
