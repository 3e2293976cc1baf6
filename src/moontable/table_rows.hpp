// The dates of a month or a year with their almanac events, read from the
// year files.
#pragma once

#include "civil_days.hpp"
#include "civil_time.hpp"
#include "dark_hours.hpp"
#include "moon_days.hpp"
#include "table_eclipses.hpp"
#include "year_header.hpp"
#include "read_dates.hpp"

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
    std::vector<table_eclipse> eclipses;   // the lunar eclipses that the dates' instants overlap, in time order
    std::vector<almanac::night_dark> dark;  // the dark hours of the night that begins on each date, when asked for
    std::vector<std::string> undecided;    // what the samples leave undecided of the dates, a line each
    std::string coarse;              // the file's step too long for the almanac's times; empty for any other
    std::string zone_note;           // why the header's zone is not shown, or empty
};

// Reads every date of `month` of `year` (every date of the year when month
// is 0) from dir's Moon/ folder, in zone tz (tz_name is how the title names
// it); without tz in the zone the header names, or with file_offset or
// where it names none in the file's own offset; with dark_hours each
// night's dark hours too (the Sun's crossings, some 1.2 ms a night, which
// only --tsv shows).
almanac::read_failure read_table(const std::string& dir, std::int32_t year, std::int32_t month,
                                 const std::optional<civil_time::zone>& tz, const std::string& tz_name,
                                 bool file_offset, bool dark_hours, month_table& out);

}  // namespace moontable
