#include "civil_days.hpp"

#include <algorithm>
#include <cmath>

namespace almanac {
namespace {

// The illuminated fraction of the sample nearest instant t.
double fraction_near(const std::vector<point>& samples, double t)
{
    if (samples.empty())
        return 0;
    auto it = std::lower_bound(samples.begin(), samples.end(), t, [](const point& p, double x) { return p.t < x; });
    if (it == samples.end())
        return samples.back().fi;
    if (it != samples.begin() && t - std::prev(it)->t <= it->t - t)
        --it;
    return it->fi;
}

// Local noon of a date as a UTC instant: 12 hours past local midnight at
// the offset in force 12 hours after the date began.
double local_noon(const civil_time::zone& z, const civil_time::civil_date& d, const civil_time::utc_span& span)
{
    const std::int32_t offset = civil_time::to_civil(z, span.start + 43200).offset_s;
    return double(civil_time::days_from_civil(d) * 86400 + 43200 - offset);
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

std::vector<civil_day> by_civil_date(const found& f, const std::vector<point>& samples, const civil_time::zone& z,
                                     const civil_time::civil_date& first, const civil_time::civil_date& last)
{
    std::vector<civil_day> days;
    auto next = f.events.begin();
    for (std::int64_t n = civil_time::days_from_civil(first); n <= civil_time::days_from_civil(last); ++n) {
        civil_day day{};
        day.date = civil_time::civil_from_days(n);
        day.span = civil_time::civil_day(z, day.date);
        day.complete = f.first_t <= double(day.span.start) && f.last_t >= double(day.span.end);
        while (next != f.events.end() && next->second < day.span.start)
            ++next;
        for (auto e = next; e != f.events.end() && e->second < day.span.end; ++e)
            day.events.push_back(*e);
        day.sky = sky_of(f, day);
        const auto culm = std::find_if(day.events.begin(), day.events.end(),
                                       [](const event& e) { return e.what == kind::culmination; });
        day.fraction = fraction_near(samples, culm != day.events.end() ? culm->t : local_noon(z, day.date, day.span));
        days.push_back(std::move(day));
    }
    return days;
}

}  // namespace almanac
