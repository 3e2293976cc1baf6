/*
 * Converts Gregorian dates to day numbers and back, and writes dates and UTC offsets as text. Both
 * conversions start the year in March and are each other's inverse. The ISO date and the offset
 * are built in local buffers by put_padded, each call going on where the last one ended.
 */
#include "calendar.hpp"

#include <algorithm>
#include <charconv>

namespace calendar {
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

// Hinnant's algorithms (chrono-Compatible Low-Level Date Algorithms), in
// 64 bits: eras of 400 years of 146 097 days, March-based years.
std::int64_t days_from_civil(const civil_date& d)
{
    const std::int64_t y = std::int64_t(d.year) - (d.month <= 2);
    // Rounds down before year 0 too: y = -1 gives era -1 and yoe 399, where plain division would
    // give era 0 and a negative yoe.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // March counts as month 0 and February as 11, so a leap day ends the year and moves no month's
    // start; 1 January gives (153 * 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

civil_date civil_from_days(std::int64_t days)
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term serves an era's last day:
    // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int32_t day = std::int32_t(doy - (153 * mp + 2) / 5 + 1);
    const std::int32_t month = std::int32_t(mp < 10 ? mp + 3 : mp - 9);
    return {std::int32_t(yoe + era * 400 + (month <= 2)), month, day};
}

char* put_padded(char* p, std::int32_t v, int width)
{
    // The magnitude unsigned, so that the most negative value has one too.
    const std::uint32_t magnitude = v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    char digits[10];
    char* const end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    if (v < 0) {
        *p++ = '-';
        --width;
    }
    // A number wider than the width gets no zeros and is written whole.
    p = std::fill_n(p, std::max(0, width - int(end - digits)), '0');
    return std::copy(digits, end, p);
}

std::string iso_date_text(const civil_date& d)
{
    char buf[48];
    char* p = put_padded(buf, d.year, 4);
    *p++ = '-';
    p = put_padded(p, d.month, 2);
    *p++ = '-';
    p = put_padded(p, d.day, 2);
    return std::string(buf, p);
}

std::string long_date_text(const civil_date& d)
{
    static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return std::to_string(d.day) + " " + names[d.month - 1] + " " + std::to_string(d.year);
}

std::string offset_text(std::int32_t offset_s)
{
    // The sign is written apart from the hours, which cannot carry it when they are 0: -1800 gives
    // "-00:30".
    const std::int32_t off = offset_s < 0 ? -offset_s : offset_s;
    char text[48];
    char* p = text;
    *p++ = offset_s < 0 ? '-' : '+';
    p = put_padded(p, off / 3600, 2);
    *p++ = ':';
    p = put_padded(p, off / 60 % 60, 2);
    if (off % 60 != 0) {
        *p++ = ':';
        p = put_padded(p, off % 60, 2);
    }
    return std::string(text, p);
}

std::string utc_offset_text(std::int32_t offset_s)
{
    return "UTC" + offset_text(offset_s);
}

}  // namespace calendar
