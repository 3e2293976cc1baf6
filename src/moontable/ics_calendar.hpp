// A month table as an iCalendar object (RFC 5545), built with libical: one
// event for each principal phase, perigee and apogee of the dates, and for
// each rise, set, culmination or transit of the kinds asked for, which a
// calendar application imports or subscribes to.
//
// Each event's UID names what the event is, not when it was computed: its
// kind, its lunation (a phase), its anomalistic month (perigee, apogee) or
// its UTC date (the almanac's kinds), and the observer when the header
// names one. Computed again from a refined file, an event whose time
// moved by a few seconds keeps its UID, so that importing again updates
// it rather than adding a second.
#pragma once

#include "events.hpp"
#include "lunar_events.hpp"
#include "table_rows.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace moontable {

// The last second that libical writes as a DATE-TIME: 3000-12-31T23:59:59Z.
constexpr std::int64_t last_second = 32535215999;
constexpr std::int32_t last_year = 3000;

struct calendar_request {
    std::vector<almanac::kind> with;  // the almanac's kinds to add to the phases, perigee and apogee
    std::int64_t stamp = 0;           // every event's DTSTAMP: UTC seconds from 1970 (no leap seconds)
    std::string product;              // PRODID, "-//moonrise//moontable 1.1.3//EN"
};

// The calendar of t's dates as text: CRLF line ends, lines folded at 75
// octets. Times are in UTC, or, when t's zone is one of the tz database,
// in that zone with a VTIMEZONE that gives its offsets over the dates;
// an event in an hour that the zone's clocks show twice is given in UTC,
// which no reader can take for the other hour. libical is loaded for the
// call and closed after it (load_libical). Returns an empty string and
// sets text, or says why libical could not be loaded or could not write
// it (an event past last_second, which the dates of a year up to
// last_year reach only in UTC, west of Greenwich).
std::string ics_calendar(const month_table& t, const calendar_request& r, std::string& text);

// The kinds named by a --with list, "rise,set": each of rise, set,
// culmination and transit, comma-separated, added to out unless already
// there. Returns an empty string, or one line saying what is wrong.
std::string parse_kinds(const std::string& list, std::vector<almanac::kind>& out);

// DTSTAMP from SOURCE_DATE_EPOCH's value (null or empty: unset), else now
// (UTC seconds from 1970). Either is a time from 1970 to last_second, the
// value in decimal digits. Returns an empty string and sets stamp, or one line
// saying what is wrong.
std::string stamp_from(const char* source_date_epoch, std::int64_t now, std::int64_t& stamp);

// The number by which a UID tells one principal phase, perigee or apogee
// from the next of its kind, at JD(UTC) utc: the lunation for a phase (0
// begins with the new moon of 2000 January 6, 18:14 UTC; each count of
// mean synodic months of 29.530589 d from it), the anomalistic month for
// perigee and apogee (0: the mean perigee of 1999 December 22, and the
// apogee half a mean anomalistic month of 27.554550 d after it). The true
// instants stray from the mean ones by under three days, so the nearest
// whole number is the same for any refinement of an event's time.
std::int64_t cycle_number(sky::lunar_kind kind, double utc);

}  // namespace moontable
