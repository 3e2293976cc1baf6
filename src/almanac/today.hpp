// "Now" and "today" for the programs that take a date and may be given
// none: the clock, the zone a year file's dates are shown in, and the
// civil date now in that zone, as cal(1) takes today's month.
#pragma once

#include "civil_time.hpp"
#include "year_header.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace almanac {

// The environment variable that sets the clock: an instant of UTC written
// as 2027-01-22T18:30:00Z. The programs read it in clock_now alone; tests
// use it to fix "now", and a user to ask about another moment as if it were
// now.
constexpr const char* clock_variable = "MOONRISE_NOW";

// The instant now, in seconds of UTC since 1970-01-01T00:00:00Z (leap
// seconds not counted): MOONRISE_NOW when it is set, else the system's
// clock. error is empty, or says that MOONRISE_NOW is not such an instant.
struct clock_reading {
    std::int64_t unix_s = 0;
    std::string error;
};
clock_reading clock_now();

// Reads "YYYY-MM-DDTHH:MM:SSZ" (a real date and time of day, year 0 to
// 9999) into unix_s, seconds of UTC since 1970. Returns false on anything
// else.
bool read_utc_instant(const std::string& text, std::int64_t& unix_s);

// The zone a year file's dates and times are shown in:
// - tz, when --tz gave one (tz_name its name);
// - else the zone that the header's zone clause names (moongen --tz wrote
//   it), when the system's tz database has it: its civil time, summer time
//   included, named in the title;
// - else the file's own fixed offset, offset_s (the header's, or measured
//   from the records' times); with file_offset the fixed offset always.
// note says why a zone that the header names is not used (empty when it
// is, or none is named).
struct shown_zone {
    civil_time::zone zone;
    std::string name;  // the zone's name for the title: "Europe/Paris", or empty for the fixed offset
    std::string note;
};
shown_zone zone_to_show(const year_file::year_header& header, std::int32_t offset_s,
                        const std::optional<civil_time::zone>& tz, const std::string& tz_name,
                        bool file_offset = false);

// Today as the programs take it when no date is given: the civil date at
// unix_s in the zone that dir's year file for that moment is shown in
// (zone_to_show, from its header; the file for the UTC year of unix_s, or
// of the year after or before when that one cannot be read). Where no file
// can be read, the date in tz, or in UTC; reading the dates then says
// what is missing. second_of_day is the clock time there.
struct today_reading {
    civil_time::civil_date date{};
    std::int32_t second_of_day = 0;
};
today_reading today_in(const std::string& dir, std::int64_t unix_s, const std::optional<civil_time::zone>& tz,
                       bool file_offset = false);

}  // namespace almanac
