// The Moon's phases, perigee and apogee that the finder reads from year
// files written by the built moongen, through the reader that moontable
// uses: every block of each year in turn, continuous across the years.
#pragma once

#include "date_reader.hpp"
#include "lunar_events.hpp"
#include "run_tool.hpp"
#include "year_header.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

// Appends every sample of dir's year file of year to out: false (and a
// test failure) when it cannot be read.
inline bool read_samples(const std::string& dir, int year, std::vector<sky::moon_sample>& out)
{
    moonrise::dated_file f;
    const std::string path = moonrise::year_path(dir, year);
    const std::string opened = moonrise::open_dated(path, f);
    if (!opened.empty()) {
        ADD_FAILURE() << path << ": " << opened;
        return false;
    }
    const moonrise::year_header h = moonrise::parse_header(f.table.header);
    const int offset = h.utc_offset_min.value_or(0);
    const int days = 365 + (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
    moonrise::date_samples d;
    for (int ordinal = 0; ordinal <= days; ++ordinal) {
        const std::string failed = moonrise::read_date(f, ordinal, d);
        if (!failed.empty()) {
            ADD_FAILURE() << path << ": day " << ordinal << ": " << failed;
            return false;
        }
        for (const moonrise::sample& s : d.samples)
            out.push_back({sky::utc_of_stamp(s.YMD, s.HMS, offset), s.LG, s.R, s.FI});
    }
    return true;
}

// Feeds every sample of dir's year file of year to the finder.
inline bool feed_year(const std::string& dir, int year, sky::lunar_finder& finder, std::vector<sky::lunar_event>& out)
{
    std::vector<sky::moon_sample> samples;
    if (!read_samples(dir, year, samples))
        return false;
    for (const sky::moon_sample& s : samples)
        sky::feed(finder, s, out);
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
    for (int y : years)
        if (!feed_year(dir, y, finder, out))
            return out;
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
