// Time zones of the IANA database as the system installs it, found by name,
// and the standard (not daylight-saving) offset that a zone keeps through a
// year. Every failure is a value; nothing here reads TZ or the machine's
// own zone.
#pragma once

#include "calendar.hpp"

#include <cstdint>
#include <string>

namespace date {
class time_zone;
}

namespace civil_time {

// A zone found by its IANA name ("Australia/Sydney"), or why not: error is
// empty exactly when zone is not null.
struct zone_lookup {
    const date::time_zone* zone = nullptr;
    // "unknown time zone", with "; did you mean Europe/Paris?" when up to
    // three zones' last part is the name's ("Paris", "paris", "New York"),
    // or why the database or the zone's file cannot be read.
    std::string error;
};

// Looks name up in the system's tz database (zone_file.hpp's
// zoneinfo_dir), and reads and checks the zone's file (a damaged one is
// an error here, not at the zone's first use). The zone stays valid for
// the life of the process.
zone_lookup find_zone(const std::string& name);

enum class standard_status {
    ok,
    changed,      // two standard offsets within the year: offset_s, then changed_to_s
    no_standard,  // daylight-saving time through the whole year
};

// A zone's standard offset through the dates of a year file: the last date
// of the year before `year` and every date of `year`, in local time.
struct standard_offset {
    standard_status status = standard_status::ok;
    std::int32_t offset_s = 0;      // local standard time minus UTC, seconds
    std::int32_t changed_to_s = 0;  // with changed: the standard offset after the change
};

// The standard offset in force through those dates: that of the periods
// the database does not mark as saving time, and under saving time that of
// the standard period before it (moved by any jump between two saving
// periods in a row, which is a change of standard). Standard is the
// database's word: where a zone's law calls the summer offset standard
// (Europe/Dublin, whose winter time is marked as saving), that one is
// given. no_standard: the database shows no standard time in or within two
// years before those dates.
standard_offset standard_offset_in(const date::time_zone& zone, int year);

// "UTC+10:00", "UTC-03:30", "UTC-00:44:30" (seconds only when not zero).
using calendar::utc_offset_text;

}  // namespace civil_time
