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

// Block n is stamped 1000 + n and holds one sample per element of
// elevations[n], every `step` packed-time units from 0.
inline std::string year_text(const std::string& header, const std::vector<std::vector<double>>& elevations,
                             int step = 10000)
{
    std::string text = header + "\n";
    for (std::size_t n = 0; n < elevations.size(); ++n)
        for (std::size_t k = 0; k < elevations[n].size(); ++k)
            text += record(int(1000 + n), int(k) * step, elevations[n][k]);
    return text;
}

}  // namespace test_support
