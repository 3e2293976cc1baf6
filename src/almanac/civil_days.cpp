#include "civil_days.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace almanac {
namespace {

void consider(civil_day& d, const point& p)
{
    const double gap = std::fabs(p.t - d.noon);
    if (d.noon_gap < 0 || gap < d.noon_gap) {
        d.noon_gap = gap;
        d.fraction = p.fi;
    }
}

all_day sky_of(const found& f, const civil_day& day)
{
    for (const event& e : day.events)
        if (e.what == kind::rise || e.what == kind::set)
            return all_day::crosses;
    if (!day.complete)
        return all_day::undecided;
    return up_at(f, double(day.span.start)) ? all_day::up : all_day::down;
}

}  // namespace

double local_noon(const civil_time::zone& z, const civil_time::civil_date& d, const civil_time::utc_span& span)
{
    const std::int32_t offset = civil_time::to_civil(z, span.start + 43200).offset_s;
    return double(civil_time::days_from_civil(d) * 86400 + 43200 - offset);
}

std::string clock_text(const civil_time::zone& z, std::int64_t second, bool seconds)
{
    const std::int32_t s = civil_time::to_civil(z, second).second_of_day;
    char buf[32];
    if (seconds)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", int((s + 30) / 3600), int((s + 30) / 60 % 60));
    return buf;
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
    // The sample nearest a noon is the last before it or the first after.
    while (c.next < days.size() && days[c.next].noon <= p.t)
        consider(days[c.next++], p);
    if (c.next < days.size())
        consider(days[c.next], p);
    if (c.next > 0)
        consider(days[c.next - 1], p);
}

void add_noon(std::vector<civil_day>& days, noon_cursor& c, const point_run& run)
{
    const point* p = run.p;
    const point* const end = run.p + run.n;
    if (!run.increasing) {
        for (; p < end; ++p)
            add_noon(days, c, *p);
        return;
    }
    while (p < end) {
        // A sample before the noon the cursor passed last (after a run
        // that went back in time) is taken alone.
        if (c.next > 0 && p->t < days[c.next - 1].noon) {
            add_noon(days, c, *p++);
            continue;
        }
        // Up to the next noon the cursor stays: the distance to that noon
        // only shrinks, so the last of those samples is the one for it,
        // and the distance to the noon before only grows, so the first.
        const double noon = c.next < days.size() ? days[c.next].noon : HUGE_VAL;
        const point* const at = std::lower_bound(p, end, noon, [](const point& q, double t) { return q.t < t; });
        if (at > p) {
            if (c.next < days.size())
                consider(days[c.next], at[-1]);
            if (c.next > 0)
                consider(days[c.next - 1], *p);
        }
        if (at == end)
            break;
        add_noon(days, c, *at);
        p = at + 1;
    }
}

void file_events(const found& f, std::vector<civil_day>& days)
{
    auto next = f.events.begin();
    for (civil_day& day : days) {
        day.complete = f.first_t <= double(day.span.start) && f.last_t >= double(day.span.end);
        while (next != f.events.end() && next->second < day.span.start)
            ++next;
        day.events.clear();
        for (auto e = next; e != f.events.end() && e->second < day.span.end; ++e)
            day.events.push_back(*e);
        day.sky = sky_of(f, day);
        const auto culm = std::find_if(day.events.begin(), day.events.end(),
                                       [](const event& e) { return e.what == kind::culmination; });
        if (culm != day.events.end())
            day.fraction = culm->fi;
    }
}

std::vector<civil_day> by_civil_date(const found& f, const std::vector<point>& samples, const civil_time::zone& z,
                                     const civil_time::civil_date& first, const civil_time::civil_date& last)
{
    std::vector<civil_day> days = civil_days(z, first, last);
    noon_cursor c;
    for (const point& p : samples)
        add_noon(days, c, p);
    file_events(f, days);
    return days;
}

}  // namespace almanac
