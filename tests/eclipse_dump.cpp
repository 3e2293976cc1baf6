// Every lunar eclipse of a span of years at full precision, for the
// accuracy check against Astronomy Engine:
//   eclipse_dump FIRST_YEAR LAST_YEAR
// writes one tab-separated line an eclipse whose greatest phase falls in
// those years (UTC): the kind, the seven contacts in JD(TT) (P1, U1, U2,
// greatest, U3, U4, P4; "-" for one the kind lacks), the umbral and
// penumbral magnitudes.
//   eclipse_dump FIRST_YEAR LAST_YEAR LAT LON HEIGHT
// adds, for each contact, the Moon's elevation, azimuth and whether it is
// up at that place, and the stretches of the eclipse with the Moon up.
#include "eclipses.hpp"

#include <erfa.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

double jd_of_year(int year)
{
    double djm0, djm;
    eraCal2jd(year, 1, 1, &djm0, &djm);
    return djm0 + djm;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr, "usage: eclipse_dump FIRST_YEAR LAST_YEAR [LAT LON HEIGHT]\n");
        return 2;
    }
    const double from = jd_of_year(std::atoi(argv[1])), to = jd_of_year(std::atoi(argv[2]) + 1);
    const bool place = argc == 6;
    const sky::observer where{place ? std::atof(argv[3]) : 0, place ? std::atof(argv[4]) : 0,
                              place ? std::atof(argv[5]) : 0};
    for (const sky::lunar_eclipse& e : sky::lunar_eclipses(from, to)) {
        const double greatest = e.utc[int(sky::contact::greatest)];
        if (greatest < from || greatest >= to)
            continue;
        std::printf("%s", sky::eclipse_kind_name(e.kind));
        for (double tt : e.tt)
            std::isnan(tt) ? std::printf("\t-") : std::printf("\t%.7f", tt);
        std::printf("\t%.5f\t%.5f", e.umbral_magnitude, e.penumbral_magnitude);
        if (place) {
            const sky::eclipse_seen seen = sky::seen_from(e, where);
            for (int c = 0; c < sky::contact_count; ++c) {
                if (!sky::has_contact(e, sky::contact(c)))
                    std::printf("\t-");
                else
                    std::printf("\t%.7f %.4f %.4f %d", e.utc[c], seen.at[c].elevation_deg, seen.at[c].azimuth_deg,
                                int(seen.at[c].up));
            }
            std::printf("\t");
            for (const sky::utc_span& s : seen.up)
                std::printf(" %.7f-%.7f", s.from, s.to);
        }
        std::printf("\n");
    }
    return 0;
}
