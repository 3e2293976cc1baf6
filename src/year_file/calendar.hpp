// The Gregorian calendar as every program of the project counts it: leap
// years, month lengths, the ordinal day by which a year file is looked up,
// and dates as the programs write them.
#pragma once

#include <cstdint>
#include <string>

namespace year_file {

// Whether year is a leap year of the Gregorian calendar (1900 and 2100 are
// not, 2000 is). Any 32-bit year.
bool is_leap_year(std::int32_t year);

// Days in a month. month: 1 (January) to 12.
std::int32_t days_in_month(std::int32_t year, std::int32_t month);

// Days in the year: 365 or 366.
std::int32_t days_in_year(std::int32_t year);

// Ordinal day of a date in its year, 1 January being 1, by the Gregorian
// leap rule. months: 1 (January) to 12. day is added as given: day 0 is the
// last day of the previous month and days past the month's end run on.
// Defined for every 32-bit year and day. Block n of a year file holds
// ordinal day n (block 0: the last date of the year before).
std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day);

// A date of the calendar. month: 1 to 12.
struct civil_date {
    std::int32_t year, month, day;
};

// Days from 1970-01-01 of a date, and back (proleptic Gregorian, any date
// whose day number fits).
std::int64_t days_from_civil(const civil_date& d);
civil_date civil_from_days(std::int64_t days);

// The date stamp yyyymmdd (year * 10000 + month * 100 + day) that block
// `ordinal` of year's file carries: the date `ordinal` days after 31
// December of year - 1 (block 1 is 1 January).
std::int64_t block_stamp(std::int32_t year, std::int64_t ordinal);

// "2026-12-22".
std::string iso_date_text(const civil_date& d);

// "22 December 2026".
std::string long_date_text(const civil_date& d);

}  // namespace year_file
