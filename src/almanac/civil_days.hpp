// Almanac events filed under the civil dates of a time zone: each event
// under the date its clocks show at the event's time (to the second), a
// date with no rise or set told apart as up all day or down all day, and a
// date the samples do not wholly cover marked as such.
#pragma once

#include "civil_time.hpp"
#include "events.hpp"

#include <limits>
#include <string>
#include <vector>

namespace almanac {

// The Moon through a whole civil date, where no rise or set tells it.
enum class all_day {
    crosses,    // the date has a rise or a set
    up,         // above the horizon at every moment of the date
    down,       // below it at every moment
    undecided,  // no rise or set among the samples there are, which do not cover the date
};

struct civil_day {
    civil_time::civil_date date;
    civil_time::utc_span span;  // the date's instants, UTC seconds [start, end)
    double noon = 0;            // local noon, UTC seconds
    std::vector<event> events;  // in time order, every kind
    all_day sky = all_day::undecided;
    bool complete = false;      // the samples cover the whole date
    double fraction = 0;        // illuminated, at the first culmination or else at the sample nearest noon
    double noon_fraction = 0;   // illuminated, at the sample nearest noon
    double noon_gap = -1;       // distance of that sample from noon, seconds; < 0 while none was seen
};

// The civil dates from first to last (inclusive) in zone z, without
// events. A date that the zone's clocks skip, which has no instant (Samoa's
// 30 December 2011, when Pacific/Apia went from 23:59:59 on the 29th to
// 00:00:00 on the 31st), is none of them.
std::vector<civil_day> civil_days(const civil_time::zone& z, const civil_time::civil_date& first,
                                  const civil_time::civil_date& last);

// Whether the clocks of zone z show date d at some instant.
bool date_exists(const civil_time::zone& z, const civil_time::civil_date& d);

// The first date after d that the clocks of zone z show: the next one, or
// the one after a skipped date.
civil_time::civil_date next_date(const civil_time::zone& z, const civil_time::civil_date& d);

// Follows the samples, their times increasing, for each date's sample
// nearest noon.
struct noon_cursor {
    std::size_t next = 0;  // the first date whose noon no sample has passed
    // Its noon, or -infinity before the first sample and past the last
    // date: a sample before it passes no noon and has a date to go to.
    double next_noon = -std::numeric_limits<double>::infinity();
};
void add_noon(std::vector<civil_day>& days, noon_cursor& c, const point& p);

// Files the events of t under the dates, and marks each date: complete
// when one run of samples covers it.
void file_events(const track& t, std::vector<civil_day>& days);

// The clock time in zone z of an event at `second` (UTC, seconds from
// 1970, as event::second): "hh:mm:ss", or rounded to the minute as
// "hh:mm", where 23:59:30 and later show as 24:00 so that the event stays
// under the date it belongs to.
std::string clock_text(const civil_time::zone& z, std::int64_t second, bool seconds);

// clock_text with the mark of its pass where the clocks show that time
// twice, as they go back: "02:44¹" the first time, "02:44²" the second.
std::string marked_clock_text(const civil_time::zone& z, std::int64_t second, bool seconds);

// The marks above, and what they mean, for a legend.
constexpr const char* first_pass_mark = "\u00b9";
constexpr const char* second_pass_mark = "\u00b2";

// Local noon of date d, whose span is span, as a UTC instant: 12 hours past
// local midnight at the offset in force 12 hours after the date began.
double local_noon(const civil_time::zone& z, const civil_time::civil_date& d, const civil_time::utc_span& span);

}  // namespace almanac
