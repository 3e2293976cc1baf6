// A month table as text: aligned columns under a title and a legend, or
// tab-separated values under a header row, or one line per event.
#pragma once

#include "table_rows.hpp"

#include <string>

namespace moontable {

// The title, a legend, a heading, and a line per date: date, rise time and
// azimuth, culmination time and elevation, transit time, setting time and
// azimuth, and the illuminated fraction; a date with two events of a kind
// gets a second line, under a blank date. "—" marks an event the date does
// not have, "up" and "down" a date the Moon is above or below the horizon
// throughout, "?" what the samples cannot decide. Times are rounded to the
// minute (an event at 23:59:40 shows as 24:00 under its own date), or to
// the second with seconds set. A blank line where the month changes, and
// the reason under the table when some times cannot be decided.
std::string text_table(const month_table& t, bool seconds);

// A header row, then a row per date (and per second event of a kind) with
// the same columns and an all_day column, separated by tabs, times to the
// second, no degree signs, empty cells for a missing event.
std::string tsv_table(const month_table& t);

// One line per event of the table's dates, in time order:
// "2026-12-22T13:48:07+00:00<TAB>rise<TAB>44.1".
std::string event_lines(const month_table& t);

}  // namespace moontable
