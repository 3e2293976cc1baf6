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

// One record's values: the date stamp yyyymmdd, the second of that date
// (0 to 86399) in the file's time scale, the Julian Date (UTC) of the
// sample, and the sample.
struct record_values {
    long ymd;
    int second;
    double jd_utc;
    moon_sample moon;
};

// Appends the record line of v, 85 bytes with its line feed, and returns
// true; or appends nothing and returns false when a value does not fit its
// fixed-width field: YMD 0 to 99999999; T 0 to 9999999.999999; R 0 to
// 999999.999 km; El of magnitude under 99.999999995 deg; Az and LG in
// [0, 360) deg; FI 0 to 1; none NaN or infinite. Values are rounded to
// their last digit (T 6 decimals, R 3, El 8, Az 5, FI 6, LG 6; Az and LG
// that round to 360 are written as 0), and El always carries its sign: one
// that would round to zero is written as +00.00000001 or -00.00000001.
bool append_record(std::string& out, const record_values& v);

// The slow terms at 0:00 (half 0) or 12:00 (half 1) of a date, given as a
// Modified Julian Date, in the file's time scale.
slow_terms half_day_terms(const year_request& req, long mjd, int half);

// The records of one date's samples with second of day in [from_s, to_s),
// at most an hour apart and within one half of the date; before and after
// are the slow terms at the start and the end of that half. False when a
// record was refused (see append_record); the records before it are kept.
bool append_records(std::string& out, const year_request& req, const site& where, long mjd, int from_s, int to_s,
                    const slow_terms& before, const slow_terms& after);

// All the records of one date, given as year, month, day; false as for
// append_records.
bool append_date(std::string& out, const year_request& req, const site& where, int year, int month, int day);

// Number of dates in a year's file: the day before 1 January, then the year.
int blocks_in_year(int year);

// Writes the year's file content to fd, in order, computing on `threads`
// worker threads and holding at most a few hours of records in memory.
// progress(done, total) is called from this thread after each hour written.
// Returns 0, the errno of the write that failed, or ERANGE when a value
// did not fit its field (nothing of that hour is written).
int write_year(int fd, const year_request& req, int year, unsigned threads,
               const std::function<void(long, long)>& progress);

}  // namespace moongen
