// Today by default: moontable without a date shows this month and moonplot
// today's picture (with --night the night that holds now), in the zone
// the year file is shown in, with "now" fixed by MOONRISE_NOW.
#include "run_tool.hpp"
#include "today.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// Sets MOONRISE_NOW for the life of the object (the programs run as
// children inherit it), then puts back what was there.
struct fixed_clock {
    std::string kept;
    bool had;
    explicit fixed_clock(const char* now)
    {
        const char* old = std::getenv(almanac::clock_variable);
        had = old != nullptr;
        kept = had ? old : "";
        setenv(almanac::clock_variable, now, 1);
    }
    ~fixed_clock()
    {
        if (had)
            setenv(almanac::clock_variable, kept.c_str(), 1);
        else
            unsetenv(almanac::clock_variable);
    }
    fixed_clock(const fixed_clock&) = delete;
    fixed_clock& operator=(const fixed_clock&) = delete;
};

TEST(clock, reads_an_instant_of_utc_and_nothing_else)
{
    std::int64_t t = 0;
    ASSERT_TRUE(almanac::read_utc_instant("1970-01-01T00:00:00Z", t));
    EXPECT_EQ(t, 0);
    ASSERT_TRUE(almanac::read_utc_instant("2027-01-22T18:30:05Z", t));
    EXPECT_EQ(t, 1800642605);  // date -u -d 2027-01-22T18:30:05Z +%s
    ASSERT_TRUE(almanac::read_utc_instant("2028-02-29T23:59:59Z", t));
    EXPECT_EQ(t, 1835481599);
    for (const char* bad : {"", "2027-01-22", "2027-01-22T18:30:05", "2027-01-22T18:30:05+01:00",
                            "2027-01-22 18:30:05Z",
                            "2027-02-29T00:00:00Z", "2027-13-01T00:00:00Z", "2027-01-00T00:00:00Z",
                            "2027-01-22T24:00:00Z", "2027-01-22T18:60:00Z", "2027-01-22T18:30:60Z",
                            "2027-01-22T18:30:05Zx", "+027-01-22T18:30:05Z", "1800642605"}) {
        EXPECT_FALSE(almanac::read_utc_instant(bad, t)) << bad;
    }
}

class no_date : public testing::Test {
protected:
    // Sydney at its standard time, +10:00, with its zone recorded: in
    // January the clocks there read +11:00, so the civil date and the
    // file's date differ for an hour each night.
    static void SetUpTestSuite()
    {
        dir = new temp_dir;
        for (const char* year : {"2026", "2027"})
            ASSERT_EQ(run(MOONGEN_BIN,
                          {"--lat", "-33.8688", "--lon", "151.2093", "--height", "58", "--tz", "Australia/Sydney",
                           "--step", "3600", year},
                          dir->path, "")
                          .status,
                      0);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static run_result in_sydney(const std::string& program, const std::vector<std::string>& args)
    {
        return run(program, args, dir->path, "");
    }
    static temp_dir* dir;
};
temp_dir* no_date::dir = nullptr;

TEST_F(no_date, moontable_shows_the_month_of_the_zones_date)
{
    const struct {
        const char* now;
        std::vector<std::string> same_as;
    } rows[] = {
        {"2027-01-22T06:00:00Z", {"2027", "1"}},
        // 23:30 at the file's +10:00 is 00:30 of New Year's Day on Sydney's
        // clocks, summer time: the new year's first month.
        {"2026-12-31T13:30:00Z", {"2027", "1"}},
        {"2026-12-31T12:30:00Z", {"2026", "12"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.now);
        const run_result expected = in_sydney(MOONTABLE_BIN, row.same_as);
        ASSERT_EQ(expected.status, 0) << expected.err;
        fixed_clock clock(row.now);
        const run_result r = in_sydney(MOONTABLE_BIN, {});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err, expected.err);
        // The options still apply, --tz deciding the date too.
        EXPECT_EQ(in_sydney(MOONTABLE_BIN, {"--events"}).out,
                  in_sydney(MOONTABLE_BIN, {"--events", row.same_as[0], row.same_as[1]}).out);
    }
    fixed_clock clock("2026-12-31T13:30:00Z");
    EXPECT_EQ(in_sydney(MOONTABLE_BIN, {"--tz", "Asia/Tokyo"}).out,
              in_sydney(MOONTABLE_BIN, {"--tz", "Asia/Tokyo", "2026", "12"}).out);
}

TEST_F(no_date, moonplot_draws_today_or_the_night_that_holds_now)
{
    const struct {
        const char* now;
        std::vector<std::string> args, same_as;
    } rows[] = {
        {"2027-01-22T06:00:00Z", {}, {"2027", "1", "22"}},
        {"2026-12-31T13:30:00Z", {}, {"2027", "1", "1"}},
        // 12:30 on Sydney's clocks (11:30 at the file's offset): tonight.
        {"2027-01-22T01:30:00Z", {"--night"}, {"--night", "2027", "1", "22"}},
        // 11:30 there: the night that began the day before holds now.
        {"2027-01-22T00:30:00Z", {"--night"}, {"--night", "2027", "1", "21"}},
        {"2027-01-01T00:30:00Z", {"--night"}, {"--night", "2026", "12", "31"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.now) + bracketed(row.args));
        const run_result expected = in_sydney(MOONPLOT_BIN, row.same_as);
        ASSERT_EQ(expected.status, 0) << expected.err;
        fixed_clock clock(row.now);
        const run_result r = in_sydney(MOONPLOT_BIN, row.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err, expected.err);
    }
}

TEST_F(no_date, a_clock_that_is_not_an_instant_and_a_missing_year)
{
    for (const std::string& program : {std::string(MOONTABLE_BIN), std::string(MOONPLOT_BIN)}) {
        const std::string name = program.substr(program.rfind('/') + 1);
        {
            fixed_clock clock("tomorrow");
            const run_result r = in_sydney(program, {});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, name + ": MOONRISE_NOW tomorrow: not an instant of UTC as 2027-01-22T18:30:00Z\n");
        }
        // No file for today: the usual line, for this year.
        fixed_clock clock("2031-06-01T00:00:00Z");
        const run_result r = in_sydney(program, {});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, name + ": Moon/moon2031.dat: cannot open: No such file or directory (write it with moongen "
                                "2031 in this directory, or see moongen(1))\n");
    }
}

}  // namespace
