/*
 * Leap years decide the month lengths, and their sum gives the ordinal day; the rest writes dates
 * as text. A month indexes a table of twelve less one, unchecked, so it must be 1 to 12.
 */
#include "calendar.hpp"

#include <cstdio>

namespace year_file {
namespace {

constexpr std::int32_t common_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

bool is_leap_year(std::int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int32_t days_in_month(std::int32_t year, std::int32_t month)
{
    return common_days[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
}

std::int32_t days_in_year(std::int32_t year)
{
    return is_leap_year(year) ? 366 : 365;
}

std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day)
{
    std::int64_t before = 0;
    // Adds up the whole months before the date: for 1 March 2024, 31 + 29, and day 1 makes 61.
    for (std::int32_t m = 1; m < months; ++m)
        before += days_in_month(year, m);
    return before + std::int64_t(day);
}

std::string iso_date_text(const civil_date& d)
{
    // Room for three ints of up to 11 characters, two hyphens and the terminator.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", int(d.year), int(d.month), int(d.day));
    return buf;
}

std::string long_date_text(const civil_date& d)
{
    static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return std::to_string(d.day) + " " + names[d.month - 1] + " " + std::to_string(d.year);
}

}  // namespace year_file
