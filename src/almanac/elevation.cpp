#include "elevation.hpp"

#include "el_field.hpp"

#include <algorithm>
#include <cmath>

namespace almanac {
namespace {

using year_file::horizon_refraction_deg;
using year_file::moon_radius_km;
constexpr double earth_radius_km = 6371;  // the observer's distance from the Earth's centre, mean

constexpr double deg = 3.14159265358979323846 / 180;

// The Moon's topocentric distance (km) at elevation h of its centre, R
// from the Earth's centre: the side of the triangle of the Earth's centre,
// the observer and the Moon.
double topocentric_km(double h, double R_km)
{
    const double c = earth_radius_km * std::cos(h * deg);
    return std::sqrt(std::max(0.0, R_km * R_km - c * c)) - earth_radius_km * std::sin(h * deg);
}

// The semidiameter (deg) at topocentric distance d_km (90 inside the
// Moon's radius, where no observer is, so that the result stays defined).
double semidiameter(double d_km)
{
    return d_km > moon_radius_km ? std::asin(moon_radius_km / d_km) / deg : 90;
}

}  // namespace

double centre_elevation(double El, double R_km)
{
    // The semidiameter changes by 0.005 deg from the horizon to the
    // zenith: two rounds leave under 1e-9 deg.
    double h = El - horizon_refraction_deg - semidiameter(R_km);
    for (int k = 0; k < 2; ++k)
        h = El - horizon_refraction_deg - semidiameter(topocentric_km(h, R_km));
    return std::clamp(h, -90.0, 90.0);
}

double file_el(double h, double R_km)
{
    return h + semidiameter(topocentric_km(h, R_km)) + horizon_refraction_deg;
}

double apparent_elevation(double h)
{
    const double at = std::max(h, -1.0);
    double r = 1.02 / 60 / std::tan((at + 10.3 / (at + 5.11)) * deg);
    if (h < -1)
        r *= std::max(0.0, (h + 5) / 4);
    return h + r;
}

}  // namespace almanac
