// The date query: from a date on standard input to rise, culmination and
// setting read from that year's file, Moon/moonYYYY.dat.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace moonrise {

// Exit statuses of a query.
enum exit_status { exit_ok = 0, exit_year_file = 1, exit_input = 2 };

// Ordinal day of a date in its year, 1 January being 1, by the Gregorian
// leap rule. months: 1 (January) to 12. day is added as given: day 0 is the
// last day of the previous month and days past the month's end run on.
// Defined for every 32-bit year and day.
std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day);

// Opens a year file for reading by its path. A stream that is not good()
// means it could not be opened, and errno says why.
using year_file_opener = std::function<std::unique_ptr<std::istream>(const std::string& path)>;

// The year file in the file system, the path relative to the working
// directory.
std::unique_ptr<std::istream> open_year_file(const std::string& path);

// Runs one query: reads "year month day" from in, reads that year's file
// as open gives it, writes the trace and the three times to out (one
// flushed line each) and any failure as one line to err. Returns the exit
// status.
int run_query(std::istream& in, std::ostream& out, std::ostream& err, const year_file_opener& open);

}  // namespace moonrise
