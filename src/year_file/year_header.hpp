// The clauses by which a year file's header line names its observer, step
// and time scale, and the time zone it was written for, written by moongen
// and read back by every reader:
//   Moon from eraMoon98 for observer lat +48.856600 lon +2.352200 deg
//   height 35.0 m (WGS84); step 60 s; time UTC+01:00; zone Europe/Paris; ...
// The zone clause is there only when moongen was given --tz (and files of
// earlier moongens lack it).
// This is the one place that wording is made and parsed. A header without
// them (or with a number no moongen writes, such as lat +1e308) is another
// program's, shown as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace year_file {

struct place {
    double lat_deg;   // geodetic latitude, north positive
    double lon_deg;   // longitude, east positive
    double height_m;  // height above the ellipsoid, metres
};

struct year_header {
    std::optional<place> where;              // all three of lat, lon and height
    std::optional<std::int32_t> step_s;      // seconds between samples, > 0
    std::optional<std::int32_t> utc_offset_min;  // the file's time minus UTC, minutes
    std::optional<std::string> zone;     // the IANA zone name it was written for, as "Europe/Paris"
};

// How moongen's header line begins; the clauses follow it, separated by
// "; ".
constexpr std::string_view moongen_header_start = "Moon from eraMoon98 for observer ";

// "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)".
std::string observer_clause(const place& where);

// "step 60 s".
std::string step_clause(std::int32_t step_s);

// "time UTC+00:00"; offset in minutes, the file's time minus UTC.
std::string time_clause(std::int32_t utc_offset_min);

// "zone Europe/Paris": the IANA time zone whose standard time the file's
// offset is, and whose civil time the almanac shows. name is a zone name
// (zone_name_ok).
std::string zone_clause(const std::string& name);

// Whether name can be a zone's name in a header: 1 to 64 letters, digits
// and "_+-/", no empty part between slashes and no part "." or "..", so
// that it never names a file outside the zone database nor ends a clause.
bool zone_name_ok(const std::string& name);

// The "; "-separated clause of a moongen header (after
// moongen_header_start) that begins with key, or "" when it has none.
std::string header_clause(const std::string& header, const std::string& key);

// The ranges of the clauses' numbers that moongen writes: a clause with a
// number outside them is not one of moongen's.
// moongen's options take exactly these ranges.
constexpr double max_lat_deg = 90, max_lon_deg = 180, min_height_m = -1000, max_height_m = 10000;
constexpr double max_step_s = 86400;  // a step is 1 s to a day

// The clauses of moongen's header that say what a file was made for, its
// observer, step and offset, as they stand in it, ", "-joined ("lat
// +51.476900 lon -0.000500 deg height 46.0 m (WGS84), step 60 s, time
// UTC+00:00"), or "" when it lacks one: two files were made alike exactly
// when these are equal and not empty.
std::string made_for(const std::string& header);

// Picks the clauses above out of a header line (without its line feed);
// each is absent where the line lacks it or its number does not read as
// one in moongen's ranges (a place in the ranges above, a step of 1 to
// 86400 s, an offset of +HH:MM or -HH:MM), and the zone where the line is
// moongen's and its name is one that zone_name_ok takes.
year_header parse_header(const std::string& line);


}  // namespace year_file
