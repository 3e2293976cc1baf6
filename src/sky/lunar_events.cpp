#include "lunar_events.hpp"

#include "interpolation.hpp"
#include "sun.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr double node_days = 0.5;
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
    for (int k = 0; k < 8; ++k)
        if (nodes.index[k] == i)
            return nodes.lon[k];
    const int k = nodes.next;
    nodes.next = (k + 1) % 8;
    nodes.index[k] = i;
    nodes.lon[k] = sun_longitude_tt(double(i) * node_days);
    return nodes.lon[k];
}

// The Sun's apparent longitude at JD(TT) tt, deg, not wrapped to 0..360.
double interpolated_sun(sun_nodes& nodes, double tt)
{
    const long i0 = long(std::floor(tt / node_days));
    points p{4, {}, {}};
    for (int k = 0; k < 4; ++k) {
        const long i = i0 - 1 + k;
        p.x[k] = double(k - 1);
        double lon = node_longitude(nodes, i);
        if (k > 0)  // unwrapped from the node before
            lon += 360 * std::round((p.y[k - 1] - lon) / 360);
        p.y[k] = lon;
    }
    return interpolate(p, tt / node_days - double(i0));
}

// The samples lo to lo + n - 1 of a window (counted from the first one
// put in it), as points in days from the earliest of them.
struct span {
    points time_phase, time_R, time_FI;
    double tt0;
};

const finder_sample& sample_at(const sample_window& w, long i)
{
    return w.last[i % 5];
}

span span_of(const sample_window& w, long lo, int n)
{
    span s{{n, {}, {}}, {n, {}, {}}, {n, {}, {}}, sample_at(w, lo).tt};
    for (int k = 0; k < n; ++k) {
        const finder_sample& x = sample_at(w, lo + k);
        const double t = x.tt - s.tt0;
        s.time_phase.x[k] = s.time_R.x[k] = s.time_FI.x[k] = t;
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
    if (std::floor(a / 90) == quarter)
        return;
    const span s = around(w, k, 4);
    const double t =
        crossing(s.time_phase, quarter * 90, sample_at(w, k - 1).tt - s.tt0, sample_at(w, k).tt - s.tt0, tolerance_days);
    const double R = interpolate(s.time_R, t);
    const double tt = s.tt0 + t + R * light_days_per_km;
    const int q = int(wrap_360(quarter * 90) / 90 + 0.5) % 4;
    add_pending(f, {phase_kind(q), utc_of_tt(tt), std::clamp(interpolate(s.time_FI, t), 0.0, 1.0)});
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
    const span s = around(w, k, 5);
    const double t = extremum(s.time_R, sample_at(w, k - 1).tt - s.tt0, sample_at(w, k + 1).tt - s.tt0, tolerance_days);
    add_pending(f, {minimum ? lunar_kind::perigee : lunar_kind::apogee, utc_of_tt(s.tt0 + t),
                    interpolate(s.time_R, t)});
}

void put(sample_window& w, const finder_sample& x)
{
    w.last[w.count % 5] = x;
    ++w.count;
}

// Hands on the pending events before JD(TT) until.
void release(lunar_finder& f, double until, std::vector<lunar_event>& out)
{
    const double utc = utc_of_tt(until);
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
    double dpsi, deps, epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3], rbpn[3][3], pv[2][3];
    eraPn06a(tt, 0, &dpsi, &deps, &epsa, rb, rp, rbp, rn, rbpn);
    eraRx(epsa + deps, rbpn);
    eraMoon98(tt, 0, pv);
    moon_state m{};
    eraRxp(rbpn, pv[0], m.ecl);
    // The phase angle at the Moon between the Sun (geometric, from the
    // Earth's heliocentric position) and the Earth.
    double pvh[2][3], pvb[2][3], to_sun[3], to_earth[3];
    eraEpv00(tt, 0, pvh, pvb);
    for (int i = 0; i < 3; ++i) {
        to_sun[i] = -pvh[0][i] - pv[0][i];
        to_earth[i] = -pv[0][i];
    }
    m.FI = (1 + eraPdp(to_sun, to_earth) / (eraPm(to_sun) * eraPm(to_earth))) / 2;
    return m;
}

// The elongation of the apparent Moon at JD(TT) tt, deg 0 to 360.
double direct_elongation(double tt)
{
    moon_state m = moon_at(tt);
    const double light = eraPm(m.ecl) * ERFA_DAU / 1000 * light_days_per_km;
    const moon_state seen = moon_at(tt - light);
    return wrap_360(std::atan2(seen.ecl[1], seen.ecl[0]) * ERFA_DR2D - sun_longitude_tt(tt));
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

double utc_of_stamp(int ymd, int hms, int utc_offset_min)
{
    double djm0, djm;
    eraCal2jd(ymd / 10000, ymd / 100 % 100, ymd % 100, &djm0, &djm);
    const int second = hms / 10000 * 3600 + hms / 100 % 100 * 60 + hms % 100 - utc_offset_min * 60;
    return djm0 + djm + second / ERFA_DAYSEC;
}

double previous_new_moon(double utc)
{
    // A synodic month is at most 29.9 days.
    double last = utc - 31;
    for (const lunar_event& e : phases_between(utc - 30.5, utc))
        if (e.kind == lunar_kind::new_moon && e.utc <= utc)
            last = e.utc;
    return last;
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

double elongation(double utc, double LG_deg, double R_km)
{
    // The apparent Moon at utc is the geometric Moon of R/c before; its
    // longitude moves by about 0.55" per second, so the step back is
    // taken at its mean rate.
    constexpr double moon_deg_per_day = 360 / 27.321582;
    const double lg = LG_deg - moon_deg_per_day * R_km * light_days_per_km;
    return wrap_360(lg - sun_longitude(utc));
}

lunar_finder make_lunar_finder()
{
    lunar_finder f{};
    for (long& i : f.sun.index)
        i = -1;  // no node: JD(TT) -0.5 is outside every year file
    return f;
}

void feed(lunar_finder& f, const moon_sample& m, std::vector<lunar_event>& out)
{
    finder_sample x{tt_of_utc(m.utc), 0, m.R_km, m.FI};
    x.phase = m.LG_deg - interpolated_sun(f.sun, x.tt);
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
        release(f, std::min(sample_at(f.every, n - 2).tt, sample_at(f.hourly, f.hourly.count - 3).tt), out);
}

void finish(lunar_finder& f, std::vector<lunar_event>& out)
{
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
