// Helpers for the tests of moontable and moonplot: year files with chosen
// azimuths and illuminated fractions, generated year files, and TSV rows.
#pragma once

#include "run_tool.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// Block n holds the date n days after 31 December of year - 1, as in a
// real year file (block 0 that date, block 1 1 January), its samples
// `step_s` seconds apart from 00:00:00, and each record's T the Julian Date
// (UTC) of its time in a file offset_min minutes ahead of UTC.
inline std::string dated_year_file(const std::string& header, const std::vector<std::vector<fixture_sample>>& blocks,
                                   int step_s, int year, int offset_min = 0)
{
    const int day0 = days_from_civil(year - 1, 12, 31);
    std::string text = header + "\n";
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        const int stamp = stamp_of_days(day0 + int(n));
        for (std::size_t k = 0; k < blocks[n].size(); ++k) {
            const int second = int(k) * step_s;
            const double jd = 2440587.5 + (day0 + double(n)) + (second - offset_min * 60) / 86400.0;
            const fixture_sample& s = blocks[n][k];
            char buf[128];
            std::snprintf(buf, sizeof buf, "%08d %06d %16.8f 384400 %+12.8f %6.2f %5.3f 90.00\n", stamp,
                          packed(second), jd, s.el, s.az, s.fi);
            text += buf;
        }
    }
    return text;
}

// A header as moongen writes it, with its place, step and offset.
inline std::string moongen_header(const std::string& place, int step_s, const std::string& offset)
{
    return "Moon from eraMoon98 for observer " + place + " (WGS84); step " + std::to_string(step_s) + " s; time UTC" +
           offset + "; fields: YMD yyyymmdd, HMS hhmmss, T JD(UTC)";
}

// A command line that must fail: nothing on standard output, this on
// standard error, and this exit status.
struct failing_run {
    std::vector<std::string> args;
    std::string err;
    int status;
};

// Runs program in dir once for each row and checks it, naming the row's
// arguments when it fails.
inline void expect_failures(const std::string& program, const temp_dir& dir, const std::vector<failing_run>& rows)
{
    for (const failing_run& t : rows) {
        SCOPED_TRACE(bracketed(t.args));
        const run_result r = run(program, t.args, dir.path, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, t.err);
        EXPECT_EQ(r.status, t.status);
    }
}

// Writes Moon/moonYEAR.dat under dir with the built moongen; true when it did.
inline bool generate(const std::filesystem::path& dir, const std::vector<std::string>& args)
{
    return run(MOONGEN_BIN, args, dir, "").status == 0;
}

inline std::vector<std::string> fields_of(const std::string& row)
{
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (std::string::size_type tab; (tab = row.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(row.substr(from, tab - from));
    fields.push_back(row.substr(from));
    return fields;
}

}  // namespace test_support
