#include "events.hpp"

#include "elevation.hpp"
#include "interpolate.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace almanac {
namespace {

using interpolation::nodes;
using interpolation::peak;
using interpolation::poly_crossing;
using interpolation::poly_maximum;
using interpolation::poly_value;
using interpolation::unwrapped;

const point& sample_at(const finder& f, std::int64_t index)
{
    return f.window[index & (finder::kept - 1)];
}

// The indices of the samples the window holds: oldest..fed - 1.
std::int64_t oldest(const finder& f)
{
    return std::max<std::int64_t>(0, f.fed - finder::kept);
}

// The samples of indices first..last that the window holds, as nodes in
// seconds from sample `at`, with value(p) for each.
template <class Value>
nodes around(const finder& f, std::int64_t at, std::int64_t first, std::int64_t last, Value value)
{
    const point& origin = sample_at(f, at);
    nodes s{};
    for (std::int64_t k = std::max(first, oldest(f)); k <= std::min(last, f.fed - 1); ++k) {
        const point& p = sample_at(f, k);
        s.u[s.n] = p.t - origin.t;
        s.y[s.n] = value(p);
        ++s.n;
    }
    return s;
}

double wrapped(double az)
{
    const double a = std::fmod(az, 360.0);
    return a < 0 ? a + 360 : a;
}

// The event at instant t, with the fraction of the window's sample nearest it.
event at_time(const finder& f, kind what, double t, double value, double el)
{
    const point* nearest = &sample_at(f, f.fed - 1);
    for (std::int64_t k = oldest(f); k < f.fed; ++k)
        if (std::fabs(sample_at(f, k).t - t) < std::fabs(nearest->t - t))
            nearest = &sample_at(f, k);
    return {what, t, std::int64_t(std::floor(t + 0.5)), value, nearest->fi, el};
}

// A rise or set in the step from sample i to i + 1.
event crossing(const finder& f, kind what, std::int64_t i)
{
    const nodes el = around(f, i, i - 1, i + 2, [](const point& q) { return q.el; });
    const double u = poly_crossing(el, 0, sample_at(f, i + 1).t - sample_at(f, i).t);
    const nodes az = unwrapped(around(f, i, i - 1, i + 2, [](const point& q) { return q.az; }), sample_at(f, i).az);
    return at_time(f, what, sample_at(f, i).t + u, wrapped(poly_value(az, u)), 0);
}

constexpr double deg = 3.14159265358979323846 / 180;

// The sine of azimuth az (0 to 360 degrees): positive east of the
// meridian, exactly 0 on it.
double east_sine(double az)
{
    // Each difference is exact, so the meridian's points give sin(0).
    if (az <= 90)
        return std::sin(az * deg);
    if (az < 270)
        return std::sin((180 - az) * deg);
    return std::sin((az - 360) * deg);
}

// The components of the direction to the Moon's centre (east, north,
// up), smooth through the zenith, where the azimuth swings through up to
// 180 degrees within a few samples and the elevation has a sharp top: at
// samples first..last that the window holds, as nodes in seconds from
// sample `at`, each sample's centre found once.
struct components {
    nodes east, north, up;
};

components directions(const finder& f, std::int64_t at, std::int64_t first, std::int64_t last)
{
    const double t0 = sample_at(f, at).t;
    components c{};
    for (std::int64_t k = std::max(first, oldest(f)); k <= std::min(last, f.fed - 1); ++k) {
        const point& p = sample_at(f, k);
        const double h = centre_elevation(p.el, p.r) * deg, across = std::cos(h);
        const int n = c.up.n++;
        c.east.u[n] = c.north.u[n] = c.up.u[n] = p.t - t0;
        c.east.y[n] = across * east_sine(p.az);
        c.north.y[n] = across * std::cos(p.az * deg);
        c.up.y[n] = std::sin(h);
    }
    c.east.n = c.north.n = c.up.n;
    return c;
}

// The geometric elevation of the Moon's centre at u (seconds from the
// nodes' origin), from the direction interpolated through them (well
// conditioned from the three components, where from the up component
// alone it is not near the zenith).
double centre_at(const components& c, double u)
{
    const double e = poly_value(c.east, u), n = poly_value(c.north, u), z = poly_value(c.up, u);
    return std::atan2(z, std::hypot(e, n)) / deg;
}

// The culmination of the highest samples first..last (equal where more
// than one), between the samples either side of them: the greatest sine
// of the centre's elevation by the quartic through the five samples
// around their middle; none when it is not above the horizon.
void culmination(finder& f, std::int64_t first, std::int64_t last)
{
    // A top flatter than the window is long (equal samples all day, in a
    // file no ephemeris wrote) is refined at the oldest sample held.
    const std::int64_t middle = std::max(first + (last - first) / 2, oldest(f));
    const components c = directions(f, middle, middle - 2, middle + 2);
    const double t = sample_at(f, middle).t;
    const std::int64_t before = std::max(first - 1, oldest(f)), after = std::min(last + 1, f.fed - 1);
    const peak top = poly_maximum(c.up, sample_at(f, before).t - t, sample_at(f, after).t - t);
    const double h = centre_at(c, top.u), el = file_el(h, sample_at(f, middle).r);
    if (el > 0)
        f.out.events.push_back(at_time(f, kind::culmination, t + top.u, apparent_elevation(h), el));
}

// The upper transit in the step from sample i (east of the meridian) to
// i + 1 (on it or west of it): where the cubic through the east component
// at the four samples around the step is 0.
void transit(finder& f, std::int64_t i)
{
    const components c = directions(f, i, i - 1, i + 2);
    const double east_at_i = c.east.y[i - std::max(i - 1, oldest(f))];
    const double u = east_at_i > 0
                         ? poly_crossing(c.east, 0, sample_at(f, i + 1).t - sample_at(f, i).t)
                         : 0;  // at the zenith
    const double h = centre_at(c, u);
    f.out.events.push_back(
        at_time(f, kind::transit, sample_at(f, i).t + u, apparent_elevation(h), file_el(h, sample_at(f, i).r)));
}

void refine(finder& f, const finder::pending& w)
{
    switch (w.what) {
    case kind::rise:
    case kind::set:
        f.out.events.push_back(crossing(f, w.what, w.first));
        f.out.crossings.push_back(f.out.events.back().t);
        break;
    case kind::culmination:
        culmination(f, w.first, w.last);
        break;
    case kind::transit:
        transit(f, w.first);
        break;
    }
}

// Refines every waiting event whose two samples after it have come (all of
// them when every one is to go).
void refine_ready(finder& f, bool all)
{
    std::size_t kept = 0;
    for (const finder::pending& w : f.waiting) {
        if (all || w.last + 2 <= f.fed - 1)
            refine(f, w);
        else
            f.waiting[kept++] = w;
    }
    f.waiting.resize(kept);
}

// Whether a direction of azimuth az lies east of the meridian plane.
bool east(double az)
{
    return az > 0 && az < 180;
}

// The events that the step from the latest sample to p shows, waiting
// for the samples after them.
void step(finder& f, const point& latest, const point& p)
{
    const std::int64_t before = f.fed - 1;  // the sample before the step to p
    if (p.el != latest.el) {
        if (const auto found = year_file::step_event(f.before_el, latest.el, p.el))
            f.waiting.push_back({*found, *found == kind::culmination ? before - f.tied : before, before});
        f.before_el = latest.el;
        f.tied = 0;
    } else {
        ++f.tied;
    }
    // The upper transit: from east of the meridian to west of it (the
    // lower transit passes the other way), through the south point or,
    // where the Moon passes north of the zenith, the north point.
    if (east(latest.az) && !east(p.az))
        f.waiting.push_back({kind::transit, before, before});
}

}  // namespace

void feed(finder& f, const point& p)
{
    if (f.fed > 0) {
        const point& latest = sample_at(f, f.fed - 1);
        if (!(p.t > latest.t))
            return;
        step(f, latest, p);
    } else {
        f.out.up_first = p.el > 0;
        f.out.first_t = p.t;
    }
    f.window[f.fed & (finder::kept - 1)] = p;
    ++f.fed;
    if (!f.waiting.empty())
        refine_ready(f, false);
}

found finish(finder& f)
{
    if (f.fed > 0)
        f.out.last_t = sample_at(f, f.fed - 1).t;
    refine_ready(f, true);
    std::stable_sort(f.out.events.begin(), f.out.events.end(),
                     [](const event& x, const event& y) { return x.t < y.t; });
    std::sort(f.out.crossings.begin(), f.out.crossings.end());
    return f.out;
}

bool up_at(const found& f, double t)
{
    const auto passed = std::upper_bound(f.crossings.begin(), f.crossings.end(), t) - f.crossings.begin();
    return f.up_first != (passed % 2 == 1);
}

bool covers(const track& t, double start, double end)
{
    for (const found& f : t.parts)
        if (f.first_t <= start && f.last_t >= end)
            return true;
    return false;
}

std::optional<bool> up_at(const track& t, double at)
{
    for (const found& f : t.parts)
        if (f.first_t <= at && at <= f.last_t)
            return up_at(f, at);
    return std::nullopt;
}

const char* kind_name(kind k)
{
    switch (k) {
    case kind::rise:
        return "rise";
    case kind::set:
        return "set";
    case kind::culmination:
        return "culmination";
    case kind::transit:
        break;
    }
    return "transit";
}

}  // namespace almanac
