#include "ephemeris.hpp"

#include "el_field.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace ephemeris {
namespace {

using year_file::horizon_refraction_deg;
using year_file::moon_radius_km;
constexpr double mjd_zero = 2400000.5;            // JD of MJD 0
constexpr double au_per_day_in_c = ERFA_AULT / ERFA_DAYSEC;  // 1 au/day in units of c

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

}  // namespace

site make_site(const observer& where)
{
    const double lat = where.lat_deg * ERFA_DD2R, lon = where.lon_deg * ERFA_DD2R;
    const double sl = std::sin(lat), cl = std::cos(lat), so = std::sin(lon), co = std::cos(lon);
    site s{{}, {-so, co, 0}, {-sl * co, -sl * so, cl}, {cl * co, cl * so, sl}};
    eraGd2gc(ERFA_WGS84, lon, lat, where.height_m, s.itrs);
    return s;
}

double tai_minus_utc_s(int y, int m, int d, double fd)
{
    double dat = 0;
    if (eraDat(y, m, d, fd, &dat) < 0)
        dat = 0;
    return dat;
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
    double fd;
    d.mjd = mjd;
    eraJd2cal(mjd_zero, double(mjd), &d.year, &d.month, &d.day, &fd);
    d.tai_utc_s = tai_minus_utc_s(d.year, d.month, d.day, 0.0);
    int y, m, day;
    eraJd2cal(mjd_zero, double(mjd + 1), &y, &m, &day, &fd);
    constexpr long mjd_1972 = 41317;  // 1972-01-01: TAI-UTC whole seconds from here on
    d.full = mjd < mjd_1972 || tai_minus_utc_s(y, m, day, 0.0) != d.tai_utc_s;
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
    t.utc1 = mjd_zero;
    t.utc2 = double(d.mjd) + fraction;
    t.tt1 = mjd_zero + double(d.mjd);
    t.tt2 = (fraction + d.tai_utc_s / 86400.0) + ERFA_TTMTAI / 86400.0;
    return t;
}

double tt_minus_utc_s(double utc)
{
    int y, m, d;
    double fd;
    const double dat = eraJd2cal(utc, 0, &y, &m, &d, &fd) != 0 ? 0 : tai_minus_utc_s(y, m, d, fd);
    return dat + ERFA_TTMTAI;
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

double rotation_angle(double utc1, double utc2)
{
    // The fractional part of a positive x is x - floor(x), exactly what
    // ERFA's fmod(x, 1) returns, without fmod's bit-by-bit loop.
    if (!(utc1 == mjd_zero && utc2 >= 0 && utc2 < utc1))
        return eraEra00(utc1, utc2);
    const double t = utc2 + (utc1 - ERFA_DJ00);
    const double f = (utc2 - std::floor(utc2)) + 0.5;
    const double turns = f + 0.7790572732640 + 0.00273781191135448 * t;
    const double w = ERFA_D2PI * (turns - std::floor(turns));
    return w < ERFA_D2PI ? w : 0;
}

rotation rotation_of(double angle_rad)
{
    return {std::cos(angle_rad), std::sin(angle_rad)};
}

rotation step_rotation(int step_s)
{
    return rotation_of(ERFA_D2PI * 1.00273781191135448 * step_s / ERFA_DAYSEC);
}

rotation advanced(const rotation& r, const rotation& step)
{
    return {r.c * step.c - r.s * step.s, r.s * step.c + r.c * step.s};
}

double degrees_0_360(double rad)
{
    // fmod by 360 would leave such an angle as it is.
    const double d = rad * ERFA_DR2D;
    const double w = std::fabs(d) < 360.0 ? d : std::fmod(d, 360.0);
    return w < 0 ? w + 360.0 : w;
}

namespace {
void cip_xy(const precession_nutation& m, double& x, double& y);
}  // namespace

nutation nutation_2000a(double tt1, double tt2)
{
    nutation n{};
    eraNut06a(tt1, tt2, &n.dpsi, &n.deps);
    return n;
}

nutation nutation_2000b(double tt1, double tt2)
{
    nutation n{};
    eraNut00b(tt1, tt2, &n.dpsi, &n.deps);
    return n;
}

precession_nutation precession_nutation_of(double tt1, double tt2, const nutation& n)
{
    precession_nutation m{};
    double epsa, rb[3][3], rp[3][3], rbp[3][3], rn[3][3];
    eraPn06(tt1, tt2, n.dpsi, n.deps, &epsa, rb, rp, rbp, rn, m.rbpn);
    // Equator and equinox of date to the true ecliptic: rotate about the
    // equinox by the true obliquity.
    eraCr(m.rbpn, m.rc2ecl);
    eraRx(epsa + n.deps, m.rc2ecl);
    return m;
}

void cirs_of(double tt1, double tt2, const precession_nutation& m, double rc2i[3][3])
{
    double x, y;
    cip_xy(m, x, y);
    eraC2ixys(x, y, eraS06(tt1, tt2, x, y), rc2i);
}

void ecliptic_of_date(double tt, double r[3][3])
{
    const precession_nutation m = precession_nutation_of(tt, 0, nutation_2000b(tt, 0));
    std::copy(&m.rc2ecl[0][0], &m.rc2ecl[0][0] + 9, &r[0][0]);
}

earth_state earth_at(double tt1, double tt2)
{
    earth_state e{};
    eraEpv00(tt1, tt2, e.pvh, e.pvb);
    return e;
}

namespace {

// The barycentre at node k, kept by the thread.
const earth_state& barycentre_node(long k)
{
    thread_local node_cache<earth_state, 64> nodes = empty_node_cache<earth_state, 64>();
    return node_value(nodes, k, [](long i) { return barycentre_at(double(i) * barycentre_node_days); });
}

// e + f * moon, on both of e's bodies.
earth_state add_moon(earth_state e, double f, const double moon[2][3])
{
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            e.pvh[k][i] += f * moon[k][i];
            e.pvb[k][i] += f * moon[k][i];
        }
    return e;
}

// The Hermite polynomial through values f[j] and derivatives d[j] (per
// unit of x) at x = -1, 0, 1, 2: its value and derivative at x, by Newton's
// divided differences on the doubled nodes.
void hermite_4(const double f[4], const double d[4], double x, double& value, double& slope)
{
    constexpr double z[8] = {-1, -1, 0, 0, 1, 1, 2, 2};
    double c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = f[i / 2];
    for (int order = 1; order < 8; ++order)
        for (int i = 7; i >= order; --i)
            c[i] = order == 1 && i % 2 == 1 ? d[i / 2] : (c[i] - c[i - 1]) / (z[i] - z[i - order]);
    value = c[7];
    slope = 0;
    for (int i = 6; i >= 0; --i) {
        slope = slope * (x - z[i]) + value;
        value = value * (x - z[i]) + c[i];
    }
}

}  // namespace

namespace {

// The Earth at x (0 to 1) between the second and third of four nodes in
// order, `spacing` days apart, by hermite_4 on each coordinate.
earth_state earth_hermite(const earth_state* const at[4], double spacing, double x)
{
    earth_state e{};
    for (int i = 0; i < 3; ++i) {
        double f[4], d[4], slope;
        for (int j = 0; j < 4; ++j) {
            f[j] = at[j]->pvh[0][i];
            d[j] = at[j]->pvh[1][i] * spacing;
        }
        hermite_4(f, d, x, e.pvh[0][i], slope);
        e.pvh[1][i] = slope / spacing;
        for (int j = 0; j < 4; ++j) {
            f[j] = at[j]->pvb[0][i];
            d[j] = at[j]->pvb[1][i] * spacing;
        }
        hermite_4(f, d, x, e.pvb[0][i], slope);
        e.pvb[1][i] = slope / spacing;
    }
    return e;
}

// The nodes before the interval that holds the instant, of n nodes taken
// around it by Lagrange's polynomial: -before to n - 1 - before.
constexpr int lagrange_before(int n)
{
    return n / 2 - 1;
}

// The first of the n nodes h days apart (node k at JD(TT) k * h) that
// Lagrange's polynomial takes for JD(TT) tt.
long lagrange_first(double tt, double h, int n)
{
    return long(std::floor(tt / h)) - lagrange_before(n);
}

// The nodes it takes for any instant of JD(TT) from to to: first to last.
struct node_span {
    long first, last;
};

node_span lagrange_span(double from, double to, double h, int n)
{
    return {lagrange_first(from, h, n), lagrange_first(to, h, n) + n - 1};
}

// eraMoon98 at node k of the Earth's wobble, nodes earth_moon_node_days
// apart.
moon_node earth_moon_node_at(long k)
{
    moon_node m{};
    moon_at(double(k) * earth_moon_node_days, 0, m.pv);
    return m;
}

// 1 / prod over j != i of (i - j), for i and j of 0 to n - 1: the
// reciprocals of Lagrange's denominators, (-1)^(n-1-i) / (i! (n-1-i)!).
template <int n>
struct lagrange_denominators {
    double inverse[n];
    constexpr lagrange_denominators() : inverse()
    {
        for (int i = 0; i < n; ++i) {
            double d = 1;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    d *= double(i - j);
            inverse[i] = 1 / d;
        }
    }
};

// Lagrange's weights w at x (0 to 1, the interval from node 0 to node 1)
// for the n nodes at -before to n - 1 - before: the products of x's
// distances to the other nodes, from both ends.
template <int n>
void lagrange_weights(double x, double w[n])
{
    static constexpr lagrange_denominators<n> denominators;
    constexpr int before = lagrange_before(n);
    double d[n], left = 1, right = 1;
    for (int i = 0; i < n; ++i)
        d[i] = x - double(i - before);
    for (int i = 0; i < n; ++i) {
        w[i] = left;
        left *= d[i];
    }
    for (int i = n - 1; i >= 0; --i) {
        w[i] *= right * denominators.inverse[i];
        right *= d[i];
    }
}

// A position and velocity at JD(TT) (tt1, tt2) by Lagrange's polynomial
// through the n nodes around it, h days apart (node k at JD(TT) k * h),
// each node k's state from node(k) (a record with pv[2][3]).
template <int n, class Node>
void pv_from_nodes(double h, double tt1, double tt2, double pv[2][3], Node node)
{
    // Node k0 at or before the instant, x its place in the interval to
    // k0 + 1 (0 to 1), from the two parts without the sum's rounding.
    constexpr int before = lagrange_before(n);
    const long k0 = long(std::floor((tt1 + tt2) / h));
    const double x = ((tt1 - double(k0) * h) + tt2) / h;
    double w[n];
    lagrange_weights<n>(x, w);
    double sum[2][3] = {};
    for (int i = 0; i < n; ++i) {
        const auto& m = node(k0 - before + i);
        for (int a = 0; a < 2; ++a)
            for (int c = 0; c < 3; ++c)
                sum[a][c] += w[i] * m.pv[a][c];
    }
    std::copy(&sum[0][0], &sum[0][0] + 6, &pv[0][0]);
}

// Lagrange's cubic through y at -1, 0, 1 and 2, at x.
double cubic_4(const double y[4], double x)
{
    return -y[0] * x * (x - 1) * (x - 2) / 6 + y[1] * (x + 1) * (x - 1) * (x - 2) / 2 -
           y[2] * (x + 1) * x * (x - 2) / 2 + y[3] * (x + 1) * x * (x - 1) / 6;
}

// The CIP's X and Y from the matrix to the true equator (eraBpn2xy).
void cip_xy(const precession_nutation& m, double& x, double& y)
{
    double rbpn[3][3];
    std::copy(&m.rbpn[0][0], &m.rbpn[0][0] + 9, &rbpn[0][0]);
    eraBpn2xy(rbpn, &x, &y);
}

}  // namespace

earth_state barycentre_at(double tt)
{
    double moon[2][3];
    eraMoon98(tt, 0, moon);
    return add_moon(earth_at(tt, 0), moon_share, moon);
}

earth_state earth_from_barycentre(const earth_state* const at[4], double spacing, double x, const double moon[2][3])
{
    return add_moon(earth_hermite(at, spacing, x), -moon_share, moon);
}

earth_state earth_with_moon(double tt, const double moon[2][3])
{
    const double u = tt / barycentre_node_days;
    const long k0 = long(std::floor(u));
    const earth_state* at[4];
    for (int j = 0; j < 4; ++j)
        at[j] = &barycentre_node(k0 - 1 + j);
    return earth_from_barycentre(at, barycentre_node_days, u - double(k0), moon);
}

earth_state earth_between(double tt)
{
    double moon[2][3];
    moon_between(tt, 0, moon);
    return earth_with_moon(tt, moon);
}

void geometric_sun(const earth_state& e, double p[3])
{
    for (int i = 0; i < 3; ++i)
        p[i] = -e.pvh[0][i];
}

// The Sun's barycentric position when its light left it (about 499 s
// earlier; the Sun moves some 13 m/s about the barycentre), seen from the
// Earth's barycentric position with the aberration of its barycentric
// velocity.
void apparent_sun(const earth_state& e, double dir[3])
{
    double sun_b[3], sun_v[3], p[3];
    for (int i = 0; i < 3; ++i) {
        sun_b[i] = e.pvb[0][i] - e.pvh[0][i];
        sun_v[i] = e.pvb[1][i] - e.pvh[1][i];
        p[i] = -e.pvh[0][i];
    }
    const double distance = std::sqrt(dot(p, p));
    const double tau = distance * ERFA_AULT / ERFA_DAYSEC;  // days
    for (int i = 0; i < 3; ++i)
        p[i] = sun_b[i] - tau * sun_v[i] - e.pvb[0][i];
    double natural[3], v[3];
    const double s = std::sqrt(dot(p, p));
    for (int i = 0; i < 3; ++i) {
        natural[i] = p[i] / s;
        v[i] = e.pvb[1][i] * au_per_day_in_c;
    }
    eraAb(natural, v, s, std::sqrt(1 - dot(v, v)), dir);
}

void sun_direction(double tt, double dir[3])
{
    apparent_sun(earth_at(tt, 0), dir);
}

double sun_longitude_tt(double tt)
{
    double rc2ecl[3][3], dir[3], ecl[3];
    ecliptic_of_date(tt, rc2ecl);
    sun_direction(tt, dir);
    multiply(rc2ecl, dir, ecl);
    return degrees_0_360(std::atan2(ecl[1], ecl[0]));
}

double sun_longitude_with_moon(double tt, const double moon[2][3])
{
    double rc2ecl[3][3], dir[3], ecl[3];
    ecliptic_of_date(tt, rc2ecl);
    apparent_sun(earth_with_moon(tt, moon), dir);
    multiply(rc2ecl, dir, ecl);
    return degrees_0_360(std::atan2(ecl[1], ecl[0]));
}

double illuminated_fraction(const double to_sun[3], const double to_earth[3])
{
    // Half of one plus the cosine of the phase angle at the body.
    return (1 + dot(to_sun, to_earth) / std::sqrt(dot(to_sun, to_sun) * dot(to_earth, to_earth))) / 2;
}

slow_terms make_slow_terms(double tt1, double tt2)
{
    slow_terms f{};
    f.tt1 = tt1;
    f.tt2 = tt2;
    const precession_nutation m = precession_nutation_of(tt1, tt2, nutation_2000a(tt1, tt2));
    cirs_of(tt1, tt2, m, f.rc2i);
    std::copy(&m.rc2ecl[0][0], &m.rc2ecl[0][0] + 9, &f.rc2ecl[0][0]);
    const earth_state e = earth_at(tt1, tt2);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            f.sun[k][i] = -e.pvh[k][i];
    return f;
}

namespace {

// The first of the four nodes `spacing` days apart around JD(TT) tt, as an
// index into a table whose first node is `first` with n nodes, and where
// tt lies between the second and third (0 to 1); -1 when the table does
// not hold them.
long nodes_around(double tt, double spacing, long first, std::size_t n, double& x)
{
    const double u = tt / spacing;
    const long k0 = long(std::floor(u));
    x = u - double(k0);
    const long j = k0 - 1 - first;
    return j >= 0 && j + 3 < long(n) ? j : -1;
}

}  // namespace

slow_table make_slow_table(double tt_from, double tt_to, bool with_moon)
{
    slow_table t;
    const node_span b_nodes = lagrange_span(tt_from, tt_to, nutation_b_node_days, nutation_b_node_count);
    t.nutation_b_first = b_nodes.first;
    for (long k = b_nodes.first; k <= b_nodes.last; ++k)
        t.nutation_b.push_back(nutation_2000b(double(k) * nutation_b_node_days, 0));
    // A 2000A node that is also a 2000B node takes 2000B from there: the
    // same value, a series fewer.
    const auto series_b = [&](double tt) {
        const double u = tt / nutation_b_node_days;
        const long i = long(std::floor(u)) - t.nutation_b_first;
        return u == std::floor(u) && i >= 0 && i < long(t.nutation_b.size()) ? t.nutation_b[std::size_t(i)]
                                                                               : nutation_2000b(tt, 0);
    };
    t.nutation_first = long(std::floor(tt_from / nutation_node_days)) - 1;
    for (long k = t.nutation_first; k <= long(std::floor(tt_to / nutation_node_days)) + 2; ++k) {
        const double tt = double(k) * nutation_node_days;
        const nutation a = nutation_2000a(tt, 0), b = series_b(tt);
        double x, y;
        cip_xy(precession_nutation_of(tt, 0, a), x, y);
        t.nutation.push_back({{a.dpsi - b.dpsi, a.deps - b.deps}, eraS06(tt, 0, x, y) + x * y / 2});
    }
    t.barycentre_first = long(std::floor(tt_from / slow_barycentre_node_days)) - 1;
    for (long k = t.barycentre_first; k <= long(std::floor(tt_to / slow_barycentre_node_days)) + 2; ++k)
        t.barycentre.push_back(barycentre_at(double(k) * slow_barycentre_node_days));
    const node_span moon = lagrange_span(tt_from, tt_to, earth_moon_node_days, earth_moon_node_count);
    t.moon_first = moon.first;
    for (long k = moon.first; with_moon && k <= moon.last; ++k)
        t.moon.push_back(earth_moon_node_at(k));
    return t;
}

slow_terms slow_terms_from(const slow_table& table, double tt1, double tt2, const double moon[2][3])
{
    double x, xe;
    const long j = nodes_around(tt1 + tt2, nutation_node_days, table.nutation_first, table.nutation.size(), x);
    const long je =
        nodes_around(tt1 + tt2, slow_barycentre_node_days, table.barycentre_first, table.barycentre.size(), xe);
    constexpr int nb = nutation_b_node_count;
    const long kb = long(std::floor((tt1 + tt2) / nutation_b_node_days));
    const long jb = kb - lagrange_before(nb) - table.nutation_b_first;
    const long jm = lagrange_first(tt1 + tt2, earth_moon_node_days, earth_moon_node_count) - table.moon_first;
    const bool own_moon = !moon && jm >= 0 && jm + earth_moon_node_count <= long(table.moon.size());
    if (j < 0 || je < 0 || jb < 0 || jb + nb > long(table.nutation_b.size()) || (!moon && !own_moon))
        return make_slow_terms(tt1, tt2);
    double from_nodes[2][3];
    if (own_moon)
        pv_from_nodes<earth_moon_node_count>(earth_moon_node_days, tt1, tt2, from_nodes, [&](long k) -> const moon_node& {
            return table.moon[std::size_t(k - table.moon_first)];
        });
    double dpsi[4], deps[4], s_xy2[4];
    const earth_state* earth[4];
    for (int i = 0; i < 4; ++i) {
        const nutation_node& at = table.nutation[std::size_t(j + i)];
        dpsi[i] = at.difference.dpsi;
        deps[i] = at.difference.deps;
        s_xy2[i] = at.s_xy2;
        earth[i] = &table.barycentre[std::size_t(je + i)];
    }
    // 2000B by Lagrange's polynomial through its nodes around, from the
    // two parts of the instant without the sum's rounding.
    double w[nb];
    lagrange_weights<nb>(((tt1 - double(kb) * nutation_b_node_days) + tt2) / nutation_b_node_days, w);
    nutation n{cubic_4(dpsi, x), cubic_4(deps, x)};
    for (int i = 0; i < nb; ++i) {
        const nutation& b = table.nutation_b[std::size_t(jb + i)];
        n.dpsi += w[i] * b.dpsi;
        n.deps += w[i] * b.deps;
    }
    slow_terms f{};
    f.tt1 = tt1;
    f.tt2 = tt2;
    const precession_nutation m = precession_nutation_of(tt1, tt2, n);
    double cx, cy;
    cip_xy(m, cx, cy);
    eraC2ixys(cx, cy, cubic_4(s_xy2, x) - cx * cy / 2, f.rc2i);
    std::copy(&m.rc2ecl[0][0], &m.rc2ecl[0][0] + 9, &f.rc2ecl[0][0]);
    const earth_state e = earth_from_barycentre(earth, slow_barycentre_node_days, xe, own_moon ? from_nodes : moon);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            f.sun[k][i] = -e.pvh[k][i];
    return f;
}

void wobble_moon(double tt, double pv[2][3])
{
    thread_local node_cache<moon_node, 16> nodes = empty_node_cache<moon_node, 16>();
    pv_from_nodes<earth_moon_node_count>(earth_moon_node_days, tt, 0, pv, [](long k) -> const moon_node& {
        return node_value(nodes, k, earth_moon_node_at);
    });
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

void moon_at(double tt1, double tt2, double pv[2][3])
{
    eraMoon98(tt1, tt2, pv);
}

namespace {

// The Moon at JD(TT) (tt1, tt2) from moon_between's nodes, each node k's
// state from node(k).
template <class Node>
void moon_from_nodes(double tt1, double tt2, double pv[2][3], Node node)
{
    pv_from_nodes<moon_node_count>(moon_node_days, tt1, tt2, pv, node);
}

}  // namespace

moon_node moon_node_at(long k)
{
    moon_node node{};
    eraMoon98(double(k) * moon_node_days, 0, node.pv);
    return node;
}

void moon_between(double tt1, double tt2, double pv[2][3])
{
    thread_local node_cache<moon_node, 16> nodes = empty_node_cache<moon_node, 16>();
    moon_from_nodes(tt1, tt2, pv, [](long k) -> const moon_node& { return node_value(nodes, k, moon_node_at); });
}

moon_table moon_table_for(double tt_from, double tt_to)
{
    moon_table t;
    const node_span span = lagrange_span(tt_from, tt_to, moon_node_days, moon_node_count);
    t.first = span.first;
    t.nodes.resize(std::size_t(span.last - span.first + 1));
    return t;
}

void moon_between(const moon_table& table, double tt1, double tt2, double pv[2][3])
{
    const long first = lagrange_first(tt1 + tt2, moon_node_days, moon_node_count);
    if (first < table.first || first + moon_node_count > table.first + long(table.nodes.size())) {
        moon_between(tt1, tt2, pv);  // outside the table
        return;
    }
    moon_from_nodes(tt1, tt2, pv, [&](long k) -> const moon_node& { return table.nodes[std::size_t(k - table.first)]; });
}

void moon_from(const moon_table* table, double tt1, double tt2, double pv[2][3])
{
    if (table)
        moon_between(*table, tt1, tt2, pv);
    else
        moon_between(tt1, tt2, pv);
}

hour_frame make_frame(const slow_terms& middle, double tt1, double tt2, double span_days, bool start_only,
                      const moon_table* moon, const double (*start_moon)[3])
{
    hour_frame f{};
    f.tt1 = tt1;
    f.tt2 = tt2;
    f.span = span_days;
    if (start_only) {
        eraMoon98(tt1, tt2, f.moon0);
        std::copy(&f.moon0[0][0], &f.moon0[0][0] + 6, &f.moon1[0][0]);
    } else {
        // The values depend on the instant alone, from a table or the
        // thread's memo, so the file is the same whatever thread computes
        // a span.
        if (start_moon)
            std::copy(&start_moon[0][0], &start_moon[0][0] + 6, &f.moon0[0][0]);
        else
            moon_from(moon, tt1, tt2, f.moon0);
        moon_from(moon, tt1, tt2 + span_days, f.moon1);
    }
    f.slow = middle;
    return f;
}

void moon_position(const hour_frame& frame, double tt1, double tt2, double p[3])
{
    const double x = ((tt1 - frame.tt1) + (tt2 - frame.tt2)) / frame.span;
    hermite(frame.moon0, frame.moon1, frame.span, x, p, nullptr);
}

void topocentric(const double rc2i[3][3], double era, const site& where, const double gcrs_au[3], double topo_m[3])
{
    topocentric(rc2i, rotation_of(era), where, gcrs_au, topo_m);
}

void topocentric(const double rc2i[3][3], const rotation& era, const site& where, const double gcrs_au[3],
                 double topo_m[3])
{
    double cirs[3];
    multiply(rc2i, gcrs_au, cirs);
    const double c = era.c, s = era.s;
    const double itrs[3] = {c * cirs[0] + s * cirs[1], -s * cirs[0] + c * cirs[1], cirs[2]};
    for (int i = 0; i < 3; ++i)
        topo_m[i] = itrs[i] * ERFA_DAU - where.itrs[i];
}

moon_sample observe(const hour_frame& frame, const site& where, const instant& when)
{
    return observe(frame, where, when, rotation_of(rotation_angle(when.utc1, when.utc2)));
}

moon_sample observe(const hour_frame& frame, const site& where, const instant& when, const rotation& era)
{
    double moon[3];  // au, GCRS
    moon_position(frame, when.tt1, when.tt2, moon);
    double topo[3];
    topocentric(frame.slow.rc2i, era, where, moon, topo);
    const double d = std::sqrt(dot(topo, topo));

    moon_sample m{};
    m.R_km = std::sqrt(dot(moon, moon)) * ERFA_DAU / 1000;
    const double alt = std::asin(dot(topo, where.up) / d);
    // The Moon's angular radius: its sine is under 0.005 from any site of
    // a year file (the Moon at 350000 km at least, a site 10 km high at
    // most), where asin's series to x^7 leaves 6e-23 rad, under the
    // rounding, for a sixth of std::asin's cost.
    const double x = moon_radius_km * 1000 / d, x2 = x * x;
    const double semidiameter = x * (1 + x2 * (1.0 / 6 + x2 * (3.0 / 40 + x2 * (5.0 / 112))));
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
    m.FI = illuminated_fraction(to_sun, to_earth);

    double ecl[3];
    multiply(frame.slow.rc2ecl, moon, ecl);
    m.LG_deg = degrees_0_360(std::atan2(ecl[1], ecl[0]));
    return m;
}

}  // namespace ephemeris
