// moontable's command line: [--dir DIR] [--tz ZONE | --file-offset] [--seconds] [--tsv |
// --events | --ics [--with KINDS]] [YEAR [MONTH]].
#pragma once

#include "civil_time.hpp"
#include "cli_text.hpp"
#include "events.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moontable {

struct table_options : cli::reader_options {
    bool today = false;      // no date given: the current month (year and month are then 0)
    std::int32_t year = 0;   // 0 to 9999
    std::int32_t month = 0;  // 1 to 12, or 0 for the whole year
    bool tsv = false;
    bool events = false;     // one line per event instead of a table
    bool ics = false;        // an iCalendar file instead of a table
    std::vector<almanac::kind> with;  // --with: the almanac's kinds the calendar adds
    bool seconds = false;    // times to the second in the text table
    bool file_offset = false;  // the file's own fixed offset, even where the header names a zone
    std::string tz_name;     // --tz, as given
    std::optional<civil_time::zone> tz;  // its zone; none: the file's own offset
};

// Parses argv[1] to argv[argc - 1] into opts. Returns an empty string, or
// one line saying what is wrong. On success year and month lie in their
// ranges (or today is set, with no date given) and a --tz names a zone of
// the system's database, unless help or version was asked for.
std::string parse_args(int argc, const char* const* argv, table_options& opts);

std::string usage();

}  // namespace moontable
