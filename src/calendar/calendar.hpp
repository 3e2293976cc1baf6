// The Gregorian calendar as every program of the project counts it (leap
// years, month lengths, days between dates) and dates and offsets from UTC
// as the programs write them. Below the year file and civil time alike.
#pragma once

#include <cstdint>
#include <string>

namespace calendar {

// Whether year is a leap year of the Gregorian calendar (1900 and 2100 are
// not, 2000 is). Any 32-bit year.
bool is_leap_year(std::int32_t year);

// Days in a month. month: 1 (January) to 12.
std::int32_t days_in_month(std::int32_t year, std::int32_t month);

// Days in the year: 365 or 366.
std::int32_t days_in_year(std::int32_t year);

// A date of the calendar. month: 1 to 12.
struct civil_date {
    std::int32_t year, month, day;
};

// Days from 1970-01-01 of a date, and back (proleptic Gregorian, any date
// whose day number fits).
std::int64_t days_from_civil(const civil_date& d);
civil_date civil_from_days(std::int64_t days);

// Writes v at p as printf's "%0*d" does with this width: its digits, with
// zeros before them up to width characters, a "-" first counting in the
// width ("0800", "-005", "12345" at width 4). Returns the end; p has room
// for max(width, 11) characters. What the dates and clock times are made of.
char* put_padded(char* p, std::int32_t v, int width);

// "2026-12-22".
std::string iso_date_text(const civil_date& d);

// "22 December 2026".
std::string long_date_text(const civil_date& d);

// An offset from UTC in seconds east: "+05:45", "-03:30", and to the
// second where it has seconds, "-00:44:30" (an offset cut to the minute
// would name another instant).
std::string offset_text(std::int32_t offset_s);

// The same after "UTC": "UTC+10:00", "UTC-00:44:30".
std::string utc_offset_text(std::int32_t offset_s);

}  // namespace calendar
