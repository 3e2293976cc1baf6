// The Moon's phases, perigee and apogee that the finder reads from year
// files written by the built moongen, through the reader that moontable
// uses: every block of each year in turn, continuous across the years.
#pragma once

#include "calendar.hpp"
#include "lunar_events.hpp"
#include "moon_days.hpp"
#include "run_tool.hpp"
#include "read_dates.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

// Appends every sample of dir's year file of year to out (block 0, the
// last date of the year before, included, and the next year's first date
// when its file is there), through the reader moontable uses: false (and a
// test failure) when it cannot be read.
inline bool read_samples(const std::string& dir, int year, std::vector<sky::moon_sample>& out)
{
    almanac::dates_request request;
    request.dir = dir;
    request.year = year;
    request.first = {year, 1, 1};
    request.last = {year, 12, 31};
    request.each = [&](const almanac::point& p) { out.push_back({sky::jd_of_unix(p.t), p.lg, p.r, p.fi}); };
    almanac::dates_read r;
    const almanac::read_failure failed = almanac::read_dates(request, r);
    if (!failed.reason.empty()) {
        ADD_FAILURE() << failed.path << ": " << failed.reason;
        return false;
    }
    return true;
}

// Writes the year files of years with the built moongen at step_s in dir
// and returns the events found in them, all years fed in turn.
inline std::vector<sky::lunar_event> file_events(const std::string& dir, const std::vector<int>& years, int step_s)
{
    std::vector<std::string> args{"--step", std::to_string(step_s)};
    for (int y : years)
        args.push_back(std::to_string(y));
    const run_result r = run(MOONGEN_BIN, args, dir, "");
    EXPECT_EQ(r.status, 0) << r.err;
    sky::lunar_finder finder = sky::make_lunar_finder();
    std::vector<sky::lunar_event> out;
    double last = 0;  // a year's samples run into the next year's first date
    for (int y : years) {
        std::vector<sky::moon_sample> samples;
        if (!read_samples(dir, y, samples))
            return out;
        for (const sky::moon_sample& s : samples)
            if (s.utc > last) {
                sky::feed(finder, s, out);
                last = s.utc;
            }
    }
    sky::finish(finder, out);
    return out;
}

// "2026-01-03T10:02:55.2" of a JD(UTC), days of 86400 s.
inline std::string utc_text(double utc)
{
    int y, m, d, hmsf[4];
    eraD2dtf("", 1, utc, 0, &y, &m, &d, hmsf);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%d", y, m, d, hmsf[0], hmsf[1], hmsf[2], hmsf[3]);
    return buf;
}

}  // namespace test_support
