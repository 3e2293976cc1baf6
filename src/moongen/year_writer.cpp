#include "year_writer.hpp"

#include "calendar.hpp"
#include "full_write.hpp"
#include "year_header.hpp"

#include <erfa.h>
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace moongen {

using namespace ephemeris;

namespace {

constexpr long record_bytes = 85;  // one record and its line feed
// Records computed and not yet written, at most (with the text being
// written): an hour's records are 306 000 bytes at a 1 s step. The
// pipeline's reused buffers hold up to twice that.
constexpr long bytes_in_flight = 8L << 20;
constexpr off_t early_flush_bytes = 4L << 20;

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

// 10^n, exact as a double and as an integer for n up to 15.
constexpr double ten_to(int n)
{
    return n == 0 ? 1.0 : 10.0 * ten_to(n - 1);
}

constexpr unsigned long long ten_to_int(int n)
{
    return n == 0 ? 1ULL : 10ULL * ten_to_int(n - 1);
}

// The four digits of each number below 10^4, "0000" to "9999" one after
// the other, so that four digits take one load: 40 kB, which a record's
// 22 loads find in the L2 cache at worst.
struct digit_quads {
    char c[4 * 10000];
};

constexpr digit_quads make_quads()
{
    digit_quads q{};
    for (int i = 0; i < 10000; ++i)
        for (int k = 0, x = i; k < 4; ++k, x /= 10)
            q.c[4 * i + 3 - k] = char('0' + x % 10);
    return q;
}

constexpr digit_quads quads = make_quads();

// x as exactly `count` decimal digits at p, zero-padded; x < 10^count.
// Returns the end of the digits. Four digits a load and a store, by
// divisions by the constant 10^4 only: the leading 1 to 3 digits are
// stored as four bytes too, with up to three bytes after them that the
// next field or separator writes over (the line has room for them).
template <int count>
char* put_digits(char* p, std::uint32_t x)
{
    static_assert(count >= 1 && count <= 9, "x holds at most 9 digits");
    if constexpr (count > 4) {
        p = put_digits<count - 4>(p, x / 10000);
        std::memcpy(p, quads.c + 4 * (x % 10000), 4);
        return p + 4;
    } else {
        std::memcpy(p, quads.c + 4 * x + 4 - count, 4);
        return p + count;
    }
}

// scaled_integer by the exact decimal expansion, for values near a tie:
// the digits of v with `decimals` decimals by std::to_chars, without its
// point; v * 10^decimals < 10^15, so that they fit buf and the result.
unsigned long long exact_scaled_integer(double v, int decimals)
{
    char buf[32];
    const char* const end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    unsigned long long n = 0;
    for (const char* c = buf; c != end; ++c)
        if (*c != '.')
            n = 10 * n + unsigned(*c - '0');
    return n;
}

// v * 10^decimals rounded to the nearest integer, as std::to_chars rounds
// v's exact value, into n; false when v is negative or not finite, or n
// has more than digits + decimals digits (v needs more integer digits once
// rounded). The product, below 10^15 < 2^52 so that its fraction is exact,
// is within half an ulp of the exact one, at most product * 2^-53, so a
// fraction further than twice that from 1/2 rounds the same way; one
// nearer takes the exact expansion.
template <int digits, int decimals>
bool scaled_integer(double v, unsigned long long& n)
{
    static_assert(digits + decimals <= 15, "the scaled value must be an exact double");
    if (!(v >= 0 && v < ten_to(digits)))  // NaN too
        return false;
    const double product = v * ten_to(decimals);
    const auto truncated = static_cast<long long>(product);
    const double rest = product - double(truncated);  // exact
    n = std::fabs(rest - 0.5) <= product * 0x1p-52 ? exact_scaled_integer(v, decimals)
                                                    : static_cast<unsigned long long>(truncated) + (rest > 0.5);
    return n < ten_to_int(digits + decimals);
}

// The put_ functions write one field at p and return its end, or null
// when the value does not fit the field, so that no record is ever longer
// or shorter than the others; given a null p they return null.

// n / 10^decimals zero-padded to `digits` digits, then the point and the
// rest; n < 10^(digits + decimals).
template <int digits, int decimals>
char* put_scaled(char* p, unsigned long long n)
{
    p = put_digits<digits>(p, std::uint32_t(n / ten_to_int(decimals)));
    *p++ = '.';
    return put_digits<decimals>(p, std::uint32_t(n % ten_to_int(decimals)));
}

// v with exactly `decimals` decimals, its integer part zero-padded to
// `digits` digits; refused when negative, not finite, or needing more
// integer digits once rounded.
template <int digits, int decimals>
char* put_fixed(char* p, double v)
{
    unsigned long long n;
    if (!p || !scaled_integer<digits, decimals>(v, n))
        return nullptr;
    return put_scaled<digits, decimals>(p, n);
}

// put_fixed of |v| after the sign of v ('+' or '-', a zero's too). A value
// that would read back as zero is written as the smallest magnitude of the
// field instead: the day scan tells the two sides of the horizon apart by
// the sign, and a zero is on neither, so it would hide a rise or a set.
template <int digits, int decimals>
char* put_signed(char* p, double v)
{
    unsigned long long n;
    if (!p || !scaled_integer<digits, decimals>(std::fabs(v), n))
        return nullptr;
    *p = std::signbit(v) ? '-' : '+';
    return put_scaled<digits, decimals>(p + 1, std::max(n, 1ULL));
}

// An angle in degrees, [0, 360) and nothing else, as three integer digits;
// one that would round up to 360 is written as 0.
template <int decimals>
char* put_angle(char* p, double deg)
{
    if (!(deg >= 0 && deg < 360))
        return nullptr;
    constexpr double round_up_from = 360 - 0.5 / ten_to(decimals);
    return put_fixed<3, decimals>(p, deg >= round_up_from ? 0.0 : deg);
}

// The separator c, after the field that ends at p.
char* put_char(char* p, char c)
{
    if (p)
        *p++ = c;
    return p;
}

// The record line of v, record_bytes long, at line, and up to three bytes
// after it (put_digits' slack); false, the bytes meaningless, when a value
// does not fit its field (see append_record).
bool put_record(char* line, const record_values& v)
{
    // The fields' widths hold seconds past the day and FI above 1 too.
    if (!(v.ymd >= 0 && v.ymd < 100000000 && v.second >= 0 && v.second < 86400 && v.moon.FI <= 1))
        return false;
    const unsigned minutes = unsigned(v.second) / 60, hours = minutes / 60;
    char* p = put_digits<8>(line, std::uint32_t(v.ymd));
    *p++ = ' ';
    p = put_digits<2>(p, hours);
    p = put_digits<4>(p, (minutes - 60 * hours) * 100 + (unsigned(v.second) - 60 * minutes));  // mmss
    *p++ = ' ';
    p = put_char(put_fixed<7, 6>(p, v.jd_utc), ' ');
    p = put_char(put_fixed<6, 3>(p, v.moon.R_km), ' ');
    p = put_char(put_signed<2, 8>(p, v.moon.El_deg), ' ');
    p = put_char(put_angle<5>(p, v.moon.Az_deg), ' ');
    p = put_char(put_fixed<1, 6>(p, v.moon.FI), ' ');
    p = put_char(put_angle<6>(p, v.moon.LG_deg), '\n');
    return p != nullptr;
}

// The header's clauses, in the header module's one wording (the observer's
// is year_file::observer_clause itself): the step (seconds) and the offset
// from UTC (seconds, written +HH:MM).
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
    char line[record_bytes + 3];  // and put_record's slack
    if (!put_record(line, v))
        return false;
    out.append(line, record_bytes);
    return true;
}

std::string header_line(const year_request& req)
{
    return std::string(moongen_header_start) + year_file::observer_clause(req.where) + "; " + step_clause(req.step_s) + "; " +
           time_clause(req.utc_offset_s) + (req.zone.empty() ? "" : "; " + year_file::zone_clause(req.zone)) +
           "; TT = UTC + TAI-UTC (eraDat) + 32.184 s, TAI-UTC 37 s after 2016 with no later leap second "
           "(0.55\" of Moon per second of error) and 0 s on 1959-12-31 (0.9 s short, 0.5\"); "
           "UT1 = UTC (up to 0.9 s of event time); precession-nutation IAU 2006/2000A, the nutation as 2000B "
           "taken on nodes a day apart plus its difference from 2000A taken on nodes 4 days apart "
           "(0.0017\" of Moon); "
           "positions geometric, no light-time (0.7\"); "
           "fields: YMD yyyymmdd, HMS hhmmss, T JD(UTC) to 1e-6 d (86 ms), R geocentric distance km, "
           "El topocentric upper-limb elevation deg plus 34' horizon refraction at every altitude "
           "(0 at rise and set; not the apparent elevation), Az topocentric azimuth deg east of north, "
           "FI geocentric illuminated fraction, "
           "LG geometric geocentric ecliptic longitude deg (true equinox and ecliptic of date)";
}

std::string request_summary(const year_request& req)
{
    return year_file::made_for(header_line(req));
}

std::string header_difference(const std::string& existing, const year_request& req)
{
    if (existing.compare(0, moongen_header_start.size(), moongen_header_start) != 0)
        return "not a year file written by moongen";
    const std::string ours[] = {year_file::observer_clause(req.where), step_clause(req.step_s), time_clause(req.utc_offset_s)};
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
    return calendar::days_in_year(year) + 1;
}

namespace {

// The JD(TT) span that holds every instant of the dates from first_mjd on,
// `dates` of them, in any of the file's time scales: a day either way holds
// every offset from UTC and TT - UTC.
struct tt_span {
    double from, to;
};

tt_span dates_tt_span(long first_mjd, int dates)
{
    constexpr double mjd_zero = 2400000.5;
    return {mjd_zero + double(first_mjd - 1), mjd_zero + double(first_mjd + dates + 1)};
}

}  // namespace

slow_table dates_slow_table(long first_mjd, int dates, bool with_moon)
{
    const tt_span span = dates_tt_span(first_mjd, dates);
    return make_slow_table(span.from, span.to, with_moon);
}

long ymd_of_mjd(long mjd)
{
    const civil d = date_of_mjd(mjd);
    return d.year * 10000L + d.month * 100 + d.day;
}

instant half_day_instant(const year_request& req, long mjd, int half)
{
    return local_day(mjd, req.utc_offset_s).at(half * 43200);
}

bool moon_from_nodes(const year_request& req)
{
    return req.step_s < 3600;
}

slow_terms half_day_terms(const year_request& req, const slow_table& table, long mjd, int half, const moon_table* moon)
{
    const instant t = half_day_instant(req, mjd, half);
    // The Moon from moon_between's nodes where the file's spans take them
    // (the year's or the thread's, the same values, so that a date's
    // records are the file's whatever computes them), else from the
    // table's own.
    if (!moon_from_nodes(req))
        return slow_terms_from(table, t.tt1, t.tt2, nullptr);
    double pv[2][3];
    ephemeris::moon_from(moon, t.tt1, t.tt2, pv);
    return slow_terms_from(table, t.tt1, t.tt2, pv);
}

file_date make_file_date(const year_request& req, long mjd, const moon_table* moon)
{
    return {mjd, ymd_of_mjd(mjd), local_day(mjd, req.utc_offset_s), moon, ephemeris::step_rotation(req.step_s)};
}

bool append_records(std::string& out, const year_request& req, const site& where, file_date& date, int from_s,
                    int to_s, const slow_terms& before, const slow_terms& after)
{
    // Records go to out 16 at a time, a call and a copy for the 16 rather
    // than for each (they were a seventh of a record's formatting).
    constexpr long batch_records = 16;
    char batch[batch_records * record_bytes + 3];  // and put_record's slack
    char* p = batch;
    const bool all = visit_records(req, where, date, from_s, to_s, before, after, [&](const record_values& v) {
        if (!put_record(p, v))
            return false;
        p += record_bytes;
        if (p == batch + batch_records * record_bytes) {
            out.append(batch, std::size_t(p - batch));
            p = batch;
        }
        return true;
    });
    out.append(batch, std::size_t(p - batch));
    return all;
}

// The slow terms at 0:00 and 12:00 of each date and at the end of the
// last, shared by the units of a year. Half i is computed by the unit that
// holds hour 12 (i - 1), the first hour that needs it (half 0 by unit 0),
// before any of that unit's records: the others that need it, the unit
// itself and later ones, wait for it. A unit waits only for units claimed
// before it, which compute their halves first and wait for nothing while
// they do, so the wait ends whatever the threads and the order they run in.
class shared_halves {
public:
    explicit shared_halves(std::size_t count) : halves_(count) {}

    void publish(std::size_t i, const slow_terms& terms)
    {
        halves_[i].terms = terms;
        halves_[i].ready.store(true, std::memory_order_release);
        { std::lock_guard<std::mutex> lock(mu_); }  // a waiter is either before its check or asleep
        published_.notify_all();
    }

    const slow_terms& get(std::size_t i)
    {
        half& h = halves_[i];
        if (!h.ready.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(mu_);
            published_.wait(lock, [&] { return h.ready.load(std::memory_order_acquire); });
        }
        return h.terms;
    }

private:
    struct half {
        slow_terms terms;
        std::atomic<bool> ready{false};
    };
    std::vector<half> halves_;
    std::mutex mu_;
    std::condition_variable published_;
};

pipeline_result write_year(int fd, const year_request& req, int year, unsigned threads,
                           const std::function<void(long, long)>& progress)
{
    const std::string header = header_line(req) + "\n";
    if (int e = file_output::write_all(fd, header))
        return {e, 0};
    const site where = make_site(req.where);
    const long first_mjd = mjd_of(year, 1, 1) - 1;
    const int dates = blocks_in_year(year);
    const long total = long(dates) * 24;  // the hours of all the dates

    // A unit of work is a run of hours of about 1440 records (one hour at
    // steps up to 2 s, a date at 60 s and longer), so that the hand-off to
    // the writer, two futex wake-ups, is a small share of what a unit
    // costs (about 0.6 ms at 60 s).
    const long hour_records = (3600 + req.step_s - 1) / req.step_s;
    const long hours_per_unit = std::clamp(1440 / hour_records, 1L, 24L);
    const long unit_bytes = hours_per_unit * hour_records * record_bytes;
    const long units = (total + hours_per_unit - 1) / hours_per_unit;
    shared_halves halves(2 * std::size_t(dates) + 1);
    const slow_table table = dates_slow_table(first_mjd, dates, !moon_from_nodes(req));
    // Below an hour's step the spans take the Moon from its nodes. They are
    // computed ahead on the same threads, 64 a unit: each thread's memo
    // would compute again the dozen nodes that its days and another
    // thread's both reach (a sixth more of a 60 s year's CPU time on 15).
    moon_table moon;
    if (moon_from_nodes(req)) {
        const tt_span span = dates_tt_span(first_mjd, dates);
        moon = moon_table_for(span.from, span.to);
        constexpr long per_unit = 64;
        const long n = long(moon.nodes.size());
        const pipeline_result r = run_ordered(
            (n + per_unit - 1) / per_unit, threads, 2L * threads,
            [&](long unit, std::string&) {
                for (long i = unit * per_unit; i < std::min(n, (unit + 1) * per_unit); ++i)
                    moon.nodes[std::size_t(i)] = moon_node_at(moon.first + i);
                return 0;
            },
            [](const std::string&, long) { return 0; });
        if (r.error)
            return r;
    }
    auto compute = [&](long unit, std::string& text) {
        const long begin = unit * hours_per_unit, end = std::min(total, begin + hours_per_unit);
        const moon_table* const nodes = moon.nodes.empty() ? nullptr : &moon;
        // Halves 1 + ceil(begin / 12) to 1 + ceil(end / 12), exclusive: those
        // whose hour 12 (i - 1) lies in [begin, end).
        for (long i = unit == 0 ? 0 : 1 + (begin + 11) / 12; i < 1 + (end + 11) / 12; ++i)
            halves.publish(std::size_t(i), half_day_terms(req, table, first_mjd + i / 2, int(i % 2), nodes));
        text.reserve(std::size_t(unit_bytes));
        file_date date = make_file_date(req, first_mjd + begin / 24, nodes);
        for (long hour = begin; hour < end; ++hour) {
            const slow_terms& before = halves.get(std::size_t(hour / 12));
            const slow_terms& after = halves.get(std::size_t(hour / 12 + 1));
            if (date.mjd != first_mjd + hour / 24)
                date = make_file_date(req, first_mjd + hour / 24, nodes);
            const int h = int(hour % 24);
            if (!append_records(text, req, where, date, h * 3600, (h + 1) * 3600, before, after))
                return ERANGE;  // a value did not fit its field
        }
        return 0;
    };
    // The disk starts on each 4 MiB as soon as it is written (a hint, whose
    // failure the flush at the commit reports), so that most of the file is
    // on it by then: that flush was most of a 60 s year's wall time.
    off_t written = off_t(header.size()), flushed = 0;
    auto write = [&](const std::string& text, long unit) {
        if (const int e = file_output::write_all(fd, text))
            return e;
        written += off_t(text.size());
        if (written - flushed >= early_flush_bytes) {
            ::sync_file_range(fd, flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
            flushed = written;
        }
        if (progress)
            progress(std::min(total, (unit + 1) * hours_per_unit), total);
        return 0;
    };
    const long in_flight = std::min(2L * threads, std::max(1L, bytes_in_flight / unit_bytes));
    return run_ordered(units, threads, in_flight, compute, write);
}

}  // namespace moongen
