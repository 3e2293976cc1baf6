// Small year files for the tests: every record has the same byte length,
// so every block of the same number of samples has the same length.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// One 60-byte record: date stamp, packed time, elevation.
inline std::string record(int ymd, int hms, double el)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%08d %06d %9.1f 384400 %+7.2f 180.00 0.500 90.00\n", ymd, hms, 2461041.5, el);
    return buf;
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
