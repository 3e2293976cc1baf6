// Every almanac event of a year file at full precision, for the accuracy
// check against PyEphem (moontable prints a tenth of a degree):
//   almanac_dump DIR YEAR
// writes "KIND SECONDS VALUE EL" lines (r, s, c, t; UTC seconds from 1970
// to the microsecond; the value moontable shows and the file's El at the
// event, degrees to 1e-6) for every event the samples hold.
#include "calendar.hpp"
#include "read_dates.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: almanac_dump DIR YEAR\n");
        return 2;
    }
    const int year = std::atoi(argv[2]);
    almanac::dates_request request;
    request.dir = argv[1];
    request.year = year;
    request.first = {year, 1, 1};
    request.last = {year, 12, 31};
    almanac::dates_read r;
    const almanac::read_failure failed = almanac::read_dates(request, r);
    if (!failed.reason.empty()) {
        std::fprintf(stderr, "almanac_dump: %s: %s\n", failed.path.c_str(), failed.reason.c_str());
        return 1;
    }
    const char* names = "rsct";
    for (const almanac::found& part : r.moon_track.parts)
        for (const almanac::event& e : part.events)
            std::printf("%c %.6f %.6f %.6f\n", names[int(e.what)], e.t, e.value, e.el);
    return 0;
}
