// moonplot's command line: [--dir DIR] [--tz ZONE | --file-offset] [--night] [-o FILE.svg]
// [YEAR [MONTH [DAY]]].
#pragma once

#include "civil_time.hpp"
#include "cli_text.hpp"

#include <optional>

#include <cstdint>
#include <string>

namespace moonplot {

enum class picture_format { svg, png };

// What is drawn: one date (or night), or the chart of a month's or a
// year's nights.
enum class picture_kind { day, month, year };

struct plot_options : cli::reader_options {
    std::string output;  // the picture's file; empty for standard output
    picture_format format = picture_format::svg;  // from the output's extension
    bool night = false;  // noon of the date to noon of the next, not the date
    bool file_offset = false;  // the file's own fixed offset, even where the header names a zone
    std::string tz_name; // --tz, as given
    std::optional<civil_time::zone> tz;  // its zone; none: the file's own offset
    bool today = false;  // no date given: today's (year, month and day are then 0)
    picture_kind kind = picture_kind::day;  // YEAR MONTH DAY, YEAR MONTH or YEAR
    // A date of the Gregorian calendar, year 0 to 9999; day 0 for a
    // month's chart, month and day 0 for a year's.
    std::int32_t year = 0, month = 0, day = 0;
};

// Parses argv[1] to argv[argc - 1] into opts. Returns an empty string, or
// one line saying what is wrong. On success the date exists (or today is
// set, with no date given), unless help or version was asked for; YEAR
// MONTH asks for the month's chart and YEAR alone for the year's, which
// --night is not for. An output name ending in ".png" asks for PNG;
// one ending in ".svg", or without an extension (/dev/stdout), for SVG;
// any other extension is refused.
std::string parse_args(int argc, const char* const* argv, plot_options& opts);

std::string usage();

}  // namespace moonplot
