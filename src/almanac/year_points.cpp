#include "year_points.hpp"

#include "calendar.hpp"
#include "civil_time.hpp"
#include "year_path.hpp"
#include "year_table.hpp"

#include <algorithm>
#include <cmath>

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

// The next year's first date, when its file is there and made alike.
void read_next_year(const std::string& dir, std::int32_t year, year_source& out,
                    const std::function<void(const point&)>& each)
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
        why = date_view::read_block(next, 1, [&](const year_file::sample& s) {
            each({instant(block_day(year + 1, 1), s, out.offset_s), s.El, s.Az, s.FI, s.LG, s.R});
        });
    }
    out.next_unused = why;
}

}  // namespace

std::string read_points(const std::string& dir, std::int32_t year, std::int64_t first, std::int64_t last,
                        year_source& out, const std::function<void(const point&)>& each)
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
    bool measured = out.offset_known;
    f.reader->convert_only(point_fields | (measured ? 0 : year_file::field_T));
    for (std::int64_t ordinal = std::max<std::int64_t>(first - 1, 0); ordinal <= std::min(last + 1, year_end);
         ++ordinal) {
        const std::int64_t day = block_day(year, ordinal);
        why = date_view::read_block(f, ordinal, [&](const year_file::sample& s) {
            if (!measured) {
                measure_offset(year, ordinal, s, out);
                measured = true;
            }
            each({instant(day, s, out.offset_s), s.El, s.Az, s.FI, s.LG, s.R});
        });
        // A block on either side that the file lacks only leaves its hours
        // undecided.
        const bool margin = ordinal < first || ordinal > last;
        if (!why.empty() && !(margin && why == year_file::no_block(ordinal)))
            return why;
    }
    if (last + 1 > year_end)
        read_next_year(dir, year, out, each);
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
