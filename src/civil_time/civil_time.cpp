#include "civil_time.hpp"

#include "zone_rule.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <chrono>

namespace civil_time {
namespace {

using seconds = std::chrono::seconds;
using sys_seconds = date::sys_time<seconds>;

// Local minus UTC at an instant, seconds.
std::int32_t offset_at(const zone& z, sys_seconds t)
{
    if (!z.iana)
        return z.fixed_offset_s;
    return std::int32_t(info_at(*z.iana, t).offset.count());
}

}  // namespace

zone iana_zone(const date::time_zone& z)
{
    return zone{&z, 0};
}

zone fixed_zone(std::int32_t offset_s)
{
    return zone{nullptr, offset_s};
}

civil_instant to_civil(const zone& z, std::int64_t unix_s)
{
    const std::int32_t offset = offset_at(z, sys_seconds{seconds{unix_s}});
    const std::int64_t local = unix_s + offset;
    // Floor division, so that instants before 1970 fall on the right date.
    const std::int64_t day = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    return {civil_from_days(day), std::int32_t(local - day * 86400), offset};
}

clock_pass pass_at(const zone& z, std::int64_t unix_s)
{
    if (!z.iana)
        return clock_pass::once;
    const sys_seconds t{seconds{unix_s}};
    // Periods that reach past these bounds are the database's first and
    // last, with none beyond them to ask for.
    const sys_seconds earliest{date::sys_days{date::year{1000} / 1 / 1}};
    const sys_seconds latest{date::sys_days{date::year{9000} / 1 / 1}};
    const date::sys_info now = info_at(*z.iana, t);
    if (now.begin > earliest) {
        // Put back at the start of this period: its first seconds show
        // again the last ones of the period before.
        const std::chrono::seconds back = info_at(*z.iana, now.begin - seconds{1}).offset - now.offset;
        if (back > seconds{0} && t < now.begin + back)
            return clock_pass::second;
    }
    if (now.end < latest) {
        const std::chrono::seconds back = now.offset - info_at(*z.iana, now.end).offset;
        if (back > seconds{0} && t >= now.end - back)
            return clock_pass::first;
    }
    return clock_pass::once;
}

utc_span civil_day(const zone& z, const civil_date& d)
{
    const std::int64_t day = days_from_civil(d);
    auto first_instant = [&](std::int64_t local_day) -> std::int64_t {
        if (!z.iana)
            return local_day * 86400 - z.fixed_offset_s;
        const date::local_seconds midnight{seconds{local_day * 86400}};
        // At a midnight that the clocks skip, choose::earliest gives the
        // instant of the switch, the date's first; at one they show twice,
        // the first of the two.
        return to_sys_earliest(*z.iana, midnight).time_since_epoch().count();
    };
    return {first_instant(day), first_instant(day + 1)};
}

std::string rfc3339(const civil_instant& c)
{
    char time[48];
    char* p = time;
    *p++ = 'T';
    p = calendar::put_padded(p, c.second_of_day / 3600, 2);
    *p++ = ':';
    p = calendar::put_padded(p, c.second_of_day / 60 % 60, 2);
    *p++ = ':';
    p = calendar::put_padded(p, c.second_of_day % 60, 2);
    std::string text = calendar::iso_date_text(c.date);
    text.append(time, p);
    return text += calendar::offset_text(c.offset_s);
}

}  // namespace civil_time
