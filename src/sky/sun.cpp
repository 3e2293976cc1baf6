#include "sun.hpp"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>

namespace sky {

double sun_longitude(double utc)
{
    return sun_longitude_tt(tt_of_utc(utc));
}

sun_frame make_sun_frame(double utc)
{
    const double tt = tt_of_utc(utc);
    sun_frame f{};
    ephemeris::cirs_of(tt, 0, ephemeris::precession_nutation_of(tt, 0, ephemeris::nutation_2000a(tt, 0)), f.rc2i);
    return f;
}

namespace {

// The elevation of the Sun (degrees) at JD(UTC) utc with the Earth e at
// that instant: the one rule of sun_elevation and the crossings.
double elevation_with(const sun_frame& frame, const site& where, double utc, const ephemeris::earth_state& e)
{
    // The Sun at its apparent direction and 1 au (its distance moves the
    // parallax by under 2%, a hundredth of a second of sunrise).
    double dir[3], topo[3];
    ephemeris::apparent_sun(e, dir);
    ephemeris::topocentric(frame.rc2i, ephemeris::rotation_angle(utc, 0), where, dir, topo);
    const double up = topo[0] * where.up[0] + topo[1] * where.up[1] + topo[2] * where.up[2];
    return std::asin(up / std::sqrt(topo[0] * topo[0] + topo[1] * topo[1] + topo[2] * topo[2])) * ERFA_DR2D;
}

}  // namespace

double sun_elevation(const sun_frame& frame, const site& where, double utc)
{
    return elevation_with(frame, where, utc, ephemeris::earth_at(tt_of_utc(utc), 0));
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
    // The Earth from the barycentre's nodes (earth_between): eraEpv00 at
    // every one of the scan's thousand instants a day was nearly all of
    // the cost, some 28 ms a night, 10 s for a year's nights; the nodes
    // move the Sun by 0.0006", a few microseconds of a crossing.
    auto elevation = [&](double utc) {
        return elevation_with(frame, where, utc, ephemeris::earth_between(tt_of_utc(utc)));
    };
    sun_day day{light_at(elevation(from)), {}};
    const int steps = std::max(1, int(std::ceil((to - from) / scan_days)));
    double t0 = from, e0 = elevation(from);
    for (int k = 1; k <= steps; ++k) {
        const double t1 = k == steps ? to : from + k * (to - from) / steps;
        const double e1 = elevation(t1);
        for (double h : thresholds) {
            // Above at t1 and not at t0 (or the reverse): the threshold
            // itself counts as below, as light_at counts it.
            const bool up0 = e0 > h, up1 = e1 > h;
            if (up0 == up1)
                continue;
            double a = t0, b = t1;
            while (b - a > resolution_days) {
                const double m = (a + b) / 2;
                ((elevation(m) > h) == up0 ? a : b) = m;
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
