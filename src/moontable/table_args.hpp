// moontable's command line: [--dir DIR] [--tsv] YEAR [MONTH].
#pragma once

#include "cli_text.hpp"

#include <cstdint>
#include <string>

namespace moontable {

struct table_options : cli::reader_options {
    std::int32_t year = 0;   // 0 to 9999
    std::int32_t month = 0;  // 1 to 12, or 0 for the whole year
    bool tsv = false;
};

// Parses argv[1] to argv[argc - 1] into opts. Returns an empty string, or
// one line saying what is wrong. On success year and month lie in their
// ranges, unless help or version was asked for.
std::string parse_args(int argc, const char* const* argv, table_options& opts);

std::string usage();

}  // namespace moontable
