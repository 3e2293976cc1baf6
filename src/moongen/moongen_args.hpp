// moongen's command line.
#pragma once

#include "year_writer.hpp"

#include <string>
#include <vector>

namespace moongen {

constexpr int first_year = 1960;  // UTC and eraDat's leap-second table begin in 1960
constexpr int last_year = 2100;   // eraMoon98 is checked against ELP/MPP02 up to 2100

// What the command line asks for. parse_args fills every field, the
// defaults included (they live in its table of options, with the ranges).
struct gen_options {
    year_request req{};
    std::string dir;
    unsigned threads = 0;  // 0: one per CPU that the process may run on, at most 8
    std::vector<int> years;
    bool force = false;  // replace a year file whatever it holds
    bool help = false;
    bool version = false;
};

// Parses argv[1] to argv[argc - 1] into opts. Returns an empty string, or
// one line saying what is wrong. On success every value lies in the range
// that usage() documents, and years is not empty unless help or version
// was asked for.
std::string parse_args(int argc, const char* const* argv, gen_options& opts);

// The --help text, several lines, each ended by a line feed.
std::string usage();

}  // namespace moongen
