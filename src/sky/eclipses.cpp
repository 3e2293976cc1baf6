#include "eclipses.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sky {
namespace {

// Danjon's Earth: the radius at latitude 45 deg, enlarged by 1/85 for the
// atmosphere (see eclipses.hpp).
constexpr double earth_km = 6378.137 * 0.998340 * (1 + 1.0 / 85);
constexpr double sun_km = 695700;
constexpr double moon_km = 1737.4;
constexpr double au_km = ERFA_DAU / 1000;
constexpr double light_days_per_km = 1000 / ERFA_CMPS / ERFA_DAYSEC;
constexpr double tolerance_days = 0.01 / ERFA_DAYSEC;
constexpr double horizon_refraction_deg = 34.0 / 60;

// Meeus's mean lunation: the mean new moon of lunation 0 (2000 January 6,
// JD(TT)) and the mean synodic month. The true full moon lies within 0.7 d
// of the mean one, and the greatest eclipse within half an hour of the
// full moon.
constexpr double lunation_0 = 2451550.09766;
constexpr double synodic_days = 29.530588861;
constexpr double search_days = 1.0;
// Half the longest eclipse from P1 to P4 is under 3 hours: a contact lies
// within this of the greatest eclipse.
constexpr double half_span_days = 0.25;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The screen of a mean full moon, all km, z the Moon's distance from the
// mean ecliptic of date (eraEcm06's pole) at the mean full moon:
// - r >= |z| - axis_tilt_km at any instant: the axis (the anti-Sun's
//   apparent direction) is within 5" of the ecliptic (the Sun's latitude
//   stays under 1.5"; the ecliptic turns by 0.002" in a day), which at the
//   Moon's distance is under 9.9 km;
// - within search_days of it z changes by at most z_rate_km * search_days:
//   |dz/dt| over 1960-2100 is at most 8802.4 km/day (eraMoon98 every 30
//   min: the Moon's speed times the sine of its orbit's inclination);
// - p <= earth_km + d / s * (sun_km + earth_km), 8384.9 km, with the
//   Moon's distance d under 406800 km (406710.9 km at most, measured with
//   the above) and the Sun's s over 0.983 au (0.98329 at perihelion).
// A lunation with |z| above their sum plus the Moon's radius plus
// screen_margin_km (for eraMoon98 against moon_between's nodes, 2e-6", and
// what the bounds above leave out) cannot meet the penumbra within the
// search: the search itself would find r >= p + moon_km there.
constexpr double axis_tilt_km = 10;
constexpr double z_rate_km = 8900;
constexpr double max_moon_km = 406800;
constexpr double min_sun_km = 0.983 * au_km;
constexpr double max_penumbra_km = earth_km + max_moon_km / min_sun_km * (sun_km + earth_km);
constexpr double screen_margin_km = 200;

double mean_full_moon(long n)
{
    return lunation_0 + (double(n) + 0.5) * synodic_days;
}

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The shadow at the Moon when its geometric place is that of JD(TT) tt: r,
// the distance of the Moon's centre from the axis, and the umbra's and
// penumbra's radii k and p in the plane through the Moon square to the
// axis, all km; the Moon's geocentric distance, km.
struct shadow {
    double r, k, p, moon_distance;
};

shadow shadow_at(double tt)
{
    double pv[2][3], sun[3], geometric[3];
    ephemeris::moon_between(tt, 0, pv);
    const ephemeris::earth_state e = ephemeris::earth_with_moon(tt, pv);
    ephemeris::apparent_sun(e, sun);
    ephemeris::geometric_sun(e, geometric);
    const double sun_distance = std::sqrt(dot(geometric, geometric)) * au_km;
    double moon[3];
    for (int i = 0; i < 3; ++i)
        moon[i] = pv[0][i] * au_km;
    // u: the Moon's distance along the axis, which points away from the
    // Sun; the cones meet the Earth's sphere and the Sun's at u = 0 and
    // u = -sun_distance.
    const double u = -dot(moon, sun);
    double off_axis[3];
    for (int i = 0; i < 3; ++i)
        off_axis[i] = moon[i] + u * sun[i];
    shadow s{};
    s.r = std::sqrt(dot(off_axis, off_axis));
    s.k = earth_km - u / sun_distance * (sun_km - earth_km);
    s.p = earth_km + u / sun_distance * (sun_km + earth_km);
    s.moon_distance = std::sqrt(dot(moon, moon));
    return s;
}

// The least r between JD(TT) a and b, where r falls and then rises (the
// Moon's path past the axis is all but straight over days): golden section.
double least_r(double a, double b)
{
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = shadow_at(x1).r, f2 = shadow_at(x2).r;
    while (b - a > tolerance_days) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = shadow_at(x1).r;
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = shadow_at(x2).r;
        }
    }
    return (a + b) / 2;
}

// The limb's contact with an edge: r minus the distance from the axis at
// which the Moon's limb touches the umbra's or penumbra's edge.
enum class edge { penumbra_outside, umbra_outside, umbra_inside };

double beyond(const shadow& s, edge e)
{
    switch (e) {
    case edge::penumbra_outside: return s.r - (s.p + moon_km);
    case edge::umbra_outside: return s.r - (s.k + moon_km);
    case edge::umbra_inside: return s.r - (s.k - moon_km);
    }
    return 0;
}

// The instant between JD(TT) outside (beyond > 0) and inside (< 0) at
// which the limb meets the edge: bisection.
double meet(double outside, double inside, edge e)
{
    while (std::fabs(inside - outside) > tolerance_days) {
        const double m = outside + (inside - outside) / 2;
        (beyond(shadow_at(m), e) > 0 ? outside : inside) = m;
    }
    return outside + (inside - outside) / 2;
}

// The eclipse whose greatest phase is at JD(TT) tt (the Moon's geometric
// place), the shadow s there: each contact found, then every instant moved
// on by the Moon's light-time.
lunar_eclipse eclipse_at(double tt, const shadow& s)
{
    lunar_eclipse e{};
    e.umbral_magnitude = (s.k + moon_km - s.r) / (2 * moon_km);
    e.penumbral_magnitude = (s.p + moon_km - s.r) / (2 * moon_km);
    e.kind = e.umbral_magnitude >= 1 ? eclipse_kind::total
           : e.umbral_magnitude > 0  ? eclipse_kind::partial
                                     : eclipse_kind::penumbral;
    double geometric[contact_count];
    std::fill(geometric, geometric + contact_count, nan);
    geometric[int(contact::greatest)] = tt;
    const struct {
        contact before, after;
        edge at;
    } pairs[] = {
        {contact::p1, contact::p4, edge::penumbra_outside},
        {contact::u1, contact::u4, edge::umbra_outside},
        {contact::u2, contact::u3, edge::umbra_inside},
    };
    for (const auto& pair : pairs) {
        if (!has_contact(e, pair.before))
            continue;
        geometric[int(pair.before)] = meet(tt - half_span_days, tt, pair.at);
        geometric[int(pair.after)] = meet(tt + half_span_days, tt, pair.at);
    }
    for (int c = 0; c < contact_count; ++c) {
        if (std::isnan(geometric[c])) {
            e.tt[c] = e.utc[c] = nan;
            continue;
        }
        e.tt[c] = geometric[c] + shadow_at(geometric[c]).moon_distance * light_days_per_km;
        e.utc[c] = utc_of_tt(e.tt[c]);
    }
    return e;
}

moon_place moon_seen(const sun_frame& frame, const site& place, double utc)
{
    // The apparent Moon: its geometric place the light-time earlier.
    const double tt = tt_of_utc(utc);
    double pv[2][3], topo[3];
    ephemeris::moon_between(tt, 0, pv);
    ephemeris::moon_between(tt - std::sqrt(dot(pv[0], pv[0])) * au_km * light_days_per_km, 0, pv);
    ephemeris::topocentric(frame.rc2i, ephemeris::rotation_angle(utc, 0), place, pv[0], topo);
    const double d = std::sqrt(dot(topo, topo));
    const double elevation = std::asin(dot(topo, place.up) / d) * ERFA_DR2D;
    const double semidiameter = std::asin(moon_km * 1000 / d) * ERFA_DR2D;
    const double azimuth = ephemeris::degrees_0_360(std::atan2(dot(topo, place.east), dot(topo, place.north)));
    return {elevation, azimuth, elevation + semidiameter + horizon_refraction_deg > 0};
}

}  // namespace

bool has_contact(const lunar_eclipse& e, contact c)
{
    switch (c) {
    case contact::u1:
    case contact::u4: return e.kind != eclipse_kind::penumbral;
    case contact::u2:
    case contact::u3: return e.kind == eclipse_kind::total;
    default: return true;
    }
}

double screen_clearance_km(long n)
{
    const double tt = mean_full_moon(n);
    double pv[2][3], rm[3][3];
    ephemeris::moon_at(tt, 0, pv);
    eraEcm06(tt, 0, rm);
    const double z = dot(rm[2], pv[0]) * au_km;
    return std::fabs(z) - axis_tilt_km - z_rate_km * search_days - max_penumbra_km - moon_km;
}

double least_clearance_km(long n)
{
    const double mean_full = mean_full_moon(n);
    const shadow s = shadow_at(least_r(mean_full - search_days, mean_full + search_days));
    return s.r - (s.p + moon_km);
}

double screen_margin()
{
    return screen_margin_km;
}

std::vector<lunar_eclipse> lunar_eclipses(double from, double to)
{
    std::vector<lunar_eclipse> found;
    from = std::max(from, eclipses_from);
    to = std::min(to, eclipses_to);
    if (from >= to)
        return found;
    const double tt_from = tt_of_utc(from), tt_to = tt_of_utc(to);
    const long first = long(std::floor((tt_from - lunation_0) / synodic_days - 0.5)) - 1;
    for (long n = first;; ++n) {
        const double mean_full = mean_full_moon(n);
        if (mean_full - search_days - half_span_days > tt_to)
            break;
        if (screen_clearance_km(n) > screen_margin_km)
            continue;
        const double tt = least_r(mean_full - search_days, mean_full + search_days);
        const shadow s = shadow_at(tt);
        if (s.r >= s.p + moon_km)
            continue;
        const lunar_eclipse e = eclipse_at(tt, s);
        const double greatest = e.utc[int(contact::greatest)];
        if (e.utc[int(contact::p4)] > from && e.utc[int(contact::p1)] < to && greatest >= eclipses_from &&
            greatest < eclipses_to)
            found.push_back(e);
    }
    return found;
}

const char* eclipse_kind_name(eclipse_kind kind)
{
    switch (kind) {
    case eclipse_kind::penumbral: return "penumbral";
    case eclipse_kind::partial: return "partial";
    case eclipse_kind::total: return "total";
    }
    return "";
}

const char* contact_name(contact c)
{
    switch (c) {
    case contact::p1: return "penumbral eclipse begins";
    case contact::u1: return "umbral eclipse begins";
    case contact::u2: return "total eclipse begins";
    case contact::greatest: return "greatest eclipse";
    case contact::u3: return "total eclipse ends";
    case contact::u4: return "umbral eclipse ends";
    case contact::p4: return "penumbral eclipse ends";
    }
    return "";
}

const char* contact_label(contact c)
{
    switch (c) {
    case contact::p1: return "P1";
    case contact::u1: return "U1";
    case contact::u2: return "U2";
    case contact::greatest: return "greatest";
    case contact::u3: return "U3";
    case contact::u4: return "U4";
    case contact::p4: return "P4";
    }
    return "";
}

moon_place moon_from(const sun_frame& frame, const observer& where, double utc)
{
    return moon_seen(frame, make_site(where), utc);
}

eclipse_seen seen_from(const lunar_eclipse& e, const observer& where)
{
    constexpr double scan_days = 120.0 / ERFA_DAYSEC;
    const double from = e.utc[int(contact::p1)], to = e.utc[int(contact::p4)];
    const sun_frame frame = make_sun_frame((from + to) / 2);
    const site place = make_site(where);
    eclipse_seen seen{};
    for (int c = 0; c < contact_count; ++c)
        seen.at[c] = has_contact(e, contact(c)) ? moon_seen(frame, place, e.utc[c]) : moon_place{nan, nan, false};
    const int steps = std::max(1, int(std::ceil((to - from) / scan_days)));
    double t0 = from;
    bool up0 = seen.at[int(contact::p1)].up;
    double rose = up0 ? from : nan;
    for (int k = 1; k <= steps; ++k) {
        const double t1 = k == steps ? to : from + k * (to - from) / steps;
        const bool up1 = k == steps ? seen.at[int(contact::p4)].up : moon_seen(frame, place, t1).up;
        if (up1 != up0) {
            double a = t0, b = t1;
            while (b - a > tolerance_days) {
                const double m = a + (b - a) / 2;
                (moon_seen(frame, place, m).up == up0 ? a : b) = m;
            }
            if (up1)
                rose = b;
            else
                seen.up.push_back({rose, b});
        }
        t0 = t1;
        up0 = up1;
    }
    if (up0)
        seen.up.push_back({rose, to});
    return seen;
}

}  // namespace sky
