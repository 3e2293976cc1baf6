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
    // Unsigned, a negative stamp is past the last time of day, and each
    // division by a constant is a multiplication; with u = 100 hm + s and
    // hm = 100 h + m, 3600 h + 60 m + s is u - 40 hm - 2400 h.
    const std::uint32_t u = std::uint32_t(hms);
    const std::uint32_t hm = u / 100, hours = hm / 100;
    if (u > 235959 || hm - 100 * hours > 59 || u - 100 * hm > 59)
        return -1;
    return std::int32_t(u - 40 * hm - 2400 * hours);
}

}  // namespace year_file
