// The dates of a month or a year with their almanac events, read from the
// year file (and the next year's first date, when its file is there).
#pragma once

#include "civil_days.hpp"
#include "civil_time.hpp"
#include "moon_days.hpp"
#include "year_header.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moontable {

struct month_table {
    std::string title;               // the place, time scale and step, or the header itself
    std::optional<year_file::place> where;  // the observer, when the header names one
    civil_time::zone zone;           // the zone the dates and times are in
    std::vector<almanac::civil_day> days;  // in date order
    std::vector<sky::moon_day> moon;       // each date's phase, age, principal phases, perigee and apogee
    std::string undecided;           // why the last (or first) dates are not wholly known; empty when they are
    std::string coarse;              // the file's step too long for the almanac's times; empty for any other
};

// Reads every date of `month` of `year` (every date of the year when month
// is 0) from dir's Moon/ folder, in zone tz (the file's own offset when
// absent; tz_name is how the title names it). Returns an empty string, or
// the reason for a "moontable: path: reason" line, path in path.
std::string read_table(const std::string& dir, std::int32_t year, std::int32_t month,
                       const std::optional<civil_time::zone>& tz, const std::string& tz_name, month_table& out,
                       std::string& path);

}  // namespace moontable
