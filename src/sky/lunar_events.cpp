#include "lunar_events.hpp"

#include "interpolate.hpp"
#include "sun.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr double node_days = 1;
// Perigee and apogee are found on samples at least this far apart: near
// an extremum the distance changes by under a metre a minute, so the file's
// 1 m resolution would make minute samples show false extrema; an hour
// apart they differ by a kilometre there.
constexpr double hourly_days = (3600 - 0.5) / ERFA_DAYSEC;
constexpr double tolerance_days = 0.01 / ERFA_DAYSEC;
constexpr double light_days_per_km = 1000 / ERFA_CMPS / ERFA_DAYSEC;

double wrap_360(double deg)
{
    const double d = std::fmod(deg, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// The Sun's apparent longitude at node i (JD(TT) i * node_days), from the
// cache or computed into it.
double node_longitude(sun_nodes& nodes, long i)
{
    return node_value(nodes.lon, i, [](long k) {
        double moon[2][3];
        ephemeris::wobble_moon(double(k) * node_days, moon);
        return ephemeris::sun_longitude_with_moon(double(k) * node_days, moon);
    });
}

}  // namespace

double sun_from_nodes(sun_nodes& nodes, double tt)
{
    // The four nodes of the interval, unwrapped, kept while tt stays in it.
    const long i0 = long(std::floor(tt / node_days));
    if (i0 != nodes.interval) {
        for (int k = 0; k < 4; ++k) {
            double lon = node_longitude(nodes, i0 - 1 + k);
            if (k > 0)  // unwrapped from the node before
                lon += 360 * std::round((nodes.around[k - 1] - lon) / 360);
            nodes.around[k] = lon;
        }
        nodes.interval = i0;
    }
    // Lagrange's cubic through the nodes at -1, 0, 1 and 2.
    const double x = tt / node_days - double(i0), y = nodes.around[0], z = nodes.around[1], u = nodes.around[2],
                 v = nodes.around[3];
    return -y * x * (x - 1) * (x - 2) / 6 + z * (x + 1) * (x - 1) * (x - 2) / 2 - u * (x + 1) * x * (x - 2) / 2 +
           v * (x + 1) * x * (x - 1) / 6;
}

namespace {

// The samples lo to lo + n - 1 of a window (counted from the first one
// put in it), as the almanac's interpolation nodes in days from the
// earliest of them.
struct span {
    interpolation::nodes time_phase, time_R, time_FI;
    double tt0;
};

const finder_sample& sample_at(const sample_window& w, long i)
{
    return w.last[i % 5];
}

span span_of(const sample_window& w, long lo, int n)
{
    span s{{{}, {}, n}, {{}, {}, n}, {{}, {}, n}, sample_at(w, lo).tt};
    for (int k = 0; k < n; ++k) {
        const finder_sample& x = sample_at(w, lo + k);
        const double t = x.tt - s.tt0;
        s.time_phase.u[k] = s.time_R.u[k] = s.time_FI.u[k] = t;
        s.time_phase.y[k] = x.phase;
        s.time_R.y[k] = x.R_km;
        s.time_FI.y[k] = x.FI;
    }
    return s;
}

// The first of the n samples (4 for a phase, 5 for an extremum, fewer when
// the window has had fewer) most nearly centred on sample k.
span around(const sample_window& w, long k, int n)
{
    n = int(std::min(long(n), w.count));
    return span_of(w, std::clamp(k - 2, 0L, w.count - n), n);
}

void add_pending(lunar_finder& f, const lunar_event& e)
{
    const auto at = std::upper_bound(f.pending.begin(), f.pending.end(), e,
                                     [](const lunar_event& a, const lunar_event& b) { return a.utc < b.utc; });
    f.pending.insert(at, e);
}

// A principal phase in the interval from sample k - 1 to sample k.
void test_phase(lunar_finder& f, long k)
{
    const sample_window& w = f.every;
    const double a = sample_at(w, k - 1).phase, b = sample_at(w, k).phase;
    const double quarter = std::floor(b / 90);
    // The elongation falling through a quarter is no phase: no Moon does
    // that, though a made-up file may, and its numbers may be too large to
    // unwrap.
    if (!std::isfinite(a) || !std::isfinite(b) || std::floor(a / 90) == quarter || b < a)
        return;
    span s = around(w, k, 4);
    for (int i = 0; i < s.time_phase.n; ++i)  // the quarter as the zero to find
        s.time_phase.y[i] -= quarter * 90;
    const double t = interpolation::poly_crossing(s.time_phase, sample_at(w, k - 1).tt - s.tt0, sample_at(w, k).tt - s.tt0);
    const double R = interpolation::poly_value(s.time_R, t);
    const double tt = s.tt0 + t + R * light_days_per_km;
    const int q = int(wrap_360(quarter * 90) / 90 + 0.5) % 4;
    add_pending(f, {phase_kind(q), utc_of_tt(tt), std::clamp(interpolation::poly_value(s.time_FI, t), 0.0, 1.0)});
}

// Perigee or apogee at sample k of the hourly window: nearer than both
// neighbours (or farther), the tie going to the later sample.
void test_extremum(lunar_finder& f, long k)
{
    const sample_window& w = f.hourly;
    const double before = sample_at(w, k - 1).R_km, at = sample_at(w, k).R_km, after = sample_at(w, k + 1).R_km;
    const bool minimum = before > at && at <= after, maximum = before < at && at >= after;
    if (!minimum && !maximum)
        return;
    span s = around(w, k, 5);
    interpolation::nodes greatest = s.time_R;  // the nearest point as the greatest of -R
    for (int i = 0; minimum && i < greatest.n; ++i)
        greatest.y[i] = -greatest.y[i];
    const interpolation::peak p =
        interpolation::poly_maximum(greatest, sample_at(w, k - 1).tt - s.tt0, sample_at(w, k + 1).tt - s.tt0);
    add_pending(f, {minimum ? lunar_kind::perigee : lunar_kind::apogee, utc_of_tt(s.tt0 + p.u),
                    minimum ? -p.value : p.value});
}

void put(sample_window& w, const finder_sample& x)
{
    w.last[w.count % 5] = x;
    ++w.count;
}

// Hands on the pending events before JD(UTC) utc.
void release(lunar_finder& f, double utc, std::vector<lunar_event>& out)
{
    auto end = f.pending.begin();
    while (end != f.pending.end() && end->utc < utc)
        ++end;
    out.insert(out.end(), f.pending.begin(), end);
    f.pending.erase(f.pending.begin(), end);
}

// The geocentric Moon at JD(TT) tt: its geometric position on the true
// ecliptic and equinox of date (au), and its illuminated fraction.
struct moon_state {
    double ecl[3];
    double FI;
};

moon_state moon_at(double tt)
{
    double r[3][3], pv[2][3];
    ecliptic_of_date(tt, r);
    ephemeris::moon_at(tt, 0, pv);
    moon_state m{};
    eraRxp(r, pv[0], m.ecl);
    // The phase angle at the Moon between the Sun (geometric) and the
    // Earth, as moongen's FI.
    double sun[3], to_sun[3], to_earth[3];
    ephemeris::geometric_sun(ephemeris::earth_at(tt, 0), sun);
    for (int i = 0; i < 3; ++i) {
        to_sun[i] = sun[i] - pv[0][i];
        to_earth[i] = -pv[0][i];
    }
    m.FI = ephemeris::illuminated_fraction(to_sun, to_earth);
    return m;
}

double longitude_in(double r[3][3], double p[3])
{
    double ecl[3];
    eraRxp(r, p, ecl);
    return std::atan2(ecl[1], ecl[0]) * ERFA_DR2D;
}

// The elongation of the apparent Moon at JD(TT) tt, deg 0 to 360: the
// Moon R/c earlier, the apparent Sun, one frame for both. The Sun's Earth
// is the barycentre's nodes' with the Moon at tt (ephemeris_test holds it
// to eraEpv00 within 0.5 km), a tenth of eraEpv00's cost there.
double direct_elongation(double tt)
{
    double r[3][3], pv[2][3], sun[3];
    ecliptic_of_date(tt, r);
    ephemeris::moon_at(tt, 0, pv);
    ephemeris::apparent_sun(ephemeris::earth_with_moon(tt, pv), sun);
    ephemeris::moon_at(tt - eraPm(pv[0]) * ERFA_DAU / 1000 * light_days_per_km, 0, pv);
    return wrap_360(longitude_in(r, pv[0]) - longitude_in(r, sun));
}

}  // namespace

double moon_longitude_tt(double tt)
{
    moon_state m = moon_at(tt);
    return wrap_360(std::atan2(m.ecl[1], m.ecl[0]) * ERFA_DR2D);
}

double moon_distance_tt(double tt)
{
    moon_state m = moon_at(tt);
    return eraPm(m.ecl) * ERFA_DAU / 1000;
}

std::vector<lunar_event> phases_between(double from, double to)
{
    constexpr double scan_days = 0.25;
    std::vector<lunar_event> found;
    const double tt_from = tt_of_utc(from), tt_to = tt_of_utc(to);
    double t0 = tt_from, e0 = direct_elongation(t0);
    while (t0 < tt_to) {
        const double t1 = std::min(t0 + scan_days, tt_to), e1 = direct_elongation(t1);
        // The elongation grows by about 3 deg in the step: a quarter
        // crossed is one whose number changes, across 360 too.
        const int q0 = int(e0 / 90), q1 = int(e1 / 90);
        if (q0 != q1) {
            const double target = q1 * 90.0;
            const auto past = [&](double t) {
                const double e = direct_elongation(t);
                return wrap_360(e - target + 180) >= 180;
            };
            double a = t0, b = t1;
            while (b - a > tolerance_days) {
                const double m = a + (b - a) / 2;
                (past(m) ? b : a) = m;
            }
            const double tt = a + (b - a) / 2;
            found.push_back({phase_kind(q1), utc_of_tt(tt), moon_at(tt).FI});
        }
        t0 = t1;
        e0 = e1;
    }
    return found;
}

double previous_new_moon(double utc)
{
    // Back by the elongation at the mean rate, then the secant method on
    // the elongation made continuous about 0: a handful of evaluations.
    constexpr double mean_rate = 360 / 29.530589;  // deg per day
    const auto signed_elongation = [](double tt) {
        const double e = direct_elongation(tt);
        return e > 180 ? e - 360 : e;
    };
    double end = tt_of_utc(utc);
    for (int month = 0; month < 3; ++month) {
        double t0 = end - direct_elongation(end) / mean_rate, e0 = signed_elongation(t0);
        double t1 = t0 - e0 / mean_rate, e1 = signed_elongation(t1);
        for (int k = 0; k < 20 && std::fabs(t1 - t0) > tolerance_days && e1 != e0; ++k) {
            const double t2 = t1 - e1 * (t1 - t0) / (e1 - e0);
            t0 = t1, e0 = e1;
            t1 = t2, e1 = signed_elongation(t1);
        }
        if (t1 <= end + tolerance_days)
            return utc_of_tt(std::min(t1, end));
        end -= 29.0 / 2;  // found the next one: look half a month earlier
    }
    return utc_of_tt(end);
}

moon_phase phase_between(double elongation_deg)
{
    const double e = wrap_360(elongation_deg);
    if (e < 90)
        return moon_phase::waxing_crescent;
    if (e < 180)
        return moon_phase::waxing_gibbous;
    if (e < 270)
        return moon_phase::waning_gibbous;
    return moon_phase::waning_crescent;
}

moon_phase principal_phase(lunar_kind kind)
{
    switch (kind) {
    case lunar_kind::first_quarter: return moon_phase::first_quarter;
    case lunar_kind::full_moon: return moon_phase::full_moon;
    case lunar_kind::last_quarter: return moon_phase::last_quarter;
    default: return moon_phase::new_moon;
    }
}

const char* phase_name(moon_phase phase)
{
    switch (phase) {
    case moon_phase::new_moon: return "new moon";
    case moon_phase::waxing_crescent: return "waxing crescent";
    case moon_phase::first_quarter: return "first quarter";
    case moon_phase::waxing_gibbous: return "waxing gibbous";
    case moon_phase::full_moon: return "full moon";
    case moon_phase::waning_gibbous: return "waning gibbous";
    case moon_phase::last_quarter: return "last quarter";
    case moon_phase::waning_crescent: return "waning crescent";
    }
    return "";
}

const char* kind_name(lunar_kind kind)
{
    switch (kind) {
    case lunar_kind::new_moon: return "new moon";
    case lunar_kind::first_quarter: return "first quarter";
    case lunar_kind::full_moon: return "full moon";
    case lunar_kind::last_quarter: return "last quarter";
    case lunar_kind::perigee: return "perigee";
    case lunar_kind::apogee: return "apogee";
    }
    return "";
}

lunar_kind phase_kind(int quarter)
{
    constexpr lunar_kind kinds[] = {lunar_kind::new_moon, lunar_kind::first_quarter, lunar_kind::full_moon,
                                    lunar_kind::last_quarter};
    return kinds[((quarter % 4) + 4) % 4];
}

namespace {

// The apparent Moon at an instant is the geometric Moon of R/c before; its
// longitude moves by about 0.55" per second, so the step back is taken at
// its mean rate (within 0.1").
double apparent_longitude(double LG_deg, double R_km)
{
    constexpr double moon_deg_per_day = 360 / 27.321582;
    return LG_deg - moon_deg_per_day * R_km * light_days_per_km;
}

}  // namespace

double elongation(double utc, double LG_deg, double R_km)
{
    return wrap_360(apparent_longitude(LG_deg, R_km) - sun_longitude(utc));
}

double geometric_to_apparent(double elongation_deg, double R_km)
{
    return wrap_360(apparent_longitude(elongation_deg, R_km));
}

lunar_finder make_lunar_finder()
{
    lunar_finder f{};
    f.sun.lon = ephemeris::empty_node_cache<double, 8>();
    f.sun.interval = -1;
    f.tt_day = -1e9;
    return f;
}

namespace {

// Takes sample m into the windows and tests what it settles.
void take(lunar_finder& f, const moon_sample& m, std::vector<lunar_event>& out)
{
    // TT - UTC is taken once a day, where it changes only by a leap second
    // at the day's end; every time before 1972, when it drifted.
    const double day = std::floor(m.utc - 0.5);
    if (day != f.tt_day || m.utc < 2441317.5) {
        f.tt_day = day;
        f.tt_minus_utc_days = tt_minus_utc_s(m.utc) / 86400;
    }
    finder_sample x{m.utc + f.tt_minus_utc_days, m.utc, 0, m.R_km, m.FI};
    x.phase = m.LG_deg - sun_from_nodes(f.sun, x.tt);
    if (f.every.count > 0)  // unwrapped from the sample before: the elongation only grows
        x.phase += 360 * std::round((sample_at(f.every, f.every.count - 1).phase - x.phase) / 360);
    else
        x.phase = wrap_360(x.phase);
    // Each interval's phase once the sample after it is in; the first one
    // with the same four samples as the second.
    put(f.every, x);
    const long n = f.every.count;
    if (n == 4)
        test_phase(f, 1);
    if (n >= 4)
        test_phase(f, n - 2);
    // Each hourly sample's extremum once two more are in; the first one
    // with the same five as the second.
    const long m_before = f.hourly.count;
    if (m_before == 0 || x.tt - sample_at(f.hourly, m_before - 1).tt >= hourly_days) {
        put(f.hourly, x);
        const long k = f.hourly.count;
        if (k == 5)
            test_extremum(f, 1);
        if (k >= 5)
            test_extremum(f, k - 3);
    }
    // Phases are settled up to sample n - 2, extrema up to the hourly
    // sample k - 3 (the next test looks at k - 2 and its neighbours).
    if (n >= 4 && f.hourly.count >= 5)
        release(f, std::min(sample_at(f.every, n - 2).utc, sample_at(f.hourly, f.hourly.count - 3).utc), out);
}

}  // namespace

bool held_back(double last_taken, double utc)
{
    return utc - last_taken < hourly_days;
}

void feed(lunar_finder& f, const moon_sample& m, std::vector<lunar_event>& out)
{
    if (!finite(m))
        return;
    // Samples closer than an hour to the last one taken are held back: the
    // cubic through hourly samples gives the phases of minute samples
    // within 0.03 s, at a sixtieth of the work. The last one fed is taken
    // at the end.
    if (f.every.count > 0 && held_back(sample_at(f.every, f.every.count - 1).utc, m.utc)) {
        f.held = m;
        f.holding = true;
        return;
    }
    f.holding = false;
    take(f, m, out);
}

void finish(lunar_finder& f, std::vector<lunar_event>& out)
{
    if (f.holding) {
        f.holding = false;
        take(f, f.held, out);
    }
    const long n = f.every.count;
    if (n >= 4)
        test_phase(f, n - 1);
    else
        for (long k = 1; k < n; ++k)
            test_phase(f, k);
    const long k = f.hourly.count;
    if (k >= 5)
        test_extremum(f, k - 2);
    else
        for (long c = 1; c + 1 < k; ++c)
            test_extremum(f, c);
    out.insert(out.end(), f.pending.begin(), f.pending.end());
    f.pending.clear();
}

}  // namespace sky
