// The samples of a year file as one stream for the almanac, continued into
// the first date of the next year's file when that file is in the same
// Moon/ folder and made for the same observer, step and offset.
//
// A sample's instant is its block's date (block n is the n-th date after
// 31 December of the year before, as the lookup by date has it; the YMD
// stamp only marks where blocks end) at its HMS, less the file's offset.
#pragma once

#include "civil_time.hpp"
#include "date_view.hpp"
#include "events.hpp"
#include "year_header.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace almanac {

struct year_source {
    std::string path;               // the year's file, as opened
    std::string header;             // its header line
    year_file::year_header parsed;  // what the header says
    std::int32_t offset_s = 0;      // the file's time minus UTC, seconds
    bool offset_known = false;      // from the header, or measured from T; else 0 is taken
    std::string next_path;          // the next year's file
    std::string next_unused;        // empty when its first date was read, else why not
};

// Reads the blocks of ordinal days first to last (1 January being 1) of
// the file of `year` under dir ("" or "." for the working directory), and
// the block on either side where the file has it (a zone's dates begin and
// end up to a day from the file's), handing the samples to each in file
// order, a run at a time; past the year's last date, the next year's first
// date when its file is made alike. Returns an empty string, or the reason
// for a "prog: path: reason" line (out.path names the file).
//
// Many blocks are read and converted on worker threads (one per CPU, at
// most 8), each opening again the file first opened (not its path, over
// which another may have been renamed). The runs reach each in file order
// on the calling thread, with the same samples and the same failure as
// one thread reading the blocks in turn: a unit of blocks that fails on a
// worker, or that a worker cannot open, is read on the calling thread.
std::string read_points(const std::string& dir, std::int32_t year, std::int64_t first, std::int64_t last,
                        year_source& out, const std::function<void(const point_run&)>& each);

// What the samples that f covers leave open of the span [start, end) (UTC
// seconds) shown in zone z: the events before the file's first sample, or
// after the last one (with why the next year's file was not read), which
// cannot be decided. Empty when the samples cover the span.
std::string undecided_text(const year_source& y, const found& f, const civil_time::zone& z, double start, double end);

// The longest step, seconds, at which the interpolation through four
// samples still finds the events (at 3600 s within seconds of a 60 s file;
// at a day, with one sample a date, a pass may fall between two samples).
constexpr std::int32_t longest_step_s = 3600;

// What a reader says of a file whose header names a step longer than
// that; empty for any other.
std::string coarse_step_text(const year_source& y);

}  // namespace almanac
