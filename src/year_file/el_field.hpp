// What a year file's El holds, as moongen writes it and the almanac reads
// it back: the topocentric elevation of the Moon's upper limb (the centre's
// geometric altitude plus the semidiameter of a Moon of moon_radius_km at
// its topocentric distance) plus horizon_refraction_deg at every altitude,
// so that 0 is the almanac's rise or set.
#pragma once

namespace year_file {

constexpr double moon_radius_km = 1737.4;            // IAU mean radius
constexpr double horizon_refraction_deg = 34.0 / 60;  // the standard refraction at the horizon

}  // namespace year_file
