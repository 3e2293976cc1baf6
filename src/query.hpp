// The date query: from a date on standard input to rise, culmination and
// setting read from that year's file, Moon/moonYYYY.dat.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace moonrise {

// Exit statuses of a query.
enum exit_status { exit_ok = 0, exit_year_file = 1, exit_input = 2 };

// Ordinal day of a date in its year, 1 January being 1, by the Gregorian
// leap rule. months: 1 (January) to 12. day is added as given: day 0 is the
// last day of the previous month and days past the month's end run on.
// Defined for every 32-bit year and day.
std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day);

// Runs one query: reads "year month day" from in, reads the year file under
// the working directory, writes the trace and the three times to out (one
// flushed line each) and any failure as one line to err. Returns the exit
// status.
int run_query(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace moonrise
