// Civil time over the system's tz database: offsets, dates and the spans
// of civil dates, summer time included.
#include "civil_time.hpp"
#include "zone.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns Unix seconds into civil times, civil dates into UTC spans and dates into day counts, and
// holds each result against a value written in a table. The first two tests get their named zones
// through this lookup, while a row without a name uses a fixed offset. A name that is not found is
// recorded as a failure with its error, and an offset of zero stands in so that the remaining rows
// still run. The tests share no state and can run in any order.
civil_time::zone zone_named(const char* name)
{
    const civil_time::zone_lookup z = civil_time::find_zone(name);
    EXPECT_TRUE(z.zone) << name << ": " << z.error;
    return z.zone ? civil_time::iana_zone(*z.zone) : civil_time::fixed_zone(0);
}

// An instant in a zone, as RFC 3339 shows it.
TEST(civil_time, instants_in_zones)
{
    struct row {
        const char* name;
        const char* zone;  // null: the fixed offset
        std::int32_t fixed_offset_s;
        std::int64_t unix_s;
        const char* text;
    };
    const std::vector<row> rows = {
        {"utc", "UTC", 0, 1797947287, "2026-12-22T13:48:07+00:00"},
        {"sydney_summer", "Australia/Sydney", 0, 1775318399, "2026-04-05T02:59:59+11:00"},
        {"sydney_winter", "Australia/Sydney", 0, 1775318400, "2026-04-05T02:00:00+10:00"},
        {"sydney_spring", "Australia/Sydney", 0, 1791043200, "2026-10-04T03:00:00+11:00"},
        {"new_york", "America/New_York", 0, 1783137600, "2026-07-04T00:00:00-04:00"},
        {"kathmandu", "Asia/Kathmandu", 0, 1767225600, "2026-01-01T05:45:00+05:45"},
        {"fixed_minus", nullptr, -(9 * 3600 + 30 * 60), 1767225600, "2025-12-31T14:30:00-09:30"},
        {"before_1970", nullptr, 0, -1, "1969-12-31T23:59:59+00:00"},
        // An offset with seconds is given to the second: cut to the minute
        // it would name an instant 30 s away.
        {"monrovia_1971", "Africa/Monrovia", 0, 36670180, "1971-03-01T09:25:10-00:44:30"},
        {"monrovia_1972", "Africa/Monrovia", 0, 73440000, "1972-04-30T00:00:00+00:00"},
        {"fixed_with_seconds", nullptr, 5 * 3600 + 53 * 60 + 28, 0, "1970-01-01T05:53:28+05:53:28"},
        // Past 2037, the last change the compiled zone files list: summer
        // time goes on by each file's closing rule (offsets from Python's
        // zoneinfo over the same files).
        {"london_summer_2040", "Europe/London", 0, 2224756800, "2040-07-01T13:00:00+01:00"},
        {"london_winter_2040", "Europe/London", 0, 2209032000, "2040-01-01T12:00:00+00:00"},
        {"sydney_summer_2040", "Australia/Sydney", 0, 2208988800, "2040-01-01T11:00:00+11:00"},
        {"sydney_winter_2040", "Australia/Sydney", 0, 2224713600, "2040-07-01T10:00:00+10:00"},
        {"new_york_summer_2099", "America/New_York", 0, 4086590400, "2099-07-01T08:00:00-04:00"},
        {"new_york_winter_2100", "America/New_York", 0, 4131345600, "2100-12-01T07:00:00-05:00"},
        {"lord_howe_half_hour_2050", "Australia/Lord_Howe", 0, 2524608000, "2050-01-01T11:00:00+11:00"},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const civil_time::zone z = t.zone ? zone_named(t.zone) : civil_time::fixed_zone(t.fixed_offset_s);
        EXPECT_EQ(civil_time::rfc3339(civil_time::to_civil(z, t.unix_s)), t.text);
    }
}

// Civil dates as UTC spans: 24 hours, 25 at the end of summer time, 23 at
// its start.
TEST(civil_time, civil_days_of_23_24_and_25_hours)
{
    struct row {
        const char* name;
        const char* zone;
        civil_time::civil_date d;
        std::int64_t start;
        // Elapsed hours from the start of the date to the start of the next.
        std::int64_t hours;
    };
    // Sydney's 5 April 2026 starts at 1775307600, still at +11:00. The change comes 10800 s later,
    // at 1775318400, when the clock shows 02:00 again, so the date lasts 25 * 3600 = 90000 s.
    const std::vector<row> rows = {
        {"sydney_end_of_summer", "Australia/Sydney", {2026, 4, 5}, 1775307600, 25},
        {"sydney_start_of_summer", "Australia/Sydney", {2026, 10, 4}, 1791036000, 23},
        {"sydney_ordinary", "Australia/Sydney", {2026, 6, 1}, 1780236000, 24},
        {"oslo_march", "Europe/Oslo", {2026, 3, 29}, 1774738800, 23},
        {"utc", "UTC", {2026, 12, 31}, 1798675200, 24},
        {"london_march_2045", "Europe/London", {2045, 3, 26}, 2374099200, 23},
        {"london_october_2045", "Europe/London", {2045, 10, 29}, 2392844400, 25},
        {"london_ordinary_2045", "Europe/London", {2045, 3, 25}, 2374012800, 24},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const civil_time::utc_span s = civil_time::civil_day(zone_named(t.zone), t.d);
        EXPECT_EQ(s.start, t.start);
        EXPECT_EQ(s.end - s.start, t.hours * 3600);
        // Converting back checks the span independently of the table: its start is local midnight,
        // and as the end is exclusive, the last second of the date is end - 1.
        const civil_time::civil_instant first = civil_time::to_civil(zone_named(t.zone), s.start);
        EXPECT_EQ(first.second_of_day, 0);
        EXPECT_EQ(first.date.day, t.d.day);
        EXPECT_EQ(civil_time::to_civil(zone_named(t.zone), s.end - 1).date.day, t.d.day);
    }
}

// Where the clocks go back, the times of the overlap are shown twice: at
// the offset before the change (the first pass), then at the one after;
// where they go forward, and at a fixed offset, every time is shown once.
TEST(civil_time, times_the_clocks_show_twice)
{
    using civil_time::clock_pass;
    struct row {
        const char* name;
        const char* zone;  // null: a fixed offset of +10:00
        std::int64_t unix_s;
        clock_pass pass;
    };
    const std::vector<row> rows = {
        {"sydney_before_the_overlap", "Australia/Sydney", 1775314799, clock_pass::once},      // 01:59:59+11:00
        {"sydney_first_02_00", "Australia/Sydney", 1775314800, clock_pass::first},            // 02:00:00+11:00
        {"sydney_first_02_59_59", "Australia/Sydney", 1775318399, clock_pass::first},         // 02:59:59+11:00
        {"sydney_second_02_00", "Australia/Sydney", 1775318400, clock_pass::second},          // 02:00:00+10:00
        {"sydney_second_02_59_59", "Australia/Sydney", 1775321999, clock_pass::second},       // 02:59:59+10:00
        {"sydney_after_the_overlap", "Australia/Sydney", 1775322000, clock_pass::once},       // 03:00:00+10:00
        {"sydney_forward_before", "Australia/Sydney", 1791043199, clock_pass::once},          // 01:59:59+10:00
        {"sydney_forward_after", "Australia/Sydney", 1791043200, clock_pass::once},           // 03:00:00+11:00
        {"chatham_first", "Pacific/Chatham", 1806757500, clock_pass::first},                  // 02:50:00+13:45
        {"chatham_second_rise", "Pacific/Chatham", 1806763548, clock_pass::second},           // 03:30:48+12:45
        {"lord_howe_half_hour_first", "Australia/Lord_Howe", 1775313900, clock_pass::first},  // 01:45:00+11:00
        {"lord_howe_half_hour_second", "Australia/Lord_Howe", 1775315700, clock_pass::second},  // 01:45:00+10:30
        {"london_2045_first", "Europe/London", 2392849800, clock_pass::first},                // 01:30:00+01:00
        {"london_2045_second", "Europe/London", 2392853400, clock_pass::second},              // 01:30:00+00:00
        {"fixed_offset", nullptr, 1775314800, clock_pass::once},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const civil_time::zone z = t.zone ? zone_named(t.zone) : civil_time::fixed_zone(36000);
        EXPECT_EQ(int(civil_time::pass_at(z, t.unix_s)), int(t.pass));
    }
}

TEST(civil_time, dates_and_days_round_trip)
{
    for (const civil_time::civil_date d : {civil_time::civil_date{1970, 1, 1}, {1900, 2, 28}, {2000, 2, 29},
                                          {2024, 12, 31}, {1, 1, 1}, {9999, 12, 31}}) {
        const civil_time::civil_date back = civil_time::civil_from_days(civil_time::days_from_civil(d));
        EXPECT_EQ(back.year, d.year);
        EXPECT_EQ(back.month, d.month);
        EXPECT_EQ(back.day, d.day);
    }
    // A round trip alone would pass if both directions were off by the same number of days, so two
    // known counts fix the origin. 20809 * 86400 + 49687 is 1797947287, the 13:48:07 of the first
    // test's UTC row.
    EXPECT_EQ(civil_time::days_from_civil({1970, 1, 1}), 0);
    EXPECT_EQ(civil_time::days_from_civil({2026, 12, 22}), 20809);
}

}  // namespace
