// The year file's stamps: the ordinal day by which a date's block is found,
// the date stamp each block carries, and a record's packed time of day.
#pragma once

#include <cstdint>

namespace year_file {

// Ordinal day of a date in its year, 1 January being 1, by the Gregorian
// leap rule. months: 1 (January) to 12. day is added as given: day 0 is the
// last day of the previous month and days past the month's end run on.
// Defined for every 32-bit year and day. Block n of a year file holds
// ordinal day n (block 0: the last date of the year before).
std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day);

// The date stamp yyyymmdd (year * 10000 + month * 100 + day) that block
// `ordinal` of year's file carries: the date `ordinal` days after 31
// December of year - 1 (block 1 is 1 January).
std::int64_t block_stamp(std::int32_t year, std::int64_t ordinal);

// A time of day as moonrise prints it.
struct time {
    std::int32_t hours;
    std::int32_t minutes;
    std::int32_t seconds;
};

// Splits a packed hh*10000 + mm*100 + ss stamp (truncating division).
// Inline, as the next: the almanac asks it of every sample.
inline time split_hms(std::int32_t hms)
{
    return {hms / 10000, hms / 100 % 100, hms % 100};
}

// Seconds since midnight of a packed time, or -1 where it is no time of
// day (negative, or an hour past 23, a minute or second past 59).
inline std::int32_t second_of_day(std::int32_t hms)
{
    // Unsigned, a negative stamp is past the last time of day, and the
    // divisions by constants are a multiplication each; 10000 h + 100 m + s
    // less 6400 h and 40 m is 3600 h + 60 m + s.
    const std::uint32_t u = std::uint32_t(hms);
    const std::uint32_t hours = u / 10000, minutes = u / 100 - hours * 100, seconds = u % 100;
    if (u > 235959 || minutes > 59 || seconds > 59)
        return -1;
    return std::int32_t(u - 6400 * hours - 40 * minutes);
}

}  // namespace year_file
