// Year files for the date query: a header line, then one block per date
// from the last date of the previous year through 31 December, each holding
// the samples at 00:00:00 + k * step of that date in the file's time scale,
// every record line of the same byte length.
#pragma once

#include "lunar_ephemeris.hpp"
#include "ordered_pipeline.hpp"

#include <functional>
#include <string>

namespace moongen {

struct year_request {
    observer where;
    int step_s;        // divides 86400
    int utc_offset_s;  // local time minus UTC, a whole number of minutes
};

// The header line, without its line feed. It starts with
// "Moon from eraMoon98 for observer " and holds, each ended by "; ", the
// clauses "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)",
// "step 60 s" and "time UTC+00:00", which programs that read the file parse.
std::string header_line(const year_request& req);

// The observer, step and offset clauses of the header, separated by ", ",
// for saying what was written.
std::string request_summary(const year_request& req);

// Why a year file whose first line is `existing` should not be replaced by
// one for req: "" when its observer, step and offset clauses are those req
// would write (its other words may come from an older moongen), else
// "not a year file written by moongen" or "made for CLAUSES, not CLAUSES"
// naming the clauses that differ.
std::string header_difference(const std::string& existing, const year_request& req);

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

// Writes the year's file content to fd, in order, computing on up to
// `threads` worker threads and holding at most 16 MiB of records in memory
// whatever the step and thread count. progress(done, total) is called from
// this thread after each hour written. Returns 0 or the errno of the write
// that failed (ENOMEM: out of memory), and the number of threads that ran.
pipeline_result write_year(int fd, const year_request& req, int year, unsigned threads,
                           const std::function<void(long, long)>& progress);

}  // namespace moongen
