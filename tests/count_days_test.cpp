// countDays: anchor dates, the Gregorian century rule, and every day of
// 1600-2400 against the C library's calendar.
#include "calendar.hpp"
#include "stamps.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

using year_file::countDays;

namespace {

// ordinal is 64 bits wide because the largest_day row expects 2147483647 + 334, which no longer
// fits in 32 bits.
struct date_case {
    const char* name;
    std::int32_t year, month, day;
    std::int64_t ordinal;
};

// GoogleTest finds this by argument type, so a failure shows the row's name instead of the
// struct's raw bytes.
void PrintTo(const date_case& c, std::ostream* os) { *os << c.name; }

class count_days : public testing::TestWithParam<date_case> {};

TEST_P(count_days, ordinal)
{
    const date_case& c = GetParam();
    EXPECT_EQ(countDays(c.year, c.month, c.day), c.ordinal);
}

// The ordinal is the days before the month plus day, with day not checked against the month's
// length: 30 February 2026 gives 31 + 30 = 61, and day -5 of January stays -5.
const date_case date_cases[] = {
    {"jan_1", 2026, 1, 1, 1},
    {"feb_15", 2026, 2, 15, 46},
    {"feb_15_leap", 2024, 2, 15, 46},
    {"mar_1", 2026, 3, 1, 60},
    {"mar_1_leap", 2024, 3, 1, 61},
    {"apr_30", 2026, 4, 30, 120},
    {"apr_30_leap", 2024, 4, 30, 121},
    {"jun_30", 2026, 6, 30, 181},
    {"jun_30_leap", 2024, 6, 30, 182},
    {"jul_15", 2026, 7, 15, 196},
    {"jul_15_leap", 2024, 7, 15, 197},
    {"dec_31", 2026, 12, 31, 365},
    {"dec_31_leap", 2024, 12, 31, 366},
    {"mar_0_is_last_of_feb", 2026, 3, 0, 59},
    {"mar_0_is_last_of_feb_leap", 2024, 3, 0, 60},
    {"jan_0_is_block_0", 2026, 1, 0, 0},
    {"feb_30_runs_on", 2026, 2, 30, 61},
    {"century_1900_common", 1900, 3, 1, 60},
    {"century_2100_common", 2100, 3, 1, 60},
    {"century_2000_leap", 2000, 3, 1, 61},
    {"year_0_leap", 0, 3, 1, 61},
    {"negative_day", 2026, 1, -5, -5},
    {"largest_day", 2026, 12, 2147483647, 2147483647LL + 334},
    {"smallest_day", 2026, 1, -2147483647 - 1, -2147483648LL},
};

INSTANTIATE_TEST_SUITE_P(count_days, count_days, testing::ValuesIn(date_cases),
                         test_support::row_name());

TEST(count_days, every_day_1600_to_2400_matches_gmtime)
{
    // The zeroed tm_mon already means January, and tm_year counts from 1900. timegm reads the
    // fields as UTC, so the local time zone cannot shift the dates.
    std::tm start{};
    start.tm_year = 1600 - 1900;
    start.tm_mday = 1;
    const std::time_t first = timegm(&start);
    int checked = 0;
    // POSIX time has no leap seconds, so adding 86400 lands on the next midnight. The loop ends at
    // the break, on 1 January 2401.
    for (std::time_t t = first;; t += 86400) {
        std::tm d{};
        gmtime_r(&t, &d);
        const int year = d.tm_year + 1900;
        if (year > 2400)
            break;
        // tm_mon and tm_yday count from 0, hence the + 1 on both. ASSERT stops at the first wrong
        // date instead of reporting thousands.
        ASSERT_EQ(countDays(year, d.tm_mon + 1, d.tm_mday), d.tm_yday + 1)
            << year << '-' << d.tm_mon + 1 << '-' << d.tm_mday;
        ++checked;
    }
    // 201 multiples of 4 less the six common centuries gives 195. The count proves that the loop
    // covered the whole range.
    EXPECT_EQ(checked, 801 * 365 + 195);  // 195 leap years in 1600-2400
}

// The month lengths and year lengths that the other programs count by agree
// with countDays: each month ends where the next begins, each year where
// the next year's day 0 is.
TEST(calendar, month_and_year_lengths_agree_with_countDays)
{
    for (std::int32_t year : {1900, 2000, 2024, 2026, 2100, 0, 9999}) {
        for (std::int32_t m = 1; m < 12; ++m)
            EXPECT_EQ(countDays(year, m, calendar::days_in_month(year, m)), countDays(year, m + 1, 0)) << year << '-' << m;
        EXPECT_EQ(countDays(year, 12, 31), calendar::days_in_year(year)) << year;
        EXPECT_EQ(calendar::days_in_year(year) == 366, calendar::is_leap_year(year)) << year;
    }
}

TEST(calendar, dates_as_text)
{
    EXPECT_EQ(calendar::iso_date_text({2026, 12, 22}), "2026-12-22");
    EXPECT_EQ(calendar::iso_date_text({800, 1, 5}), "0800-01-05");
    EXPECT_EQ(calendar::long_date_text({2026, 12, 22}), "22 December 2026");
    EXPECT_EQ(calendar::long_date_text({2026, 1, 1}), "1 January 2026");
}

// Every packed stamp near the day's, and the ends of the range: the
// seconds of each hh:mm:ss of the day, counted by the clock, and -1 for any
// other number (a minute or second of 60 to 99, an hour past 23, a
// negative stamp, one whose unsigned value wraps).
TEST(stamps, second_of_day_of_every_stamp)
{
    std::vector<std::int32_t> expected(300000, -1);
    for (std::int32_t s = 0; s < 86400; ++s)
        expected[std::size_t(s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60)] = s;
    for (std::int32_t hms = 0; hms < 300000; ++hms)
        ASSERT_EQ(year_file::second_of_day(hms), expected[std::size_t(hms)]) << hms;
    for (std::int32_t hms : {-1, -100, -235959, -(1 << 30), std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), 1000000, 2359590})
        EXPECT_EQ(year_file::second_of_day(hms), -1) << hms;
}

}  // namespace
