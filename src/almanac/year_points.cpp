#include "year_points.hpp"

#include "calendar.hpp"
#include "ordered_units.hpp"
#include "civil_time.hpp"
#include "year_path.hpp"
#include "year_table.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

namespace almanac {
namespace {

// Days from 1970-01-01 of the date of block `ordinal` of `year`'s file.
std::int64_t block_day(std::int32_t year, std::int64_t ordinal)
{
    return civil_time::days_from_civil({year, 1, 1}) - 1 + ordinal;
}

// UTC seconds of a sample of the block that holds day `day` (from 1970).
double instant(std::int64_t day, const year_file::sample& s, std::int32_t offset_s)
{
    // date_view::second_of_day, inline: this runs for every sample.
    const std::int32_t hms = s.HMS;
    return double(day * 86400 + std::int64_t(hms / 10000) * 3600 + hms / 100 % 100 * 60 + hms % 100 - offset_s);
}

// The file's offset from UTC from a sample's date and time against its
// Julian Date (UTC), for a header that does not say: when it is a whole
// number of minutes within 14 hours, to T's 86 ms.
void measure_offset(std::int32_t year, std::int64_t ordinal, const year_file::sample& s, year_source& out)
{
    const double off = instant(block_day(year, ordinal), s, 0) - (s.T - 2440587.5) * 86400;
    const double minutes = std::round(off / 60);
    if (std::fabs(off - minutes * 60) < 1 && std::fabs(minutes) <= 14 * 60) {
        out.offset_s = std::int32_t(minutes * 60);
        out.offset_known = true;
    }
}

// The fields a point takes (LG and R for the phases and the apsides); T
// too while the file's offset is to be measured from it.
constexpr year_file::field_set point_fields = year_file::field_HMS | year_file::field_El | year_file::field_Az |
                                              year_file::field_FI | year_file::field_LG | year_file::field_R;

bool same_observer(const year_file::year_header& a, const year_file::year_header& b)
{
    const bool place = a.where && b.where && a.where->lat_deg == b.where->lat_deg &&
                       a.where->lon_deg == b.where->lon_deg && a.where->height_m == b.where->height_m;
    return place && a.step_s == b.step_s && a.utc_offset_min == b.utc_offset_min;
}

// Samples gathered into runs: handed on when `size` are held (a bounded
// buffer, so that no block's length can make the memory grow) and at the
// end of what is read. Without `each`, the samples past `size` are left
// out and `overflowed` is set.
struct run_buffer {
    std::vector<point> points;
    const std::function<void(const point_run&)>* each;
    std::size_t size;
    bool increasing = true;  // the points' times, so far
    bool overflowed = false;

    void flush()
    {
        if (!points.empty())
            (*each)({points.data(), points.size(), increasing});
        points.clear();
        increasing = true;
    }
    void add(const point& p)
    {
        if (points.size() >= size) {
            if (!each) {
                overflowed = true;
                return;
            }
            flush();
        }
        increasing = increasing && (points.empty() || p.t > points.back().t);
        points.push_back(p);
    }
};

// The dates asked for: a block on either side of first..last that the
// file lacks only leaves its hours undecided; any other failure ends the
// reading.
struct block_range {
    std::int32_t year;
    std::int64_t first, last;
    std::int32_t offset_s;
};

// Adds the samples of the blocks a..b of r to the buffer, stopping at the
// first failure: an empty string, or why (the samples before it added).
std::string add_blocks(date_view::dated_file& f, const block_range& r, std::int64_t a, std::int64_t b, run_buffer& out)
{
    for (std::int64_t ordinal = a; ordinal <= b && !out.overflowed; ++ordinal) {
        const std::int64_t day = block_day(r.year, ordinal);
        const std::string why = date_view::read_block(f, ordinal, [&](const year_file::sample& s) {
            out.add({instant(day, s, r.offset_s), s.El, s.Az, s.FI, s.LG, s.R});
        });
        const bool margin = ordinal < r.first || ordinal > r.last;
        if (!why.empty() && !(margin && why == year_file::no_block(ordinal)))
            return why;
    }
    return {};
}

// The next year's first date, when its file is there and made alike.
void read_next_year(const std::string& dir, std::int32_t year, year_source& out, run_buffer& buffer)
{
    out.next_path = year_file::year_path(dir, year + 1);
    if (year >= 9999) {
        out.next_unused = "there is no year after 9999";
        return;
    }
    date_view::dated_file next;
    std::string why = date_view::open_dated(out.next_path, next);
    if (why.empty() && !same_observer(out.parsed, year_file::parse_header(next.table.header)))
        why = "not made for the same observer, step and offset";
    if (why.empty()) {
        next.reader->convert_only(point_fields);
        why = add_blocks(next, {year + 1, 1, 1, out.offset_s}, 1, 1, buffer);
        buffer.flush();
    }
    out.next_unused = why;
}

// Runs read on the calling thread hold at most `run_size` samples (a
// worker's unit is one run); blocks of at most `parallel_block` bytes are
// read on worker threads, in units of about `unit_bytes` of text, with at
// most `ahead_bytes` of text read ahead of the calling thread (their
// samples take some 0.6 of that for moongen's 85-byte records, three
// times it for the shortest records there are).
constexpr std::size_t run_size = 4096;
constexpr std::int64_t parallel_block = 2 << 20, unit_bytes = 120 << 10, ahead_bytes = 4 << 20;
// The shortest record: eight one-digit numbers, each with a space or
// line feed after it.
constexpr std::int64_t min_record_bytes = 16;

// A worker's own reader of the file, opened again at its first unit.
struct block_worker {
    date_view::dated_file f;
    bool opened = false, usable = false;
};

// A unit's samples, or that the calling thread is to read it: a unit that
// failed on the worker (the calling thread then meets the failure itself,
// as reading in turn does), or that holds more samples than its blocks'
// length allows a year file's (a file whose blocks differ in length).
struct unit_points {
    std::vector<point> points;
    bool increasing = true, redo = false;
};

// The blocks a..b of r on worker threads, handed to the buffer in order.
// After the first unit to be read here, the workers leave every unit they
// have not begun to the calling thread too.
std::string read_in_parallel(date_view::dated_file& f, const block_range& r, std::int64_t a, std::int64_t b,
                             run_buffer& buffer)
{
    const std::int64_t day_size = std::max<std::int64_t>(f.table.day_size, 1);
    const long per_unit = long(std::clamp<std::int64_t>(unit_bytes / day_size, 1, 64));
    const long units = long((b - a + 1 + per_unit - 1) / per_unit);
    const std::size_t most = std::size_t(per_unit * day_size / min_record_bytes + 1);
    const unsigned threads = ordered::usable_threads(8);
    const long ahead = long(std::clamp<std::int64_t>(ahead_bytes / (per_unit * day_size), 2, 2 * threads));
    auto from = [&](long unit) { return a + unit * per_unit; };
    auto to = [&](long unit) { return std::min<std::int64_t>(b, from(unit) + per_unit - 1); };
    std::atomic<bool> irregular{false};
    auto compute = [&](block_worker& w, long unit, unit_points& out) {
        run_buffer unit_buffer{std::move(out.points), nullptr, most};
        unit_buffer.points.clear();
        bool redo = irregular.load(std::memory_order_relaxed);
        try {
            if (!redo && !w.opened) {
                w.opened = true;
                w.usable = date_view::open_again(f, w.f).empty();
                if (w.usable)
                    w.f.reader->convert_only(point_fields);
            }
            redo = redo || !w.usable || !add_blocks(w.f, r, from(unit), to(unit), unit_buffer).empty() ||
                   unit_buffer.overflowed;
        } catch (const std::bad_alloc&) {
            redo = true;
        }
        if (redo)
            irregular.store(true, std::memory_order_relaxed);
        out.points = std::move(unit_buffer.points);
        out.increasing = unit_buffer.increasing;
        out.redo = redo;
    };
    std::string why;
    auto take = [&](unit_points& u, long unit) {
        if (u.redo) {
            why = add_blocks(f, r, from(unit), to(unit), buffer);
        } else {
            buffer.points.swap(u.points);
            buffer.increasing = u.increasing;
        }
        buffer.flush();
        return why.empty();
    };
    ordered::run<block_worker, unit_points>(units, threads, ahead, compute, take);
    return why;
}

}  // namespace

std::string read_points(const std::string& dir, std::int32_t year, std::int64_t first, std::int64_t last,
                        year_source& out, const std::function<void(const point_run&)>& each)
{
    out = year_source{};
    date_view::dated_file f;
    std::string why = date_view::open_dated(year_file::year_path(dir, year), f);
    out.path = f.path;
    if (!why.empty())
        return why;
    out.header = f.table.header;
    out.parsed = year_file::parse_header(f.table.header);
    if (out.parsed.utc_offset_min) {
        out.offset_s = *out.parsed.utc_offset_min * 60;
        out.offset_known = true;
    }
    const std::int64_t year_end = year_file::days_in_year(year);
    const std::int64_t a = std::max<std::int64_t>(first - 1, 0), b = std::min(last + 1, year_end);
    run_buffer buffer{{}, &each, run_size};
    // The first sample's T gives the offset the header does not; a block
    // missing on either side leaves it to the next.
    f.reader->convert_only(point_fields | year_file::field_T);
    for (std::int64_t ordinal = a; ordinal <= std::min(b, a + 1) && !out.offset_known; ++ordinal) {
        year_file::sample s{};
        if (!year_file::seek_block(*f.reader, f.table, ordinal).empty() ||
            f.reader->next(s).step != year_file::record_step::record)
            continue;
        measure_offset(year, ordinal, s, out);
        break;
    }
    f.reader->convert_only(point_fields);
    const block_range r{year, first, last, out.offset_s};
    // A few blocks are read here; more, of common lengths, on worker threads.
    if (a + 4 <= b && f.table.day_size <= parallel_block)
        why = read_in_parallel(f, r, a, b, buffer);
    else if (a <= b)
        why = add_blocks(f, r, a, b, buffer);
    buffer.flush();
    if (!why.empty())
        return why;
    if (last + 1 > year_end)
        read_next_year(dir, year, out, buffer);
    return {};
}

namespace {

// The local time of instant t, "2026-12-31 23:59:00".
std::string local_text(const civil_time::zone& z, double t)
{
    std::string s = civil_time::rfc3339(civil_time::to_civil(z, std::int64_t(t)));
    s[10] = ' ';
    return s.substr(0, 19);
}

}  // namespace

std::string undecided_text(const year_source& y, const found& f, const civil_time::zone& z, double start, double end)
{
    if (f.last_t < f.first_t)
        return {};
    std::string why;
    if (f.first_t > start)
        why = "events before " + local_text(z, f.first_t) + " (the file's first sample) cannot be decided";
    if (f.last_t < end) {
        if (!why.empty())
            why += "; ";
        why += "events after " + local_text(z, f.last_t) + " (the last sample) cannot be decided";
        if (!y.next_unused.empty())
            why += ": " + y.next_path + ": " + y.next_unused;
    }
    return why;
}

std::string coarse_step_text(const year_source& y)
{
    if (!y.parsed.step_s || *y.parsed.step_s <= longest_step_s)
        return {};
    return y.path + ": a step of " + std::to_string(*y.parsed.step_s) + " s is too long for the almanac's times, " +
           "which want at most " + std::to_string(longest_step_s) + " s (moongen's default is 60 s)";
}

}  // namespace almanac
