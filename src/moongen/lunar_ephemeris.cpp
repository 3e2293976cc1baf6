#include "lunar_ephemeris.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace moongen {
namespace {

constexpr double moon_radius_km = 1737.4;         // IAU mean radius
constexpr double horizon_refraction_deg = 34.0 / 60;

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void multiply(const double r[3][3], const double p[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = dot(r[i], p);
}

// Cubic Hermite interpolation at x in [0, 1] of the span h between the
// positions and velocities a and b: position p, and velocity v unless it
// is null.
void hermite(const double a[2][3], const double b[2][3], double h, double x, double p[3], double* v)
{
    const double x2 = x * x, x3 = x2 * x;
    const double a0 = 2 * x3 - 3 * x2 + 1, b0 = (x3 - 2 * x2 + x) * h, a1 = 3 * x2 - 2 * x3, b1 = (x3 - x2) * h;
    for (int i = 0; i < 3; ++i)
        p[i] = a0 * a[0][i] + b0 * a[1][i] + a1 * b[0][i] + b1 * b[1][i];
    if (!v)
        return;
    const double da0 = (6 * x2 - 6 * x) / h, db0 = 3 * x2 - 4 * x + 1, da1 = -da0, db1 = 3 * x2 - 2 * x;
    for (int i = 0; i < 3; ++i)
        v[i] = da0 * a[0][i] + db0 * a[1][i] + da1 * b[0][i] + db1 * b[1][i];
}

// An angle of at most half a turn either way (as atan2 gives it) in
// degrees, 0 to 360: fmod by 360 would leave such an angle as it is.
double degrees_0_360(double rad)
{
    const double d = rad * ERFA_DR2D;
    const double w = std::fabs(d) < 360.0 ? d : std::fmod(d, 360.0);
    return w < 0 ? w + 360.0 : w;
}

// eraEra00(utc1, utc2), the same double: the Earth rotation angle (rad),
// UT1 taken as UTC. For utc1 = 2400000.5 and 0 <= utc2 < utc1, as moongen
// gives it, the fractional part of utc2 is utc2 - floor(utc2), exactly
// what ERFA's fmod(utc2, 1) returns, without fmod's bit-by-bit loop.
double rotation_angle(double utc1, double utc2)
{
    if (!(utc1 == 2400000.5 && utc2 >= 0 && utc2 < utc1))
        return eraEra00(utc1, utc2);
    const double t = utc2 + (utc1 - ERFA_DJ00);
    const double f = (utc2 - std::floor(utc2)) + 0.5;
    const double w = std::fmod(ERFA_D2PI * (f + 0.7790572732640 + 0.00273781191135448 * t), ERFA_D2PI);
    return w < 0 ? w + ERFA_D2PI : w;
}

// eraMoon98 at TT (tt1, tt2). The end of one hour's span is the start of
// the next, with the same two doubles when both lie in one UTC date, so
// each thread keeps its last evaluation: an exact memo of a pure function.
void moon_at(double tt1, double tt2, double pv[2][3])
{
    struct evaluation {
        double tt1, tt2;
        double pv[2][3];
        bool made;
    };
    thread_local evaluation last{};
    if (!(last.made && last.tt1 == tt1 && last.tt2 == tt2)) {
        eraMoon98(tt1, tt2, last.pv);
        last.tt1 = tt1;
        last.tt2 = tt2;
        last.made = true;
    }
    std::copy(&last.pv[0][0], &last.pv[0][0] + 6, &pv[0][0]);
}

}  // namespace

site make_site(const observer& where)
{
    const double lat = where.lat_deg * ERFA_DD2R, lon = where.lon_deg * ERFA_DD2R;
    const double sl = std::sin(lat), cl = std::cos(lat), so = std::sin(lon), co = std::cos(lon);
    site s{{}, {-so, co, 0}, {-sl * co, -sl * so, cl}, {cl * co, cl * so, sl}};
    eraGd2gc(ERFA_WGS84, lon, lat, where.height_m, s.itrs);
    return s;
}

instant make_instant(int year, int month, int day, int second_of_day)
{
    instant t{};
    double djm0, djm;
    eraCal2jd(year, month, day, &djm0, &djm);
    t.utc1 = djm0;
    t.utc2 = djm + second_of_day / 86400.0;
    // ERFA's quasi-JD for UTC stretches a leap-second day to 86401 s, so
    // build it from the civil time rather than from utc2.
    double q1, q2, tai1, tai2;
    eraDtf2d("UTC", year, month, day, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60, &q1, &q2);
    eraUtctai(q1, q2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &t.tt1, &t.tt2);
    return t;
}

utc_date make_utc_date(long mjd)
{
    utc_date d{};
    double fd, next;
    d.mjd = mjd;
    eraJd2cal(2400000.5, double(mjd), &d.year, &d.month, &d.day, &fd);
    eraDat(d.year, d.month, d.day, 0.0, &d.tai_utc_s);
    int y, m, day;
    eraJd2cal(2400000.5, double(mjd + 1), &y, &m, &day, &fd);
    eraDat(y, m, day, 0.0, &next);
    constexpr long mjd_1972 = 41317;  // 1972-01-01: TAI-UTC whole seconds from here on
    d.full = mjd < mjd_1972 || next != d.tai_utc_s;
    return d;
}

instant instant_on(const utc_date& d, int second_of_day)
{
    if (d.full)
        return make_instant(d.year, d.month, d.day, second_of_day);
    // As eraDtf2d, eraUtctai and eraTaitt compute it for such a date: the
    // day's fraction, plus TAI-UTC, plus TT-TAI, each in days.
    instant t{};
    const double fraction = second_of_day / 86400.0;
    t.utc1 = 2400000.5;
    t.utc2 = double(d.mjd) + fraction;
    t.tt1 = 2400000.5 + double(d.mjd);
    t.tt2 = (fraction + d.tai_utc_s / 86400.0) + 32.184 / 86400.0;
    return t;
}

slow_terms make_slow_terms(double tt1, double tt2)
{
    slow_terms f{};
    f.tt1 = tt1;
    f.tt2 = tt2;
    double dpsi, deps, epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3], rbpn[3][3];
    eraPn06a(tt1, tt2, &dpsi, &deps, &epsa, rb, rp, rbp, rn, rbpn);
    double x, y;
    eraBpn2xy(rbpn, &x, &y);
    eraC2ixys(x, y, eraS06(tt1, tt2, x, y), f.rc2i);
    // Equator and equinox of date to the true ecliptic: rotate about the
    // equinox by the true obliquity.
    eraCr(rbpn, f.rc2ecl);
    eraRx(epsa + deps, f.rc2ecl);
    double pvh[2][3], pvb[2][3];
    eraEpv00(tt1, tt2, pvh, pvb);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            f.sun[k][i] = -pvh[k][i];
    return f;
}

slow_terms interpolate(const slow_terms& a, const slow_terms& b, double tt1, double tt2)
{
    const double h = (b.tt1 - a.tt1) + (b.tt2 - a.tt2);
    const double x = h > 0 ? ((tt1 - a.tt1) + (tt2 - a.tt2)) / h : 0;
    slow_terms f{};
    f.tt1 = tt1;
    f.tt2 = tt2;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            f.rc2i[i][j] = a.rc2i[i][j] + x * (b.rc2i[i][j] - a.rc2i[i][j]);
            f.rc2ecl[i][j] = a.rc2ecl[i][j] + x * (b.rc2ecl[i][j] - a.rc2ecl[i][j]);
        }
    hermite(a.sun, b.sun, h, x, f.sun[0], f.sun[1]);
    return f;
}

hour_frame make_frame(const slow_terms& middle, double tt1, double tt2, double span_days)
{
    hour_frame f{};
    f.tt1 = tt1;
    f.tt2 = tt2;
    f.span = span_days;
    moon_at(tt1, tt2, f.moon0);
    moon_at(tt1, tt2 + span_days, f.moon1);
    f.slow = middle;
    return f;
}

void moon_position(const hour_frame& frame, double tt1, double tt2, double p[3])
{
    const double x = ((tt1 - frame.tt1) + (tt2 - frame.tt2)) / frame.span;
    hermite(frame.moon0, frame.moon1, frame.span, x, p, nullptr);
}

moon_sample observe(const hour_frame& frame, const site& where, const instant& when)
{
    double moon[3];  // au, GCRS
    moon_position(frame, when.tt1, when.tt2, moon);

    // GCRS to CIRS, then the Earth rotation angle about the CIP: ITRS (m),
    // then the topocentric vector.
    double cirs[3], topo[3];
    multiply(frame.slow.rc2i, moon, cirs);
    const double era = rotation_angle(when.utc1, when.utc2), c = std::cos(era), s = std::sin(era);
    const double itrs[3] = {c * cirs[0] + s * cirs[1], -s * cirs[0] + c * cirs[1], cirs[2]};
    for (int i = 0; i < 3; ++i)
        topo[i] = itrs[i] * ERFA_DAU - where.itrs[i];
    const double d = std::sqrt(dot(topo, topo));

    moon_sample m{};
    m.R_km = std::sqrt(dot(moon, moon)) * ERFA_DAU / 1000;
    const double alt = std::asin(dot(topo, where.up) / d);
    const double semidiameter = std::asin(moon_radius_km * 1000 / d);
    m.El_deg = (alt + semidiameter) * ERFA_DR2D + horizon_refraction_deg;
    m.Az_deg = degrees_0_360(std::atan2(dot(topo, where.east), dot(topo, where.north)));

    // Phase angle at the Moon, between the directions to the Sun and to
    // the Earth.
    const double dt = (when.tt1 - frame.slow.tt1) + (when.tt2 - frame.slow.tt2);
    double to_sun[3], to_earth[3];
    for (int i = 0; i < 3; ++i) {
        to_sun[i] = frame.slow.sun[0][i] + dt * frame.slow.sun[1][i] - moon[i];
        to_earth[i] = -moon[i];
    }
    m.FI = (1 + dot(to_sun, to_earth) / std::sqrt(dot(to_sun, to_sun) * dot(to_earth, to_earth))) / 2;

    double ecl[3];
    multiply(frame.slow.rc2ecl, moon, ecl);
    m.LG_deg = degrees_0_360(std::atan2(ecl[1], ecl[0]));
    return m;
}

}  // namespace moongen
