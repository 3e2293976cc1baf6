// Year files for the date query: a header line, then one block per date
// from the last date of the previous year through 31 December, each holding
// the samples at 00:00:00 + k * step of that date in the file's time scale,
// every record line of the same byte length.
#pragma once

#include "ephemeris.hpp"
#include "ordered_pipeline.hpp"

#include <algorithm>
#include <functional>
#include <string>

namespace moongen {

struct year_request {
    ephemeris::observer where;
    int step_s;        // divides 86400
    int utc_offset_s;  // local time minus UTC, a whole number of minutes
    std::string zone{};  // the IANA zone whose standard time that is (--tz), or empty
};

// The header line, without its line feed. It starts with
// "Moon from eraMoon98 for observer " and holds, each ended by "; ", the
// clauses "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)",
// "step 60 s", "time UTC+00:00" and, for a request with a zone,
// "zone Europe/Paris", which programs that read the file parse.
std::string header_line(const year_request& req);

// One record's values: the date stamp yyyymmdd, the second of that date
// (0 to 86399) in the file's time scale, the Julian Date (UTC) of the
// sample, and the sample.
struct record_values {
    long ymd;
    int second;
    double jd_utc;
    ephemeris::moon_sample moon;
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

// The observer, step and offset clauses of the header, separated by ", ",
// for saying what was written.
std::string request_summary(const year_request& req);

// Why a year file whose first line is `existing` should not be replaced by
// one for req: "" when its observer, step and offset clauses are those req
// would write (its other words may come from an older moongen), else
// "not a year file written by moongen" or "made for CLAUSES, not CLAUSES"
// naming the clauses that differ.
std::string header_difference(const std::string& existing, const year_request& req);

// The slow terms' nodes for the dates from first_mjd (a Modified Julian
// Date) on, `dates` of them, in any of the file's time scales; with_moon
// for the Moon's nodes that half_day_terms takes where moon_from_nodes is
// false.
ephemeris::slow_table dates_slow_table(long first_mjd, int dates, bool with_moon = true);

// Whether the file's spans take the Moon from its nodes (moon_between),
// as they do below an hour's step, rather than from eraMoon98 at each
// span's start.
bool moon_from_nodes(const year_request& req);

// The slow terms at 0:00 (half 0) or 12:00 (half 1) of a date, given as a
// Modified Julian Date, in the file's time scale, from the nodes of a
// table made for it, with the Moon there as the file's spans take it
// (from the year's Moon nodes where moon is given, else the thread's).
ephemeris::slow_terms half_day_terms(const year_request& req, const ephemeris::slow_table& table, long mjd, int half,
                                     const ephemeris::moon_table* moon = nullptr);

// The date stamp yyyymmdd of a Modified Julian Date.
long ymd_of_mjd(long mjd);

// The instant of 0:00 (half 0) or 12:00 (half 1) of a date in the file's
// time scale.
ephemeris::instant half_day_instant(const year_request& req, long mjd, int half);

// A date of the file (a Modified Julian Date in the file's time scale),
// with what its hours share: its date stamp and the UTC dates of its
// instants, each found once for the date rather than once an hour (the
// calendar and the leap-second table were 6 % of a 600 s year).
// moon: the year's Moon nodes computed ahead, or null for the thread's
// memo (the same values). The Earth's rotation in one step of the file, and
// the Moon at the end of the date's last span, which the next span starts
// from where its start is the same instant (a span's two ends were a
// tenth of a 600 s year's Moon).
struct file_date {
    long mjd;
    long ymd;
    ephemeris::local_day day;
    const ephemeris::moon_table* moon;
    ephemeris::rotation step;
    double end_tt1 = 0, end_tt2 = -1;  // JD(TT) of the last span's end (none yet: tt2 -1)
    double end_moon[2][3] = {};
};

file_date make_file_date(const year_request& req, long mjd, const ephemeris::moon_table* moon = nullptr);

// The values of one date's samples with second of day in [from_s, to_s),
// at most an hour apart and within one half of the date, given to
// visit(values) in turn until it returns false; before and after are the
// slow terms at the start and the end of that half. Returns false when
// visit did.
template <class Visit>
bool visit_records(const year_request& req, const ephemeris::site& where, file_date& date, int from_s, int to_s,
                   const ephemeris::slow_terms& before, const ephemeris::slow_terms& after, Visit visit)
{
    const int first = (from_s + req.step_s - 1) / req.step_s * req.step_s;
    if (first >= to_s)
        return true;
    const long ymd = date.ymd;
    ephemeris::local_day& day = date.day;
    const ephemeris::instant start = day.at(from_s);
    const ephemeris::instant end = day.at(to_s);
    const double span = (end.tt1 - start.tt1) + (end.tt2 - start.tt2);
    // A span whose one sample is at its start (steps of an hour and more)
    // needs the Moon there alone.
    const bool start_only = first == from_s && first + req.step_s >= to_s;
    const bool from_end = !start_only && date.end_tt1 == start.tt1 && date.end_tt2 == start.tt2;
    const ephemeris::hour_frame frame =
        ephemeris::make_frame(ephemeris::interpolate(before, after, start.tt1, start.tt2 + span / 2), start.tt1,
                              start.tt2, span, start_only, date.moon, from_end ? date.end_moon : nullptr);
    if (!start_only) {
        date.end_tt1 = start.tt1;
        date.end_tt2 = start.tt2 + span;
        std::copy(&frame.moon1[0][0], &frame.moon1[0][0] + 6, &date.end_moon[0][0]);
    }
    // The Earth's rotation at the first sample, then advanced a step at a
    // time.
    const ephemeris::rotation& step = date.step;
    ephemeris::rotation era{};
    for (int s = first; s < to_s; s += req.step_s) {
        const ephemeris::instant t = day.at(s);
        era = s == first ? ephemeris::rotation_of(ephemeris::rotation_angle(t.utc1, t.utc2))
                         : ephemeris::advanced(era, step);
        if (!visit(record_values{ymd, s, t.utc1 + t.utc2, ephemeris::observe(frame, where, t, era)}))
            return false;
    }
    return true;
}

// The records of one date's samples with second of day in [from_s, to_s),
// at most an hour apart and within one half of the date; before and after
// are the slow terms at the start and the end of that half. False when a
// record was refused (see append_record); the records before it are kept.
bool append_records(std::string& out, const year_request& req, const ephemeris::site& where, file_date& date,
                    int from_s, int to_s, const ephemeris::slow_terms& before, const ephemeris::slow_terms& after);

// Number of dates in a year's file: the day before 1 January, then the year.
int blocks_in_year(int year);

// Writes the year's file content to fd, in order, computing on up to
// `threads` worker threads and holding at most 8 MiB of records computed and not yet written (in
// reused buffers of at most 16 MiB and a run of hours) in memory
// whatever the step and thread count. progress(done, total) is called from
// this thread with the hours written of all, after each run of hours that
// is written at once (an hour at steps up to 2 s), and each 4 MiB written is
// handed to the disk at once (fd's flush at the commit is the caller's).
// Returns 0 or the errno of the write that failed (ENOMEM: out of memory; ERANGE: a value did not
// fit its field, and nothing of its run of hours was written), and the
// number of threads that ran.
pipeline_result write_year(int fd, const year_request& req, int year, unsigned threads,
                           const std::function<void(long, long)>& progress);

}  // namespace moongen
