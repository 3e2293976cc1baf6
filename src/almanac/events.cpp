#include "events.hpp"

#include "interpolate.hpp"

#include <algorithm>
#include <cmath>

namespace almanac {
namespace {

// The samples of indices first..last that the window holds, as nodes in
// seconds from sample `at`, with value(p) for each.
template <class Value>
nodes around(const finder& f, std::int64_t at, std::int64_t first, std::int64_t last, Value value)
{
    const std::int64_t oldest = f.fed - f.held;
    const point& origin = f.window[at - oldest];
    nodes s{};
    for (std::int64_t k = std::max(first, oldest); k <= std::min(last, f.fed - 1); ++k) {
        const point& p = f.window[k - oldest];
        s.u[s.n] = p.t - origin.t;
        s.y[s.n] = value(p);
        ++s.n;
    }
    return s;
}

const point& sample_at(const finder& f, std::int64_t index)
{
    return f.window[index - (f.fed - f.held)];
}

double wrapped(double az)
{
    const double a = std::fmod(az, 360.0);
    return a < 0 ? a + 360 : a;
}

// The event at instant t, with the fraction of the window's sample nearest it.
event at_time(const finder& f, kind what, double t, double value)
{
    const point* nearest = &f.window[0];
    for (int k = 1; k < f.held; ++k)
        if (std::fabs(f.window[k].t - t) < std::fabs(nearest->t - t))
            nearest = &f.window[k];
    return {what, t, std::int64_t(std::floor(t + 0.5)), value, nearest->fi};
}

// A rise or set in the step from sample i to i + 1.
event crossing(const finder& f, kind what, std::int64_t i)
{
    const nodes el = around(f, i, i - 1, i + 2, [](const point& q) { return q.el; });
    const double u = poly_crossing(el, 0, sample_at(f, i + 1).t - sample_at(f, i).t);
    const nodes az = unwrapped(around(f, i, i - 1, i + 2, [](const point& q) { return q.az; }), sample_at(f, i).az);
    return at_time(f, what, sample_at(f, i).t + u, wrapped(poly_value(az, u)));
}

// The culmination at or next to sample i, a maximum; none when the fitted
// greatest elevation is not above the horizon.
void culmination(finder& f, std::int64_t i)
{
    const nodes el = around(f, i, i - 2, i + 2, [](const point& q) { return q.el; });
    const double t = sample_at(f, i).t;
    const peak top = poly_maximum(el, sample_at(f, i - 1).t - t, sample_at(f, i + 1).t - t);
    if (top.value > 0)
        f.out.events.push_back(at_time(f, kind::culmination, t + top.u, top.value));
}

// The azimuth's distance from the meridian's south (or north) point, -180
// to 180 degrees, positive to the west of south (to the east of north).
double from_meridian(double az, bool south)
{
    // Azimuths lie in [0, 360): one turn either way does, without the
    // cost of std::remainder on every sample.
    double d = az - (south ? 180.0 : 0.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d > 180 || d <= -180 ? std::remainder(d, 360.0) : d;
}

// Whether the step from a to b passes the meridian westward: through the
// south point with the azimuth increasing, through the north point with
// it decreasing. A jump of 180 degrees or more is a pass through the other
// point, or across the zenith, and no transit.
bool westward(double az_a, double az_b, bool south)
{
    const double d0 = from_meridian(az_a, south), d1 = from_meridian(az_b, south);
    const bool through = south ? (d0 < 0 && d1 >= 0) : (d0 >= 0 && d1 < 0);
    return through && std::fabs(d1 - d0) < 180;
}

// The upper transit in the step from sample i to i + 1, through the
// meridian point that westward found.
void transit(finder& f, std::int64_t i)
{
    const bool south = westward(sample_at(f, i).az, sample_at(f, i + 1).az, true);
    const double d0 = from_meridian(sample_at(f, i).az, south);
    // The distance east of the meridian point, negative before the transit
    // either way, so that the bisection sees one sign change.
    const nodes d = unwrapped(
        around(f, i, i - 1, i + 2, [&](const point& q) { return (south ? 1 : -1) * from_meridian(q.az, south); }),
        south ? d0 : -d0);
    const double u = d0 == 0 ? 0 : poly_crossing(d, 0, sample_at(f, i + 1).t - sample_at(f, i).t);
    const nodes el = around(f, i, i - 1, i + 2, [](const point& q) { return q.el; });
    f.out.events.push_back(at_time(f, kind::transit, sample_at(f, i).t + u, poly_value(el, u)));
}

void refine(finder& f, const finder::pending& w)
{
    switch (w.what) {
    case kind::rise:
    case kind::set:
        f.out.events.push_back(crossing(f, w.what, w.index));
        f.out.crossings.push_back(f.out.events.back().t);
        break;
    case kind::culmination:
        culmination(f, w.index);
        break;
    case kind::transit:
        transit(f, w.index);
        break;
    }
}

// Refines every waiting event whose two samples after it have come (all of
// them when every one is to go).
void refine_ready(finder& f, bool all)
{
    std::size_t kept = 0;
    for (const finder::pending& w : f.waiting) {
        if (all || w.index + 2 <= f.fed - 1)
            refine(f, w);
        else
            f.waiting[kept++] = w;
    }
    f.waiting.resize(kept);
}

}  // namespace

void feed(finder& f, const point& p)
{
    if (f.held > 0 && !(p.t > f.window[f.held - 1].t))
        return;
    if (f.fed == 0) {
        f.out.up_first = p.el > 0;
        f.out.first_t = p.t;
    }
    f.out.last_t = p.t;
    year_file::sample s{};
    s.El = p.el;
    const std::int64_t before = f.fed - 1;  // the sample before the step to p
    if (const auto found = year_file::feed(f.base, s, false)) {
        if (*found == year_file::event_kind::culmination)
            f.waiting.push_back({kind::culmination, before});
        else
            f.waiting.push_back({*found == year_file::event_kind::rise ? kind::rise : kind::set, before});
    }
    // A step passes the meridian only where the azimuth passes 180 degrees
    // or wraps through 0: the cheap test first, on every sample.
    const double az0 = f.held > 0 ? f.window[f.held - 1].az : 0;
    const bool near_meridian = f.held > 0 && ((az0 < 180) != (p.az < 180) || std::fabs(az0 - p.az) > 180);
    if (near_meridian && (westward(az0, p.az, true) || westward(az0, p.az, false)))
        f.waiting.push_back({kind::transit, before});
    if (f.held == 5) {
        std::copy(f.window + 1, f.window + 5, f.window);
        --f.held;
    }
    f.window[f.held++] = p;
    ++f.fed;
    refine_ready(f, false);
}

namespace {

// The first sample of the run from i on whose step from the sample before
// it may show an event: the finder's tests, or the meridian near. e1 and
// e2 are the elevations of the two samples before sample i, az1 the
// azimuth of the one just before.
std::size_t quiet_until(const point_run& run, std::size_t i, double e2, double e1, double az1)
{
    for (; i < run.n; ++i) {
        const double el = run.p[i].el, az = run.p[i].az;
        if (year_file::rises(e1, el) || year_file::sets(e1, el) || year_file::culminates(e2, e1, el) ||
            (az1 < 180) != (az < 180) || std::fabs(az1 - az) > 180)
            return i;
        e2 = e1;
        e1 = el;
        az1 = az;
    }
    return i;
}

// What feeding samples i to j - 1 of the run does when their steps show
// nothing and nothing waits: the window and the finder's last two take
// the last of them.
void pass_over(finder& f, const point_run& run, std::size_t i, std::size_t j)
{
    const std::size_t n = j - i;
    if (n >= 5) {
        std::copy(run.p + j - 5, run.p + j, f.window);
    } else {
        std::copy(f.window + n, f.window + 5, f.window);
        std::copy(run.p + i, run.p + j, f.window + 5 - n);
    }
    f.base.prev.El = f.window[3].el;
    f.base.latest.El = f.window[4].el;
    f.fed += std::int64_t(n);
    f.out.last_t = run.p[j - 1].t;
}

}  // namespace

void feed(finder& f, const point_run& run)
{
    std::size_t i = 0;
    while (i < run.n) {
        // Sample by sample while the window fills, an event waits for the
        // samples after it, or a sample could be left out as too early.
        if (!run.increasing || f.held < 5 || !f.waiting.empty() || !(run.p[i].t > f.window[4].t)) {
            feed(f, run.p[i++]);
            continue;
        }
        const std::size_t j = quiet_until(run, i, f.window[3].el, f.window[4].el, f.window[4].az);
        if (j > i)
            pass_over(f, run, i, j);
        if (j < run.n)
            feed(f, run.p[j]);
        i = j + 1;
    }
}

found finish(finder& f)
{
    refine_ready(f, true);
    std::stable_sort(f.out.events.begin(), f.out.events.end(),
                     [](const event& x, const event& y) { return x.t < y.t; });
    std::sort(f.out.crossings.begin(), f.out.crossings.end());
    return f.out;
}

found find_events(const std::vector<point>& samples)
{
    finder f;
    for (const point& p : samples)
        feed(f, p);
    return finish(f);
}

bool up_at(const found& f, double t)
{
    const auto passed = std::upper_bound(f.crossings.begin(), f.crossings.end(), t) - f.crossings.begin();
    return f.up_first != (passed % 2 == 1);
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
    default:
        return "transit";
    }
}

}  // namespace almanac
