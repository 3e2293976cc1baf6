#include "sun.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr double au_per_day_in_c = ERFA_AULT / ERFA_DAYSEC;  // 1 au/day in units of c

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double degrees_0_360(double rad)
{
    const double d = std::fmod(rad * ERFA_DR2D, 360.0);
    return d < 0 ? d + 360.0 : d;
}

}  // namespace

// The apparent direction of the Sun from the geocentre: the Sun's barycentric position when its light left it (about
// 499 s earlier; the Sun moves some 13 m/s about the barycentre), seen from
// the Earth's barycentric position with the aberration of its barycentric
// velocity.
void sun_direction(double tt, double dir[3])
{
    double pvh[2][3], pvb[2][3];
    eraEpv00(tt, 0, pvh, pvb);
    double sun_b[3], sun_v[3], p[3];
    for (int i = 0; i < 3; ++i) {
        sun_b[i] = pvb[0][i] - pvh[0][i];
        sun_v[i] = pvb[1][i] - pvh[1][i];
        p[i] = -pvh[0][i];
    }
    const double distance = std::sqrt(dot(p, p));
    const double tau = distance * ERFA_AULT / ERFA_DAYSEC;  // days
    for (int i = 0; i < 3; ++i)
        p[i] = sun_b[i] - tau * sun_v[i] - pvb[0][i];
    double natural[3], v[3];
    const double s = std::sqrt(dot(p, p));
    for (int i = 0; i < 3; ++i) {
        natural[i] = p[i] / s;
        v[i] = pvb[1][i] * au_per_day_in_c;
    }
    eraAb(natural, v, s, std::sqrt(1 - dot(v, v)), dir);
}

void ecliptic_of_date(double tt, double r[3][3])
{
    // IAU 2006 precession with the IAU 2000B nutation, a twentieth of the
    // cost of 2000A and within 1 mas of it.
    double dpsi, deps, epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3];
    eraNut00b(tt, 0, &dpsi, &deps);
    eraPn06(tt, 0, dpsi, deps, &epsa, rb, rp, rbp, rn, r);
    // GCRS to the true equator and equinox of date, then about the
    // equinox by the true obliquity: the true ecliptic of date.
    eraRx(epsa + deps, r);
}

site make_site(const observer& where)
{
    const double lat = where.lat_deg * ERFA_DD2R, lon = where.lon_deg * ERFA_DD2R;
    site s{{}, {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)}};
    eraGd2gc(ERFA_WGS84, lon, lat, where.height_m, s.itrs);
    return s;
}

double tt_minus_utc_s(double utc)
{
    int y, m, d;
    double fd, dat = 0;
    if (eraJd2cal(utc, 0, &y, &m, &d, &fd) != 0 || eraDat(y, m, d, fd, &dat) < 0)
        dat = 0;
    return dat + 32.184;
}

double tt_of_utc(double utc)
{
    return utc + tt_minus_utc_s(utc) / ERFA_DAYSEC;
}

double utc_of_tt(double tt)
{
    // TT - UTC changes by at most a second at a leap second: two rounds
    // settle on the side the TT lies on.
    double utc = tt - tt_minus_utc_s(tt) / ERFA_DAYSEC;
    utc = tt - tt_minus_utc_s(utc) / ERFA_DAYSEC;
    return utc;
}

double sun_longitude_tt(double tt)
{
    double rbpn[3][3], dir[3], ecl[3];
    ecliptic_of_date(tt, rbpn);
    sun_direction(tt, dir);
    eraRxp(rbpn, dir, ecl);
    return degrees_0_360(std::atan2(ecl[1], ecl[0]));
}

double sun_longitude(double utc)
{
    return sun_longitude_tt(tt_of_utc(utc));
}

sun_frame make_sun_frame(double utc)
{
    sun_frame f{};
    eraC2i06a(tt_of_utc(utc), 0, f.rc2i);
    return f;
}

double sun_elevation(const sun_frame& frame, const site& where, double utc)
{
    double dir[3], cirs[3];
    sun_direction(tt_of_utc(utc), dir);
    for (int i = 0; i < 3; ++i)
        cirs[i] = dot(frame.rc2i[i], dir);
    // The Earth rotation angle about the CIP, UT1 taken as UTC; polar
    // motion neglected. The Sun at 1 au, the site in au.
    const double era = eraEra00(utc, 0), c = std::cos(era), s = std::sin(era);
    const double itrs[3] = {c * cirs[0] + s * cirs[1], -s * cirs[0] + c * cirs[1], cirs[2]};
    double topo[3];
    for (int i = 0; i < 3; ++i)
        topo[i] = itrs[i] - where.itrs[i] / ERFA_DAU;
    return std::asin(dot(topo, where.up) / std::sqrt(dot(topo, topo))) * ERFA_DR2D;
}

light light_at(double elevation_deg)
{
    if (elevation_deg > sunrise_deg)
        return light::day;
    if (elevation_deg > civil_deg)
        return light::civil;
    if (elevation_deg > nautical_deg)
        return light::nautical;
    if (elevation_deg > astronomical_deg)
        return light::astronomical;
    return light::night;
}

sun_day sun_crossings(const site& where, double from, double to)
{
    constexpr double thresholds[] = {sunrise_deg, civil_deg, nautical_deg, astronomical_deg};
    constexpr double scan_days = 120.0 / ERFA_DAYSEC;
    constexpr double resolution_days = 0.01 / ERFA_DAYSEC;
    const sun_frame frame = make_sun_frame((from + to) / 2);
    sun_day day{light_at(sun_elevation(frame, where, from)), {}};
    const int steps = std::max(1, int(std::ceil((to - from) / scan_days)));
    double t0 = from, e0 = sun_elevation(frame, where, from);
    for (int k = 1; k <= steps; ++k) {
        const double t1 = k == steps ? to : from + k * (to - from) / steps;
        const double e1 = sun_elevation(frame, where, t1);
        for (double h : thresholds) {
            // Above at t1 and not at t0 (or the reverse): the threshold
            // itself counts as below, as light_at counts it.
            const bool up0 = e0 > h, up1 = e1 > h;
            if (up0 == up1)
                continue;
            double a = t0, b = t1;
            while (b - a > resolution_days) {
                const double m = (a + b) / 2;
                ((sun_elevation(frame, where, m) > h) == up0 ? a : b) = m;
            }
            day.crossings.push_back({b, h, up1});
        }
        t0 = t1;
        e0 = e1;
    }
    std::stable_sort(day.crossings.begin(), day.crossings.end(),
                     [](const sun_crossing& x, const sun_crossing& y) { return x.utc < y.utc; });
    return day;
}

std::vector<light_span> light_spans(const sun_day& day, double from, double to)
{
    std::vector<light_span> spans;
    light band = day.at_start;
    double start = from;
    for (const sun_crossing& c : day.crossings) {
        // Rising through a threshold leaves the band below it for the one
        // above; setting, the reverse.
        const light after = light_at(c.rising ? c.threshold_deg + 1e-9 : c.threshold_deg);
        if (c.utc > start)
            spans.push_back({start, c.utc, band});
        band = after;
        start = c.utc;
    }
    if (to > start)
        spans.push_back({start, to, band});
    return spans;
}

const char* light_name(light band)
{
    switch (band) {
    case light::day: return "day";
    case light::civil: return "civil twilight";
    case light::nautical: return "nautical twilight";
    case light::astronomical: return "astronomical twilight";
    case light::night: return "night";
    }
    return "";
}

}  // namespace sky
