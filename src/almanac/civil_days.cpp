#include "civil_days.hpp"

#include "calendar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace almanac {
namespace {

void consider(civil_day& d, const point& p)
{
    const double gap = std::fabs(p.t - d.noon);
    if (d.noon_gap < 0 || gap < d.noon_gap) {
        d.noon_gap = gap;
        d.noon_fraction = p.fi;
    }
}

all_day sky_of(const track& t, const civil_day& day)
{
    for (const event& e : day.events)
        if (e.what == kind::rise || e.what == kind::set)
            return all_day::crosses;
    if (!day.complete)
        return all_day::undecided;
    return *up_at(t, double(day.span.start)) ? all_day::up : all_day::down;
}

}  // namespace

double local_noon(const civil_time::zone& z, const civil_time::civil_date& d, const civil_time::utc_span& span)
{
    const std::int32_t offset = civil_time::to_civil(z, span.start + 43200).offset_s;
    // At an offset of +3600, noon falls 39600 seconds after the date's midnight in UTC.
    return double(civil_time::days_from_civil(d) * 86400 + 43200 - offset);
}

std::string clock_text(const civil_time::zone& z, std::int64_t second, bool seconds)
{
    const std::int32_t s = civil_time::to_civil(z, second).second_of_day;
    const std::int32_t shown = seconds ? s : s + 30;  // to the nearest minute
    char buf[40];
    char* p = calendar::put_padded(buf, shown / 3600, 2);
    *p++ = ':';
    p = calendar::put_padded(p, shown / 60 % 60, 2);
    if (seconds) {
        *p++ = ':';
        p = calendar::put_padded(p, shown % 60, 2);
    }
    return std::string(buf, p);
}

std::string marked_clock_text(const civil_time::zone& z, std::int64_t second, bool seconds)
{
    const civil_time::clock_pass pass = civil_time::pass_at(z, second);
    return clock_text(z, second, seconds) + (pass == civil_time::clock_pass::first    ? first_pass_mark
                                             : pass == civil_time::clock_pass::second ? second_pass_mark
                                                                                      : "");
}

std::vector<civil_day> civil_days(const civil_time::zone& z, const civil_time::civil_date& first,
                                  const civil_time::civil_date& last)
{
    std::vector<civil_day> days;
    for (std::int64_t n = civil_time::days_from_civil(first); n <= civil_time::days_from_civil(last); ++n) {
        civil_day day;
        day.date = civil_time::civil_from_days(n);
        day.span = civil_time::civil_day(z, day.date);
        if (day.span.end <= day.span.start)
            continue;
        day.noon = local_noon(z, day.date, day.span);
        days.push_back(std::move(day));
    }
    return days;
}

bool date_exists(const civil_time::zone& z, const civil_time::civil_date& d)
{
    const civil_time::utc_span span = civil_time::civil_day(z, d);
    return span.end > span.start;
}

civil_time::civil_date next_date(const civil_time::zone& z, const civil_time::civil_date& d)
{
    // Offsets stay within 25 hours of UTC (the zone's file is checked for
    // it), so one jump of the clocks skips at most two dates.
    std::int64_t n = civil_time::days_from_civil(d) + 1;
    for (int tries = 0; tries < 3 && !date_exists(z, civil_time::civil_from_days(n)); ++tries)
        ++n;
    return civil_time::civil_from_days(n);
}

void add_noon(std::vector<civil_day>& days, noon_cursor& c, const point& p)
{
    // The sample nearest a noon is the last before it or the first after:
    // with the times increasing, the first at or after each noon passed,
    // and each sample before the next noon, nearer than the one before.
    if (p.t < c.next_noon) {  // the common sample: no noon passed, a date left
        consider(days[c.next], p);
        return;
    }
    while (c.next < days.size() && days[c.next].noon <= p.t)
        consider(days[c.next++], p);
    if (c.next < days.size())
        consider(days[c.next], p);
    c.next_noon = c.next < days.size() ? days[c.next].noon : -std::numeric_limits<double>::infinity();
}

void file_events(const track& t, std::vector<civil_day>& days)
{
    // Each event to the date whose span holds it, found by bisection (the
    // dates are in order and their spans apart), in the order of the
    // parts and their events: a walk of every date for every event was
    // 400 k tests a year.
    for (civil_day& day : days)
        day.events.clear();
    for (const found& f : t.parts)
        for (const event& e : f.events) {
            const auto after = std::upper_bound(days.begin(), days.end(), e.second, [](std::int64_t s, const civil_day& d) {
                return s < d.span.start;
            });
            if (after != days.begin() && e.second < std::prev(after)->span.end)
                std::prev(after)->events.push_back(e);
        }
    for (civil_day& day : days) {
        day.complete = covers(t, double(day.span.start), double(day.span.end));
        day.sky = sky_of(t, day);
        const auto culm = std::find_if(day.events.begin(), day.events.end(),
                                       [](const event& e) { return e.what == kind::culmination; });
        day.fraction = culm != day.events.end() ? culm->fi : day.noon_fraction;
    }
}

}  // namespace almanac
