/*
 * Settles what "now" is and which zone dates are shown in. An instant comes from the environment
 * variable, strictly parsed, or else from the system clock, and a zone is picked in a fixed order
 * of preference. Today's date joins the two: the instant is converted in the zone chosen from a
 * year file's header line, without reading its records.
 */
#include "today.hpp"

#include "first_line.hpp"
#include "year_path.hpp"
#include "zone.hpp"

#include <cstdlib>
#include <ctime>

namespace almanac {

bool read_utc_instant(const std::string& text, std::int64_t& unix_s)
{
    // 2027-01-22T18:30:00Z: digits where digits stand, nothing more.
    const char* shape = "dddd-dd-ddTdd:dd:ddZ";
    // Must come first: both strings are indexed up to this length below.
    if (text.size() != 20)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (shape[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i])
            return false;
    auto number = [&](std::size_t at, std::size_t digits) {
        int n = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // The month is checked before days_in_month is asked about it. A leap second, 23:59:60, is
    // refused.
    if (month < 1 || month > 12 || day < 1 || day > calendar::days_in_month(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    const std::int64_t days = civil_time::days_from_civil({year, month, day});
    // 2027-01-22T18:30:00Z is day 20840 and 66600 s into it, so 1800642600.
    unix_s = days * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

clock_reading clock_now()
{
    if (const char* set = std::getenv(clock_variable)) {
        clock_reading r;
        // A variable set to the empty string is an error too, not a fall back to the system clock;
        // unix_s then stays 0.
        if (!read_utc_instant(set, r.unix_s))
            r.error = std::string(clock_variable) + " " + set + ": not an instant of UTC as 2027-01-22T18:30:00Z";
        return r;
    }
    return {std::int64_t(std::time(nullptr)), {}};
}

shown_zone zone_to_show(const year_file::year_header& header, std::int32_t offset_s,
                        const std::optional<civil_time::zone>& tz, const std::string& tz_name, bool file_offset)
{
    if (tz)
        return {*tz, tz_name, {}};
    if (file_offset || !header.zone)
        return {civil_time::fixed_zone(offset_s), {}, {}};
    const civil_time::zone_lookup z = civil_time::find_zone(*header.zone);
    if (!z.zone)
        return {civil_time::fixed_zone(offset_s), {},
                "zone " + *header.zone + " of the header: " + z.error + "; the times are the file's fixed offset"};
    return {civil_time::iana_zone(*z.zone), *header.zone, {}};
}

today_reading today_in(const std::string& dir, std::int64_t unix_s, const std::optional<civil_time::zone>& tz,
                       bool file_offset)
{
    civil_time::zone zone = tz ? *tz : civil_time::fixed_zone(0);
    if (!tz) {
        const int utc_year = civil_time::to_civil(civil_time::fixed_zone(0), unix_s).date.year;
        // The first file whose header line can be read decides, even when that header names no
        // zone.
        for (const int year : {utc_year, utc_year + 1, utc_year - 1}) {
            std::string line;
            if (year < 0 || year > 9999 || year_file::read_first_line(year_file::year_path(dir, year), line) != 0)
                continue;
            const year_file::year_header h = year_file::parse_header(line);
            // A header without an offset counts as UTC here.
            const std::int32_t offset_s = h.utc_offset_min.value_or(0) * 60;
            zone = zone_to_show(h, offset_s, std::nullopt, "", file_offset).zone;
            break;
        }
    }
    const civil_time::civil_instant now = civil_time::to_civil(zone, unix_s);
    return {now.date, now.second_of_day};
}

}  // namespace almanac
