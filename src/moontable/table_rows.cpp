#include "table_rows.hpp"

#include "date_reader.hpp"
#include "query.hpp"
#include "year_header.hpp"
#include "year_points.hpp"

namespace moontable {
namespace {

std::string title_of(const almanac::year_points& y, const std::optional<civil_time::zone>& tz,
                     const std::string& tz_name)
{
    if (!y.parsed.where)
        return moonrise::header_text(y.header) + (tz ? "; times " + tz_name : "");
    std::string title = "Moon at " + moonrise::place_text(*y.parsed.where) + "; times ";
    title += tz ? tz_name : moonrise::offset_text(y.offset_s / 60);
    if (y.parsed.step_s)
        title += "; step " + std::to_string(*y.parsed.step_s) + " s";
    return title;
}

// The local time of instant t, "2026-12-31 23:59:00".
std::string local_text(const civil_time::zone& z, double t)
{
    const civil_time::civil_instant c = civil_time::to_civil(z, std::int64_t(t));
    std::string s = civil_time::rfc3339(c);
    s[10] = ' ';
    return s.substr(0, 19);
}

// What the samples leave open about the dates shown: the end of the data
// before the last date ends (the next year's file missing or not used),
// or its start after the first date begins.
std::string undecided_text(const almanac::year_points& y, const month_table& t)
{
    if (t.days.empty() || y.points.empty())
        return {};
    std::string why;
    if (!t.days.front().complete && y.points.front().t > double(t.days.front().span.start))
        why = "events before " + local_text(t.zone, y.points.front().t) + " (the file's first sample) cannot be decided";
    if (!t.days.back().complete && y.points.back().t < double(t.days.back().span.end)) {
        if (!why.empty())
            why += "; ";
        why += "events after " + local_text(t.zone, y.points.back().t) +
               " (the last sample) cannot be decided: " + y.next_path + ": " + y.next_unused;
    }
    return why;
}

}  // namespace

std::string read_table(const std::string& dir, std::int32_t year, std::int32_t month,
                       const std::optional<civil_time::zone>& tz, const std::string& tz_name, month_table& out,
                       std::string& path)
{
    // The month's blocks and one each side: a zone's dates may begin and
    // end up to a day from the file's.
    const std::int64_t first_day = moonrise::countDays(year, month ? month : 1, 1) - 1;
    const std::int64_t last_day =
        moonrise::countDays(year, month ? month : 12, moonrise::days_in_month(year, month ? month : 12)) + 1;
    almanac::year_points y;
    const std::string why = almanac::read_year_points(dir, year, first_day, last_day, y);
    path = y.path;
    if (!why.empty())
        return why;
    out.title = title_of(y, tz, tz_name);
    out.zone = tz ? *tz : civil_time::fixed_zone(y.offset_s);
    const almanac::found f = almanac::find_events(y.points);
    const civil_time::civil_date first{year, month ? month : 1, 1};
    const civil_time::civil_date last{year, month ? month : 12, moonrise::days_in_month(year, month ? month : 12)};
    out.days = almanac::by_civil_date(f, y.points, out.zone, first, last);
    out.undecided = undecided_text(y, out);
    return {};
}

}  // namespace moontable
