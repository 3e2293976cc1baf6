// All of one date's records as moongen's writer produces them, for tests
// and benchmarks that want a date's bytes without a whole year: the
// writer's own hour-by-hour path (append_records between the slow terms at
// the start and end of each half of the date), so the bytes are those of
// the file.
#pragma once

#include "year_writer.hpp"

#include <erfa.h>

#include <string>

namespace moongen {

// Appends the records of year-month-day (Gregorian) for req at where and
// returns true; false when a record was refused (see append_record), the
// records before it kept.
inline bool append_date(std::string& out, const year_request& req, const ephemeris::site& where, int year, int month, int day)
{
    double djm0, djm;
    eraCal2jd(year, month, day, &djm0, &djm);
    const long mjd = long(djm);
    const ephemeris::slow_table table = dates_slow_table(mjd, 1);
    const ephemeris::slow_terms terms[3] = {half_day_terms(req, table, mjd, 0), half_day_terms(req, table, mjd, 1),
                                            half_day_terms(req, table, mjd + 1, 0)};
    file_date date = make_file_date(req, mjd);
    for (int hour = 0; hour < 24; ++hour)
        if (!append_records(out, req, where, date, hour * 3600, (hour + 1) * 3600, terms[hour / 12],
                            terms[hour / 12 + 1]))
            return false;
    return true;
}

}  // namespace moongen
