// Whole year files from moongen: every block of a common and a leap year
// at a fixed offset from UTC carries its own date and the same byte
// length, and the bytes do not depend on the number of threads.
#include "lines.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <sstream>

using namespace test_support;

namespace {

// St. John's, Newfoundland, at UTC-03:30: an offset of hours and minutes
// whose local midnight is 03:30 UTC, at an hourly step to keep the files
// small.
const std::vector<std::string> observer_args = {"--lat", "47.5615", "--lon", "-52.7126", "--utc-offset", "-03:30",
                                                "--step", "3600"};
constexpr long offset_s = -(3 * 3600 + 30 * 60);

// The year file that moongen writes with observer_args, `threads` ("" for
// the default) and the year; each is made once for the whole suite.
const std::string& year_file(int year, const std::string& threads)
{
    static std::map<std::pair<int, std::string>, std::string> made;
    const auto key = std::make_pair(year, threads);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    temp_dir dir;
    std::vector<std::string> args = observer_args;
    if (!threads.empty())
        args.insert(args.end(), {"--threads", threads});
    args.push_back(std::to_string(year));
    const run_result r = run(MOONGEN_BIN, args, dir.path, "");
    EXPECT_EQ(r.status, 0) << r.err;
    return made[key] = slurp(dir.path / ("Moon/moon" + std::to_string(year) + ".dat"));
}

// Seconds from 1970 to 00:00 UTC of the calendar date `days` after
// year-12-31 of the year before (a day of 86400 s), and its yyyymmdd.
std::time_t date_after_new_years_eve(int year, int days, long& ymd)
{
    std::tm t{};
    t.tm_year = year - 1 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31 + days;  // timegm normalises the day into later months
    const std::time_t at = timegm(&t);
    std::tm d{};
    gmtime_r(&at, &d);
    ymd = (d.tm_year + 1900) * 10000L + (d.tm_mon + 1) * 100 + d.tm_mday;
    return at;
}

struct year_case {
    int year;
    int blocks;
};

void PrintTo(const year_case& c, std::ostream* os) { *os << c.year; }

class every_block : public testing::TestWithParam<year_case> {};

TEST_P(every_block, has_its_own_date_stamp_and_the_same_length)
{
    const auto [year, blocks] = GetParam();
    const std::string& text = year_file(year, "");
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 1u + 24u * std::size_t(blocks));
    EXPECT_NE(lines[0].find("; time UTC-03:30;"), std::string::npos) << lines[0];

    // Where each block starts, in bytes: a block is the run of records that
    // share a date stamp.
    std::vector<std::size_t> starts;
    std::size_t at = lines[0].size() + 1;
    for (std::size_t i = 1; i < lines.size(); at += lines[i].size() + 1, ++i)
        if (i == 1 || lines[i].substr(0, 8) != lines[i - 1].substr(0, 8))
            starts.push_back(at);
    ASSERT_EQ(starts.size(), std::size_t(blocks));
    starts.push_back(text.size());
    const std::size_t block_bytes = 24 * (lines[1].size() + 1);
    for (std::size_t n = 0; n < std::size_t(blocks); ++n)
        ASSERT_EQ(starts[n + 1] - starts[n], block_bytes) << "block " << n;

    for (int n = 0; n < blocks; ++n) {
        long ymd;
        const std::time_t midnight = date_after_new_years_eve(year, n, ymd);
        for (int hour = 0; hour < 24; ++hour) {
            const std::string& line = lines[1 + std::size_t(n) * 24 + std::size_t(hour)];
            SCOPED_TRACE(line);
            std::istringstream fields(line);
            long stamp = 0, hms = -1;
            double T = 0;
            fields >> stamp >> hms >> T;
            ASSERT_EQ(stamp, ymd);
            ASSERT_EQ(hms, hour * 10000L);
            // The sample's JD(UTC): the local time less the offset.
            const double jd = 2440587.5 + double(midnight + hour * 3600 - offset_s) / 86400;
            ASSERT_NEAR(T, jd, 0.6e-6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(moongen, every_block, testing::Values(year_case{2024, 367}, year_case{2026, 366}),
                         [](const testing::TestParamInfo<year_case>& p) { return std::to_string(p.param.year); });

TEST(generated_files, same_bytes_whatever_the_thread_count)
{
    for (const int year : {2024, 2026}) {
        const std::string& one = year_file(year, "1");
        ASSERT_GT(one.size(), 24u * 85 * 366);
        EXPECT_TRUE(year_file(year, "3") == one) << year << ": --threads 3 differs from --threads 1";
        EXPECT_TRUE(year_file(year, "") == one) << year << ": the default thread count differs from --threads 1";
    }
}

// Below an hour's step the spans take the Moon from the nodes that the
// threads compute ahead, each a share of them: the same bytes again.
TEST(generated_files, same_bytes_whatever_the_thread_count_at_600_s)
{
    std::string files[3];
    const char* const threads[3] = {"1", "3", nullptr};
    for (int i = 0; i < 3; ++i) {
        temp_dir dir;
        std::vector<std::string> args = observer_args;
        args.back() = "600";  // the step
        if (threads[i])
            args.insert(args.end(), {"--threads", threads[i]});
        args.push_back("2026");
        const run_result r = run(MOONGEN_BIN, args, dir.path, "");
        ASSERT_EQ(r.status, 0) << r.err;
        files[i] = slurp(dir.path / "Moon/moon2026.dat");
    }
    ASSERT_GT(files[0].size(), 144u * 85 * 366);
    EXPECT_TRUE(files[1] == files[0]) << "--threads 3 differs from --threads 1";
    EXPECT_TRUE(files[2] == files[0]) << "the default thread count differs from --threads 1";
}

}  // namespace
