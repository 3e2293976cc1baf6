#include "year_points.hpp"

#include "civil_time.hpp"
#include "date_reader.hpp"
#include "query.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace almanac {
namespace {

// UTC seconds of a record's date and time in a file offset_s from UTC.
double instant(const moonrise::sample& s, std::int32_t offset_s)
{
    const civil_time::civil_date d{s.YMD / 10000, s.YMD / 100 % 100, s.YMD % 100};
    return double(civil_time::days_from_civil(d) * 86400 + moonrise::second_of_day(s.HMS) - offset_s);
}

// The file's offset from UTC in whole minutes, from a record's date and
// time against its Julian Date (UTC), for a header that does not say.
std::int32_t measured_offset(const moonrise::sample& s)
{
    const double utc = (s.T - 2440587.5) * 86400;
    return std::int32_t(std::lround((instant(s, 0) - utc) / 60) * 60);
}

bool valid_date(std::int32_t ymd)
{
    const std::int32_t m = ymd / 100 % 100, d = ymd % 100;
    return ymd > 0 && m >= 1 && m <= 12 && d >= 1 && d <= moonrise::days_in_month(ymd / 10000, m);
}

// Appends the block of ordinal day `ordinal`; an empty string or the reason.
std::string append_block(moonrise::dated_file& f, std::int64_t ordinal, year_points& out, bool first,
                         moonrise::date_samples& day)
{
    std::string why = moonrise::read_date(f, ordinal, day);
    if (!why.empty())
        return why;
    if (day.samples.empty() || !valid_date(day.samples.front().YMD))
        return "block for day " + std::to_string(ordinal) + " holds no valid date";
    if (first && !out.parsed.utc_offset_min)
        out.offset_s = measured_offset(day.samples.front());
    for (const moonrise::sample& s : day.samples) {
        const double t = instant(s, out.offset_s);
        if (!out.points.empty() && t <= out.points.back().t)
            return "block for day " + std::to_string(ordinal) + ": samples out of time order";
        out.points.push_back({t, s.El, s.Az, s.FI});
        out.step_s = std::gcd(out.step_s, moonrise::second_of_day(s.HMS));
    }
    return {};
}

bool same_observer(const moonrise::year_header& a, const moonrise::year_header& b)
{
    const bool place = a.where && b.where && a.where->lat_deg == b.where->lat_deg &&
                       a.where->lon_deg == b.where->lon_deg && a.where->height_m == b.where->height_m;
    return place && a.step_s == b.step_s && a.utc_offset_min == b.utc_offset_min;
}

// The next year's first date, when its file is there and made alike.
void append_next_year(const std::string& dir, std::int32_t year, year_points& out)
{
    out.next_path = moonrise::year_path(dir, year + 1);
    if (year >= 9999) {
        out.next_unused = "there is no year after 9999";
        return;
    }
    moonrise::dated_file next;
    std::string why = moonrise::open_dated(out.next_path, next);
    if (why.empty() && !same_observer(out.parsed, moonrise::parse_header(next.table.header)))
        why = "made for another observer, step or offset";
    moonrise::date_samples day;
    year_points more;
    more.parsed = out.parsed;
    more.offset_s = out.offset_s;
    if (why.empty())
        why = append_block(next, 1, more, false, day);
    if (!why.empty()) {
        out.next_unused = why;
        return;
    }
    for (const point& p : more.points)
        if (p.t > out.points.back().t)
            out.points.push_back(p);
}

}  // namespace

std::string read_year_points(const std::string& dir, std::int32_t year, std::int64_t first, std::int64_t last,
                             year_points& out)
{
    out = year_points{};
    moonrise::dated_file f;
    std::string why = moonrise::open_dated(moonrise::year_path(dir, year), f);
    out.path = f.path;
    if (!why.empty())
        return why;
    out.header = f.table.header;
    out.parsed = moonrise::parse_header(f.table.header);
    if (out.parsed.utc_offset_min)
        out.offset_s = *out.parsed.utc_offset_min * 60;
    const std::int64_t year_end = moonrise::countDays(year, 12, 31);
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, year_end);
    moonrise::date_samples day;
    for (std::int64_t ordinal = first; ordinal <= last && why.empty(); ++ordinal)
        why = append_block(f, ordinal, out, ordinal == first, day);
    if (!why.empty())
        return why;
    if (out.parsed.step_s)
        out.step_s = *out.parsed.step_s;
    if (last == year_end)
        append_next_year(dir, year, out);
    return {};
}

}  // namespace almanac
