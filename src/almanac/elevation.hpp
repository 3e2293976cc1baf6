// The Moon's elevation as a year file gives it, and its centre's.
//
// A file's El is the rise-and-set quantity: the geometric topocentric
// elevation of the upper limb (the centre's plus the semidiameter of a
// 1737.4 km Moon at its topocentric distance) plus 34' of horizon
// refraction at every altitude, so that 0 is the almanac rise or set.
// The almanac interpolates the direction of the centre (smooth where El,
// through the zenith, is not). Every function here is pure; angles are in
// degrees.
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

}  // namespace almanac
