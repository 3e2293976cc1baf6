// Every almanac event of a year file at full precision, for the accuracy
// check against PyEphem (moontable prints a tenth of a degree):
//   almanac_dump DIR YEAR
// writes "KIND SECONDS VALUE EL" lines (r, s, c, t; UTC seconds from 1970
// to the microsecond; the value moontable shows and the file's El at the
// event, degrees to 1e-6) for every event the samples hold.
#include "calendar.hpp"
#include "events.hpp"
#include "year_points.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: almanac_dump DIR YEAR\n");
        return 2;
    }
    almanac::year_source y;
    almanac::finder f;
    const std::string why =
        almanac::read_points(argv[1], std::atoi(argv[2]), 1, year_file::days_in_year(std::atoi(argv[2])), y, [&](const almanac::point_run& run) { feed(f, run); });
    if (!why.empty()) {
        std::fprintf(stderr, "almanac_dump: %s: %s\n", y.path.c_str(), why.c_str());
        return 1;
    }
    const char* names = "rsct";
    for (const almanac::event& e : almanac::finish(f).events)
        std::printf("%c %.6f %.6f %.6f\n", names[int(e.what)], e.t, e.value, e.el);
    return 0;
}
