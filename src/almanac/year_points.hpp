// The samples of a whole year file as one run for the almanac, continued
// into the first date of the next year's file when that file is in the
// same Moon/ folder and made for the same observer, step and offset.
#pragma once

#include "events.hpp"
#include "year_header.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace almanac {

struct year_points {
    std::string path;              // the year's file, as opened
    std::string header;            // its header line
    moonrise::year_header parsed;  // what the header says
    std::int32_t offset_s = 0;     // the file's time minus UTC: the header's, or measured from T
    std::int64_t step_s = 0;       // the header's step, or the largest on which every sample lies
    std::vector<point> points;     // the blocks read, then the next year's first date when the last was read
    std::string next_path;         // the next year's file
    std::string next_unused;       // empty when its first date was added, else why not
};

// Reads the blocks of ordinal days first to last (0 to the year's last
// date, 1 January being 1; clipped to them) of the file of `year` under dir
// ("" or "." for the working directory), and the next year's first date
// when last is the year's last date. Returns an empty string, or the
// reason for a "prog: path: reason" line (out.path names the file).
std::string read_year_points(const std::string& dir, std::int32_t year, std::int64_t first, std::int64_t last,
                             year_points& out);

}  // namespace almanac
