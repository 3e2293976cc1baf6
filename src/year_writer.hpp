// Year files for the date query: a header line, then one block per date
// from the last date of the previous year through 31 December, each holding
// the samples at 00:00:00 + k * step of that date in the file's time scale,
// every record line of the same byte length.
#pragma once

#include "lunar_ephemeris.hpp"

#include <functional>
#include <string>

namespace moongen {

struct year_request {
    observer where;
    int step_s;        // divides 86400
    int utc_offset_s;  // local time minus UTC, a whole number of minutes
};

// The header line, without its line feed.
std::string header_line(const year_request& req);

// The records of one date's samples with second of day in [from_s, to_s):
// year, month, day name the date in the file's time scale.
void append_records(std::string& out, const year_request& req, const site& where, int year, int month, int day,
                    int from_s, int to_s);

// Number of dates in a year's file: the day before 1 January, then the year.
int blocks_in_year(int year);

// Writes the year's file content to fd, in order, computing on `threads`
// worker threads and holding at most a few hours of records in memory.
// progress(done, total) is called from this thread after each hour written.
// Returns 0, or the errno of the write that failed.
int write_year(int fd, const year_request& req, int year, unsigned threads,
               const std::function<void(long, long)>& progress);

}  // namespace moongen
