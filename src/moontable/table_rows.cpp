/*
 * Turns a year, a month and a zone choice into a filled month_table. The date range goes to
 * almanac::read_dates, and what comes back is titled and then moved piece by piece into out.
 * Whatever needs the dates in r, such as the dark hours, has to run before those moves; the
 * eclipses come last, from the dates already in out.
 */
#include "table_rows.hpp"

#include "calendar.hpp"
#include "shown.hpp"

namespace moontable {

almanac::read_failure read_table(const std::string& dir, std::int32_t year, std::int32_t month,
                                 const std::optional<civil_time::zone>& tz, const std::string& tz_name,
                                 bool file_offset, bool dark_hours, month_table& out)
{
    // Month 0 spans 1 to 12; month 2 gives 2 to 2, so the range ends on February's last day.
    const std::int32_t first_month = month ? month : 1, last_month = month ? month : 12;
    almanac::dates_request request;
    request.dir = dir;
    request.year = year;
    request.first = {year, first_month, 1};
    request.last = {year, last_month, calendar::days_in_month(year, last_month)};
    request.tz = tz;
    request.file_offset = file_offset;
    almanac::dates_read r;
    const almanac::read_failure failed = almanac::read_dates(request, r);
    // An empty reason means success; on failure out is still as the caller passed it.
    if (!failed.reason.empty())
        return failed;
    // Safe to show: a foreign header is shown as it is.
    out.title = shown::shown_text(shown::header_title(r.header, r.parsed, tz ? tz_name : r.zone_name));
    out.where = r.parsed.where;
    out.zone = r.zone;
    // The last date's night runs into the next date's morning, which the
    // read's day of margin holds.
    if (dark_hours)
        out.dark = almanac::dark_nights(r.moon_track, r.days, almanac::next_noon(r.zone, r.days.back().date),
                                        r.parsed.where);
    out.days = std::move(r.days);
    out.moon = std::move(r.moon);
    out.undecided = std::move(r.notes);
    out.coarse = std::move(r.coarse);
    out.zone_note = std::move(r.zone_note);
    // front() and back() need at least one date.
    if (!out.days.empty())
        out.eclipses = table_eclipses(out.days.front().span.start, out.days.back().span.end, out.where);
    return {};
}

}  // namespace moontable
