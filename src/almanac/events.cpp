#include "events.hpp"

#include "interpolate.hpp"

#include <algorithm>
#include <cmath>

namespace almanac {
namespace {

// The samples first..last (clipped to the run) as nodes in seconds from
// sample at, with value(p) for each.
template <class Value>
nodes around(const std::vector<point>& p, std::ptrdiff_t at, std::ptrdiff_t first, std::ptrdiff_t last, Value value)
{
    nodes s{};
    first = std::max<std::ptrdiff_t>(first, 0);
    last = std::min<std::ptrdiff_t>(last, std::ptrdiff_t(p.size()) - 1);
    for (std::ptrdiff_t k = first; k <= last; ++k) {
        s.u[s.n] = p[std::size_t(k)].t - p[std::size_t(at)].t;
        s.y[s.n] = value(p[std::size_t(k)]);
        ++s.n;
    }
    return s;
}

double wrapped(double az)
{
    const double a = std::fmod(az, 360.0);
    return a < 0 ? a + 360 : a;
}

event at_time(kind what, double t, double value)
{
    return {what, t, std::int64_t(std::floor(t + 0.5)), value};
}

// A rise or set in the step from sample i to i + 1.
event crossing(const std::vector<point>& p, std::ptrdiff_t i)
{
    const nodes el = around(p, i, i - 1, i + 2, [](const point& q) { return q.el; });
    const double step = p[std::size_t(i + 1)].t - p[std::size_t(i)].t;
    const double u = poly_crossing(el, 0, step);
    const double ref = p[std::size_t(i)].az;
    const nodes az = unwrapped(around(p, i, i - 1, i + 2, [](const point& q) { return q.az; }), ref);
    const kind what = above_horizon(p[std::size_t(i + 1)].el) ? kind::rise : kind::set;
    return at_time(what, p[std::size_t(i)].t + u, wrapped(poly_value(az, u)));
}

// The culmination at or near sample i, a maximum: none when the fitted
// greatest elevation is not above the horizon.
void culmination(const std::vector<point>& p, std::ptrdiff_t i, std::vector<event>& out)
{
    const nodes el = around(p, i, i - 2, i + 2, [](const point& q) { return q.el; });
    const peak top = poly_maximum(el, p[std::size_t(i - 1)].t - p[std::size_t(i)].t,
                                  p[std::size_t(i + 1)].t - p[std::size_t(i)].t);
    if (above_horizon(top.value))
        out.push_back(at_time(kind::culmination, p[std::size_t(i)].t + top.u, top.value));
}

// The azimuth's distance from the meridian's south (or north) point, -180
// to 180 degrees, positive to the west of south (to the east of north).
double from_meridian(double az, bool south)
{
    return std::remainder(az - (south ? 180.0 : 0.0), 360.0);
}

// An upper transit in the step from sample i to i + 1: westward through
// the south point (azimuth increasing) or through the north point
// (decreasing); a jump of 180 degrees is a pass through the other point,
// or the Moon across the zenith, and no transit here.
void transit(const std::vector<point>& p, std::ptrdiff_t i, std::vector<event>& out)
{
    for (const bool south : {true, false}) {
        const double d0 = from_meridian(p[std::size_t(i)].az, south);
        const double d1 = from_meridian(p[std::size_t(i + 1)].az, south);
        const bool westward = south ? (d0 < 0 && d1 >= 0) : (d0 >= 0 && d1 < 0);
        if (!westward || std::fabs(d1 - d0) >= 180)
            continue;
        const nodes d = unwrapped(around(p, i, i - 1, i + 2, [&](const point& q) { return from_meridian(q.az, south); }), d0);
        // The crossing of d through zero, found on -d where d decreases, so
        // that the bisection sees the same signs either way.
        nodes f = d;
        for (int k = 0; k < f.n; ++k)
            f.y[k] = south ? d.y[k] : -d.y[k];
        const double step = p[std::size_t(i + 1)].t - p[std::size_t(i)].t;
        const double u = d0 == 0 ? 0 : poly_crossing(f, 0, step);
        const nodes el = around(p, i, i - 1, i + 2, [](const point& q) { return q.el; });
        out.push_back(at_time(kind::transit, p[std::size_t(i)].t + u, poly_value(el, u)));
    }
}

}  // namespace

bool above_horizon(double el)
{
    return el > 0;
}

bool rises_to_peak(double before, double at, double after)
{
    return at > before && at >= after;
}

found find_events(const std::vector<point>& p)
{
    found f;
    if (p.empty())
        return f;
    f.up_first = above_horizon(p.front().el);
    f.first_t = p.front().t;
    f.last_t = p.back().t;
    const std::ptrdiff_t n = std::ptrdiff_t(p.size());
    for (std::ptrdiff_t i = 0; i + 1 < n; ++i) {
        const std::size_t a = std::size_t(i), b = a + 1;
        if (i > 0 && rises_to_peak(p[a - 1].el, p[a].el, p[b].el))
            culmination(p, i, f.events);
        if (above_horizon(p[a].el) != above_horizon(p[b].el)) {
            f.events.push_back(crossing(p, i));
            f.crossings.push_back(f.events.back().t);
        }
        transit(p, i, f.events);
    }
    std::stable_sort(f.events.begin(), f.events.end(), [](const event& x, const event& y) { return x.t < y.t; });
    return f;
}

bool up_at(const found& f, double t)
{
    const auto passed = std::upper_bound(f.crossings.begin(), f.crossings.end(), t) - f.crossings.begin();
    return f.up_first != (passed % 2 == 1);
}

}  // namespace almanac
