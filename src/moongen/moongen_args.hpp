// moongen's command line.
#pragma once

#include "year_file_hint.hpp"
#include "year_writer.hpp"

#include <string>
#include <vector>

namespace moongen {

constexpr int first_year = cli::first_generated_year;
constexpr int last_year = cli::last_generated_year;

// Which of the file's settings the command line gave (--tz gives the
// offset and the zone, --utc-offset the offset without a zone); the others
// may come from the year files already in DIR/Moon.
struct given_settings {
    bool lat = false, lon = false, height = false, step = false, utc_offset = false;
};

// What the command line asks for. parse_args fills every field, the
// defaults included (they live in its table of options, with the ranges).
struct gen_options {
    year_request req{};
    given_settings given;
    std::string tz;                  // --tz as given: the zone whose standard offset and name req has
    std::vector<std::string> notes;  // lines to say on standard error before writing
    std::string dir;
    unsigned threads = 0;  // 0: one per CPU that the process may run on, at most 16
    std::vector<int> years;
    bool force = false;  // replace a year file whatever it holds
    bool help = false;
    bool version = false;
};

// Parses argv[1] to argv[argc - 1] into opts. Returns an empty string, or
// one line saying what is wrong. On success every value lies in the range
// that usage() documents, and years is not empty unless help or version
// was asked for. With --tz the zone is looked up in the system's tz
// database and its standard offset, the same in every year named, becomes
// req's, with its name.
std::string parse_args(int argc, const char* const* argv, gen_options& opts);

// The --help text, several lines, each ended by a line feed.
std::string usage();

}  // namespace moongen
