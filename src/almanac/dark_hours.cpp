/*
 * Works out when the sky is dark by taking the Moon's time above the horizon away from the Sun's
 * night band. dark_nights drives it: for each noon-to-noon night it asks moon_up for the Moon's
 * spans and, only when they are known, has dark_spans subtract them from sun_light_of's bands.
 * Nothing is kept between calls.
 */
#include "dark_hours.hpp"

#include "moon_days.hpp"

#include <algorithm>

namespace almanac {

std::vector<sun_light> sun_light_of(const sky::observer& where, double start, double end)
{
    const double from = sky::jd_of_unix(start), to = sky::jd_of_unix(end);
    std::vector<sun_light> out;
    for (const sky::light_span& l : sky::light_spans(sky::sun_crossings(sky::make_site(where), from, to), from, to))
        out.push_back({sky::unix_of_jd(l.from), sky::unix_of_jd(l.to), l.band});
    if (!out.empty()) {  // the ends exactly, not through the Julian Date and back
        out.front().from = start;
        out.back().to = end;
    }
    return out;
}

std::optional<std::vector<time_span>> moon_up(const track& t, double from, double to)
{
    for (const found& f : t.parts) {
        if (!(f.first_t <= from && f.last_t >= to))
            continue;
        std::vector<time_span> up;
        bool is_up = up_at(f, from);
        double since = from;
        // A crossing at exactly from is skipped here because up_at has already counted it in
        // is_up; taking it again would invert every span after it.
        for (auto c = std::upper_bound(f.crossings.begin(), f.crossings.end(), from);
             c != f.crossings.end() && *c < to; ++c) {
            if (is_up)
                up.push_back({since, *c});
            is_up = !is_up;
            since = *c;
        }
        if (is_up)
            up.push_back({since, to});
        // An empty list means the Moon stays down throughout, unlike nullopt, which means unknown.
        return up;
    }
    return std::nullopt;
}

std::vector<time_span> dark_spans(const std::vector<sun_light>& light, const std::vector<time_span>& up)
{
    std::vector<time_span> dark;
    for (const sun_light& l : light) {
        if (l.band != sky::light::night)
            continue;
        // The night band less the Moon's spans: walk them in order.
        double at = l.from;
        for (const time_span& u : up) {
            // With night 100 to 200 and the Moon up 50 to 120 and 150 to 160, at moves to 120,
            // then 160, leaving 120 to 150 and 160 to 200.
            if (u.to <= at || u.from >= l.to)
                continue;
            if (u.from > at)
                dark.push_back({at, u.from});
            at = std::max(at, u.to);
        }
        if (at < l.to)
            dark.push_back({at, l.to});
    }
    return dark;
}

double dark_seconds(const night_dark& n)
{
    // An undecided night also sums to 0, so check decided to tell it from one without dark.
    double s = 0;
    for (const time_span& d : n.dark)
        s += d.to - d.from;
    return s;
}

std::vector<night_dark> dark_nights(const track& t, const std::vector<civil_day>& days, double next_noon,
                                    const std::optional<sky::observer>& where)
{
    std::vector<night_dark> nights;
    for (std::size_t i = 0; i < days.size(); ++i) {
        night_dark n;
        n.start = days[i].noon;
        n.end = i + 1 < days.size() ? days[i + 1].noon : next_noon;
        const std::optional<std::vector<time_span>> up = where ? moon_up(t, n.start, n.end) : std::nullopt;
        n.decided = bool(up);
        if (up)
            n.dark = dark_spans(sun_light_of(*where, n.start, n.end), *up);
        nights.push_back(std::move(n));
    }
    return nights;
}

double next_noon(const civil_time::zone& z, const civil_time::civil_date& d)
{
    const civil_time::civil_date next = almanac::next_date(z, d);
    return local_noon(z, next, civil_time::civil_day(z, next));
}

}  // namespace almanac
