#include "year_writer.hpp"

#include <erfa.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace moongen {
namespace {

constexpr std::size_t record_bytes = 85;  // one record and its line feed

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

int write_all(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += std::size_t(n);
    }
    return 0;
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
    const int off = std::abs(req.utc_offset_s) / 60;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "Moon from eraMoon98 for observer lat %+.6f lon %+.6f deg height %.1f m (WGS84); "
                  "step %d s; time UTC%c%02d:%02d; fields: YMD yyyymmdd, HMS hhmmss, T JD(UTC), "
                  "R geocentric distance km, El upper-limb elevation deg (topocentric, 34' refraction), "
                  "Az azimuth deg east of north, FI illuminated fraction, LG apparent geocentric ecliptic longitude deg",
                  req.where.lat_deg, req.where.lon_deg, req.where.height_m, req.step_s,
                  req.utc_offset_s < 0 ? '-' : '+', off / 60, off % 60);
    return buf;
}

int blocks_in_year(int year)
{
    return int(mjd_of(year + 1, 1, 1) - mjd_of(year, 1, 1)) + 1;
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

int write_year(int fd, const year_request& req, int year, unsigned threads,
               const std::function<void(long, long)>& progress)
{
    if (int e = write_all(fd, header_line(req) + "\n"))
        return e;
    const site where = make_site(req.where);
    const long first_mjd = mjd_of(year, 1, 1) - 1;
    const int dates = blocks_in_year(year);
    const long total = long(dates) * 24;  // one chunk per hour of each date
    const long window = 2L * threads;

    // The slow terms at 0:00 and 12:00 of every date and at the end of the
    // last, a few hundred bytes each: computed first, on all threads.
    std::vector<slow_terms> halves(2 * std::size_t(dates) + 1);
    {
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                for (std::size_t i = t; i < halves.size(); i += threads)
                    halves[i] = half_day_terms(req, first_mjd + long(i / 2), int(i % 2));
            });
        for (std::thread& t : pool)
            t.join();
    }

    struct slot {
        std::string text;
        bool ready = false;
        bool refused = false;  // a value did not fit its field
    };
    std::vector<slot> ring(static_cast<std::size_t>(window));
    std::mutex mu;
    std::condition_variable cv;
    long claimed = 0, written = 0;
    bool stop = false;

    auto worker = [&] {
        for (;;) {
            long chunk;
            {
                std::unique_lock<std::mutex> lock(mu);
                cv.wait(lock, [&] { return stop || claimed >= total || claimed < written + window; });
                if (stop || claimed >= total)
                    return;
                chunk = claimed++;
            }
            const long date = chunk / 24;
            std::string text;
            const bool fits =
                append_hour(text, req, where, first_mjd + date, int(chunk % 24), &halves[2 * std::size_t(date)]);
            std::lock_guard<std::mutex> lock(mu);
            slot& s = ring[std::size_t(chunk % window)];
            s.text = std::move(text);
            s.refused = !fits;
            s.ready = true;
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(worker);

    int error = 0;
    for (long chunk = 0; chunk < total && !error; ++chunk) {
        std::string text;
        bool refused;
        {
            std::unique_lock<std::mutex> lock(mu);
            slot& s = ring[std::size_t(chunk % window)];
            cv.wait(lock, [&] { return s.ready; });
            text.swap(s.text);
            refused = s.refused;
            s.ready = false;
            written = chunk + 1;
            cv.notify_all();
        }
        error = refused ? ERANGE : write_all(fd, text);
        if (progress && !error)
            progress(chunk + 1, total);
    }
    {
        std::lock_guard<std::mutex> lock(mu);
        stop = true;
        cv.notify_all();
    }
    for (std::thread& t : pool)
        t.join();
    return error;
}

}  // namespace moongen
