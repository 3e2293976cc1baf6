// Small year files for the tests: every record has the same byte length,
// so every block of the same number of samples has the same length.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// One sample of a fixture block: elevation, azimuth, illuminated fraction.
struct fixture_sample {
    double el, az, fi;
};

// The one record builder of the tests: a 60-byte record of a date stamp, a
// packed time and a sample, every field at a fixed width.
inline std::string full_record(int ymd, int hms, const fixture_sample& s)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%08d %06d %9.1f 384400 %+7.2f %6.2f %5.3f 90.00\n", ymd, hms, 2461041.5, s.el,
                  s.az, s.fi);
    return buf;
}

// The same record at azimuth 180 and illuminated fraction 0.5.
inline std::string record(int ymd, int hms, double el)
{
    return full_record(ymd, hms, {el, 180, 0.5});
}

// Packed hh*10000 + mm*100 + ss of a second of the day.
inline int packed(int second)
{
    return second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60;
}

// The line the day scan echoes for that record.
inline std::string echo(int ymd, int hms, double el)
{
    std::ostringstream s;
    s << ymd << ' ' << hms << " 2.46104e+06 384400 " << el << " 180 0.5 90\n";
    return s.str();
}

// Days from 1970-01-01 of a date of the Gregorian calendar (Hinnant's
// algorithm).
inline int days_from_civil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + int(yoe * 365 + yoe / 4 - yoe / 100 + doy) - 719468;
}

// The yyyymmdd stamp of the date `days` after 1970-01-01 (back from
// days, Hinnant's algorithm).
inline int stamp_of_days(int days)
{
    const int z = days + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int y = int(yoe) + era * 400 + (m <= 2);
    return y * 10000 + int(m) * 100 + int(d);
}

// The stamp of block n of year's file: the date n days after 31 December
// of year - 1 (block 1 is 1 January).
inline int block_stamp(int year, int n)
{
    return stamp_of_days(days_from_civil(year - 1, 12, 31) + n);
}

// Block n holds the date of block n of year's file and one sample per
// element of elevations[n], every `step` packed-time units from 0.
inline std::string year_text(const std::string& header, const std::vector<std::vector<double>>& elevations,
                             int step = 10000, int year = 2026)
{
    std::string text = header + "\n";
    for (std::size_t n = 0; n < elevations.size(); ++n)
        for (std::size_t k = 0; k < elevations[n].size(); ++k)
            text += record(block_stamp(year, int(n)), int(k) * step, elevations[n][k]);
    return text;
}

}  // namespace test_support
