// Civil time: the local date, clock time and UTC offset of a UTC instant
// in a time zone of the system's tz database (found by name with zone.hpp's
// find_zone; summer time included) or at a fixed offset, and the span of a
// civil date as UTC instants (23 or 25 hours on a switch day). Nothing here
// reads TZ or the machine's own zone.
//
// Instants are whole seconds of UTC counted from 1970-01-01T00:00:00Z
// without leap seconds, as the tz database counts them.
#pragma once

#include "calendar.hpp"

#include <cstdint>
#include <string>

namespace date {
class time_zone;
}

namespace civil_time {

// A zone of the tz database, or a fixed offset when iana is null.
struct zone {
    const date::time_zone* iana = nullptr;
    std::int32_t fixed_offset_s = 0;  // local minus UTC, seconds, when iana is null
};

// A civil date of the Gregorian calendar, as the year files count them.
using civil_date = calendar::civil_date;

// What a clock in the zone reads at an instant.
struct civil_instant {
    civil_date date;
    std::int32_t second_of_day;  // 0 to 86399 (a leap second is not shown)
    std::int32_t offset_s;       // local minus UTC, seconds, at that instant
};

// UTC instants [start, end) during which a zone's clocks show one date.
struct utc_span {
    std::int64_t start, end;
};

// Where the clocks are put back, the times of the overlap (Sydney's 02:00
// to 02:59:59 on 5 April 2026) are shown twice: once at the offset before
// the change, then again at the one after.
enum class clock_pass {
    once,    // the time the clocks show at the instant is shown at no other
    first,   // shown again after the clocks go back
    second,  // shown before, ahead of the clocks going back
};

// The zone of a zone.hpp lookup (find_zone) that found one.
zone iana_zone(const date::time_zone& z);

// A zone at a fixed offset from UTC, seconds east.
zone fixed_zone(std::int32_t offset_s);

// The local date, time and offset of instant unix_s in z.
civil_instant to_civil(const zone& z, std::int64_t unix_s);

// Whether what the clocks of z show at instant unix_s is shown at another
// instant too, and if so which of the two this is.
clock_pass pass_at(const zone& z, std::int64_t unix_s);

// The UTC span of civil date d in z: from its first local instant to the
// next date's first (a date that starts with a gap begins where the gap
// ends).
utc_span civil_day(const zone& z, const civil_date& d);

// Days since 1970-01-01 of a civil date, and back (Gregorian, proleptic).
using calendar::civil_from_days;
using calendar::days_from_civil;

// "2026-12-22T13:48:07+00:00" (RFC 3339). An offset with seconds, which
// RFC 3339 has no form for and no zone has had since 1972, is given to
// the second, "1971-03-01T09:25:10-00:44:30", so that the line still names
// its instant and keeps the zone's own date and clock time.
std::string rfc3339(const civil_instant& c);

// The offset alone as rfc3339 gives it: "+11:00", "-00:44:30".
using calendar::offset_text;

}  // namespace civil_time
