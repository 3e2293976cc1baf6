#include "table_rows.hpp"

#include "calendar.hpp"
#include "date_view.hpp"
#include "year_header.hpp"
#include "year_points.hpp"

namespace moontable {
namespace {

// The dates' instants and noons, for the Moon's phases.
std::vector<sky::day_span> spans_of(const std::vector<almanac::civil_day>& days)
{
    std::vector<sky::day_span> spans;
    for (const almanac::civil_day& d : days)
        spans.push_back({d.span.start, d.span.end, d.noon});
    return spans;
}

}  // namespace

std::string read_table(const std::string& dir, std::int32_t year, std::int32_t month,
                       const std::optional<civil_time::zone>& tz, const std::string& tz_name, month_table& out,
                       std::string& path)
{
    const std::int32_t first_month = month ? month : 1, last_month = month ? month : 12;
    const civil_time::civil_date first{year, first_month, 1};
    const civil_time::civil_date last{year, last_month, year_file::days_in_month(year, last_month)};
    // The zone is known once the header and the first record are.
    almanac::year_source y;
    almanac::finder finder;
    almanac::noon_cursor noon;
    sky::moon_days_state moon;
    bool zoned = false;
    // The dates once the file's offset is known (from its first sample, or
    // its header when no sample is read).
    auto start = [&] {
        out.zone = tz ? *tz : civil_time::fixed_zone(y.offset_s);
        out.days = almanac::civil_days(out.zone, first, last);
        moon = sky::start_moon_days(spans_of(out.days));
        zoned = true;
    };
    const std::string why = almanac::read_points(
        dir, year, year_file::countDays(year, first_month, 1), year_file::countDays(year, last.month, last.day),
        y, [&](const almanac::point_run& run) {
            if (!zoned)
                start();
            almanac::add_noon(out.days, noon, run);
            almanac::feed(finder, run);
            sky::feed_points(moon, run);
        });
    path = y.path;
    if (!why.empty())
        return why;
    if (tz && !y.offset_known)
        return "the header gives no UTC offset, nor do the records' times, so --tz cannot place them";
    // Safe to show: a foreign header is shown as it is.
    out.title = date_view::shown_text(date_view::header_title(y.header, y.parsed, tz ? tz_name : ""));
    out.where = y.parsed.where;
    if (!zoned)
        start();
    out.moon = sky::finish(moon);
    const almanac::found f = almanac::finish(finder);
    almanac::file_events(f, out.days);
    if (!out.days.empty())
        out.undecided = almanac::undecided_text(y, f, out.zone, double(out.days.front().span.start),
                                                double(out.days.back().span.end));
    out.coarse = almanac::coarse_step_text(y);
    return {};
}

}  // namespace moontable
