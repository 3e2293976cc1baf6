#include "year_writer.hpp"

#include "calendar.hpp"
#include "full_write.hpp"
#include "year_header.hpp"

#include <erfa.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace moongen {
namespace {

constexpr long record_bytes = 85;  // one record and its line feed
// Records computed and not yet written, at most (with the text being
// written): an hour's records are 306 000 bytes at a 1 s step.
constexpr long bytes_in_flight = 16L << 20;

using year_file::moongen_header_start;

// A calendar date, with its MJD for stepping from one date to the next.
struct civil {
    int year, month, day;
};

civil date_of_mjd(long mjd)
{
    civil c{};
    double fd;
    eraJd2cal(2400000.5, double(mjd), &c.year, &c.month, &c.day, &fd);
    return c;
}

long mjd_of(int year, int month, int day)
{
    double djm0, djm;
    eraCal2jd(year, month, day, &djm0, &djm);
    return long(djm);
}

// The UTC instant of a local date's second, for a fixed offset from UTC.
instant local_instant(long local_mjd, int second, int utc_offset_s)
{
    const int utc_s = second - utc_offset_s;  // within one day either side
    const int shift = utc_s < 0 ? -1 : utc_s >= 86400 ? 1 : 0;
    const civil d = date_of_mjd(local_mjd + shift);
    return make_instant(d.year, d.month, d.day, utc_s - shift * 86400);
}

// The put_ functions write one field at p and return its end, or null
// (writing nothing) when the value does not fit the field, so that no
// record is ever longer or shorter than the others; given a null p they
// return null.

// v with exactly `decimals` decimals, its integer part zero-padded to
// `digits` digits; refused when negative, not finite, or needing more
// integer digits once rounded.
char* put_fixed(char* p, double v, int digits, int decimals)
{
    if (!p || !(v >= 0) || !std::isfinite(v))
        return nullptr;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    const long len = r.ptr - buf, int_len = len - (decimals > 0 ? decimals + 1 : 0);
    if (r.ec != std::errc() || int_len > digits)
        return nullptr;
    for (long i = int_len; i < digits; ++i)
        *p++ = '0';
    for (long i = 0; i < len; ++i)
        *p++ = buf[i];
    return p;
}

// put_fixed of |v| after the sign of v ('+' or '-', a zero's too). A value
// that would read back as zero is written as the smallest magnitude of the
// field instead: the day scan tells the two sides of the horizon apart by
// the sign, and a zero is on neither, so it would hide a rise or a set.
char* put_signed(char* p, double v, int digits, int decimals)
{
    if (!p)
        return nullptr;
    char* const digits_start = p + 1;
    *p = std::signbit(v) ? '-' : '+';
    char* const end = put_fixed(digits_start, std::fabs(v), digits, decimals);
    if (end && std::all_of(digits_start, end, [](char c) { return c == '0' || c == '.'; }))
        end[-1] = '1';
    return end;
}

// An angle in degrees, [0, 360) and nothing else, as three integer digits;
// one that would round up to 360 is written as 0.
char* put_angle(char* p, double deg, int decimals)
{
    if (!(deg >= 0 && deg < 360))
        return nullptr;
    return put_fixed(p, deg >= 360 - 0.5 * std::pow(10.0, -decimals) ? 0.0 : deg, 3, decimals);
}

// A whole number in [0, 10^digits), zero-padded.
char* put_int(char* p, long v, int digits)
{
    if (!p || v < 0 || v >= std::lround(std::pow(10.0, digits)))
        return nullptr;
    for (int i = digits - 1; i >= 0; --i, v /= 10)
        p[i] = char('0' + v % 10);
    return p + digits;
}

// The separator c, after the field that ends at p.
char* put_char(char* p, char c)
{
    if (p)
        *p++ = c;
    return p;
}

// The record of a sample of date d at second `second` of that date.
record_values values_of(const civil& d, int second, const instant& t, const moon_sample& m)
{
    return {d.year * 10000L + d.month * 100 + d.day, second, t.utc1 + t.utc2, m};
}

// The records of hour `hour` of a date, from the slow terms at 0:00 and
// 12:00 of that date and 0:00 of the next (three in a row).
bool append_hour(std::string& out, const year_request& req, const site& where, long mjd, int hour,
                 const slow_terms* halves)
{
    return append_records(out, req, where, mjd, hour * 3600, (hour + 1) * 3600, halves[hour / 12], halves[hour / 12 + 1]);
}

// The header's clauses, in the header module's one wording: the observer
// (degrees, metres), the step (seconds) and the offset from UTC (seconds,
// written +HH:MM).
std::string observer_clause(const observer& where)
{
    return year_file::observer_clause({where.lat_deg, where.lon_deg, where.height_m});
}

std::string step_clause(int step_s)
{
    return year_file::step_clause(step_s);
}

std::string time_clause(int utc_offset_s)
{
    return year_file::time_clause(utc_offset_s / 60);
}

}  // namespace

bool append_record(std::string& out, const record_values& v)
{
    // The fields' widths hold seconds past the day and FI above 1 too.
    if (!(v.second >= 0 && v.second < 86400 && v.moon.FI <= 1))
        return false;
    const long hms = v.second / 3600 * 10000L + v.second / 60 % 60 * 100 + v.second % 60;
    char line[record_bytes];
    char* p = put_char(put_int(line, v.ymd, 8), ' ');
    p = put_char(put_int(p, hms, 6), ' ');
    p = put_char(put_fixed(p, v.jd_utc, 7, 6), ' ');
    p = put_char(put_fixed(p, v.moon.R_km, 6, 3), ' ');
    p = put_char(put_signed(p, v.moon.El_deg, 2, 8), ' ');
    p = put_char(put_angle(p, v.moon.Az_deg, 5), ' ');
    p = put_char(put_fixed(p, v.moon.FI, 1, 6), ' ');
    p = put_char(put_angle(p, v.moon.LG_deg, 6), '\n');
    if (!p)
        return false;
    out.append(line, p);
    return true;
}

std::string header_line(const year_request& req)
{
    return std::string(moongen_header_start) + observer_clause(req.where) + "; " + step_clause(req.step_s) + "; " +
           time_clause(req.utc_offset_s) +
           "; TT = UTC + TAI-UTC (eraDat) + 32.184 s, TAI-UTC 37 s after 2016 with no later leap second "
           "(0.55\" of Moon per second of error) and 0 s on 1959-12-31 (0.9 s short, 0.5\"); "
           "UT1 = UTC (up to 0.9 s of event time); positions geometric, no light-time (0.7\"); "
           "fields: YMD yyyymmdd, HMS hhmmss, T JD(UTC) to 1e-6 d (86 ms), R geocentric distance km, "
           "El topocentric upper-limb elevation deg plus 34' horizon refraction at every altitude "
           "(0 at rise and set; not the apparent elevation), Az topocentric azimuth deg east of north, "
           "FI geocentric illuminated fraction, "
           "LG geometric geocentric ecliptic longitude deg (true equinox and ecliptic of date)";
}

std::string request_summary(const year_request& req)
{
    return observer_clause(req.where) + ", " + step_clause(req.step_s) + ", " + time_clause(req.utc_offset_s);
}

std::string header_difference(const std::string& existing, const year_request& req)
{
    if (existing.compare(0, moongen_header_start.size(), moongen_header_start) != 0)
        return "not a year file written by moongen";
    const std::string ours[] = {observer_clause(req.where), step_clause(req.step_s), time_clause(req.utc_offset_s)};
    std::string theirs_differ, ours_differ;
    for (const std::string& clause : ours) {
        const std::string theirs = year_file::header_clause(existing, clause.substr(0, clause.find(' ') + 1));
        if (theirs == clause)
            continue;
        const char* join = theirs_differ.empty() ? "" : ", ";
        theirs_differ += join + (theirs.empty() ? "no " + clause.substr(0, clause.find(' ')) : theirs);
        ours_differ += join + clause;
    }
    return theirs_differ.empty() ? "" : "made for " + theirs_differ + ", not " + ours_differ;
}

int blocks_in_year(int year)
{
    return year_file::days_in_year(year) + 1;
}

slow_terms half_day_terms(const year_request& req, long mjd, int half)
{
    const instant t = local_instant(mjd, half * 43200, req.utc_offset_s);
    return make_slow_terms(t.tt1, t.tt2);
}

bool append_records(std::string& out, const year_request& req, const site& where, long mjd, int from_s, int to_s,
                    const slow_terms& before, const slow_terms& after)
{
    const civil d = date_of_mjd(mjd);
    const int first = (from_s + req.step_s - 1) / req.step_s * req.step_s;
    if (first >= to_s)
        return true;
    const instant start = local_instant(mjd, from_s, req.utc_offset_s);
    const instant end = local_instant(mjd, to_s, req.utc_offset_s);
    const double span = (end.tt1 - start.tt1) + (end.tt2 - start.tt2);
    const hour_frame frame =
        make_frame(interpolate(before, after, start.tt1, start.tt2 + span / 2), start.tt1, start.tt2, span);
    for (int s = first; s < to_s; s += req.step_s) {
        const instant t = local_instant(mjd, s, req.utc_offset_s);
        if (!append_record(out, values_of(d, s, t, observe(frame, where, t))))
            return false;
    }
    return true;
}

bool append_date(std::string& out, const year_request& req, const site& where, int year, int month, int day)
{
    const long mjd = mjd_of(year, month, day);
    const slow_terms terms[3] = {half_day_terms(req, mjd, 0), half_day_terms(req, mjd, 1),
                                 half_day_terms(req, mjd + 1, 0)};
    for (int hour = 0; hour < 24; ++hour)
        if (!append_hour(out, req, where, mjd, hour, terms))
            return false;
    return true;
}

pipeline_result write_year(int fd, const year_request& req, int year, unsigned threads,
                           const std::function<void(long, long)>& progress)
{
    if (int e = file_output::write_all(fd, header_line(req) + "\n"))
        return {e, 0};
    const site where = make_site(req.where);
    const long first_mjd = mjd_of(year, 1, 1) - 1;
    const int dates = blocks_in_year(year);
    const long total = long(dates) * 24;  // one unit per hour of each date

    // The slow terms at 0:00 and 12:00 of every date and at the end of the
    // last, a few hundred bytes each: computed first, on all threads.
    std::vector<slow_terms> halves(2 * std::size_t(dates) + 1);
    for_each_index(long(halves.size()), threads,
                   [&](long i) { halves[std::size_t(i)] = half_day_terms(req, first_mjd + i / 2, int(i % 2)); });

    const long hour_bytes = long((3600 + req.step_s - 1) / req.step_s) * record_bytes;
    auto compute = [&](long unit, std::string& text) {
        const long date = unit / 24;
        text.reserve(std::size_t(hour_bytes));
        const bool fits =
            append_hour(text, req, where, first_mjd + date, int(unit % 24), &halves[2 * std::size_t(date)]);
        return fits ? 0 : ERANGE;  // a value did not fit its field
    };
    auto write = [&](const std::string& text, long unit) {
        const int e = file_output::write_all(fd, text);
        if (progress && !e)
            progress(unit + 1, total);
        return e;
    };
    const long in_flight = std::min(2L * threads, std::max(1L, bytes_in_flight / hour_bytes));
    return run_ordered(total, threads, in_flight, compute, write);
}

}  // namespace moongen
