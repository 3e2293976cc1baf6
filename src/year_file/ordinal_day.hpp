// The ordinal day by which a year file is looked up, and the date stamp
// each block carries.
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

}  // namespace year_file
