// A month table as text: aligned columns under a title, or tab-separated
// values under a header row.
#pragma once

#include "table_rows.hpp"

#include <string>

namespace moontable {

// The title, a heading, and one line per date: date, rise time and
// azimuth, culmination time and elevation, setting time and azimuth, and
// the illuminated fraction; "—" for an event the date does not have, a
// blank line where the month changes.
std::string text_table(const month_table& t);

// A header row, then one row per date with the same columns separated by
// tabs, without degree signs, an empty time and angle for a missing event.
std::string tsv_table(const month_table& t);

}  // namespace moontable
