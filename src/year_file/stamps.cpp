/*
 * Converts dates to ordinal days and ordinals to date stamps, using calendar's arithmetic.
 */
#include "stamps.hpp"

#include "calendar.hpp"

namespace year_file {

std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day)
{
    std::int64_t before = 0;
    for (std::int32_t m = 1; m < months; ++m)
        before += calendar::days_in_month(year, m);
    return before + std::int64_t(day);
}

std::int64_t block_stamp(std::int32_t year, std::int64_t ordinal)
{
    // Counting starts at 31 December: for 2024, ordinal 0 gives 20231231 and 60 gives 20240229.
    const calendar::civil_date d = calendar::civil_from_days(calendar::days_from_civil({year, 1, 1}) - 1 + ordinal);
    return std::int64_t(d.year) * 10000 + d.month * 100 + d.day;
}

}  // namespace year_file
