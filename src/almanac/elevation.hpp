// The Moon's elevation as a year file gives it and as the eye sees it.
//
// A file's El is the rise-and-set quantity: the geometric topocentric
// elevation of the upper limb (the centre's plus the semidiameter of a
// 1737.4 km Moon at its topocentric distance) plus 34' of horizon
// refraction at every altitude, so that 0 is the almanac rise or set.
// Well above the horizon that is 0.75 to 0.8 degrees more than the centre
// appears. The almanac interpolates the direction of the centre (smooth
// where El, through the zenith, is not) and shows the centre's apparent
// elevation. Every function here is pure; angles are in degrees.
#pragma once

namespace almanac {

// The geometric topocentric elevation of the Moon's centre, -90 to 90,
// from a file's El and R (the geocentric distance, km, as the reader has
// checked it: a lunar distance). The topocentric distance is taken from
// R and the elevation with the observer 6371 km from the Earth's centre,
// within 22 km of any observer's distance, which moves the semidiameter
// by under 0.00002 degrees.
double centre_elevation(double El, double R_km);

// The file's El of the centre's elevation h (the inverse of
// centre_elevation, for the same R).
double file_el(double h, double R_km);

// The apparent elevation of the Moon's centre, at geometric elevation h:
// h raised by the atmospheric refraction of Saemundsson's formula,
// R = 1.02' cot(h + 10.3 / (h + 5.11)) at 1010 hPa and 10 C (the
// conditions of the formula as given, so no factor for them). Below -1
// degree, where the formula no longer holds (it has a pole at -5.11), the
// refraction at -1 degree shrinks linearly to none at -5, past the dip of
// the horizon from any mountain (under 3 degrees); deeper, h.
// The result is continuous and increasing in h.
double apparent_elevation(double h);

}  // namespace almanac
