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

// The slow terms at 0:00 (half 0) or 12:00 (half 1) of a date, given as a
// Modified Julian Date, in the file's time scale.
slow_terms half_day_terms(const year_request& req, long mjd, int half);

// The records of one date's samples with second of day in [from_s, to_s),
// at most an hour apart and within one half of the date; before and after
// are the slow terms at the start and the end of that half.
void append_records(std::string& out, const year_request& req, const site& where, long mjd, int from_s, int to_s,
                    const slow_terms& before, const slow_terms& after);

// All the records of one date, given as year, month, day.
void append_date(std::string& out, const year_request& req, const site& where, int year, int month, int day);

// Number of dates in a year's file: the day before 1 January, then the year.
int blocks_in_year(int year);

// Writes the year's file content to fd, in order, computing on `threads`
// worker threads and holding at most a few hours of records in memory.
// progress(done, total) is called from this thread after each hour written.
// Returns 0, or the errno of the write that failed.
int write_year(int fd, const year_request& req, int year, unsigned threads,
               const std::function<void(long, long)>& progress);

}  // namespace moongen
