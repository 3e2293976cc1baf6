// The dates of a month or a year read from their year file, one seek and
// one pass over the block's records each; no block is kept.
#pragma once

#include "event_finder.hpp"

#include "date_view.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace moontable {

struct table_row {
    std::int32_t year, month, day;
    year_file::last_events events;  // the events as moonrise reports them, at their samples
    double fraction;          // illuminated, 0 to 1, at culmination or noon
};

struct month_table {
    std::string title;   // the header's place, time scale and step, or the header itself
    bool seconds;        // times as hh:mm:ss: the step is not whole minutes
    std::vector<table_row> rows;  // in date order
};

// Reads every date of `month` of `year` (every date of the year when month
// is 0) from f, opened on that year's file. Returns an empty string, or the
// reason for a "moontable: path: reason" line.
std::string read_table(date_view::dated_file& f, std::int32_t year, std::int32_t month, month_table& out);

}  // namespace moontable
