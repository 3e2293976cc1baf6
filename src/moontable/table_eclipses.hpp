// The lunar eclipses of a table's dates as moontable shows them: two lines
// under the date of the greatest eclipse, a line per contact among the
// events, and columns of the TSV row of that date.
#pragma once

#include "civil_time.hpp"
#include "eclipses.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moontable {

// An eclipse and how the table's place sees it, its instants rounded to
// the second as the almanac's events are (UTC seconds from 1970).
struct table_eclipse {
    sky::lunar_eclipse eclipse;
    std::int64_t second[sky::contact_count];  // by contact; 0 for one the kind lacks
    bool placed;               // the header names a place: seen holds its view
    sky::eclipse_seen seen;
    std::vector<std::int64_t> up;  // seen.up's stretches rounded: from, to, from, to...
};

// The eclipses whose span from P1 to P4 overlaps UTC seconds [start, end),
// seen from where (none: the header names no place).
std::vector<table_eclipse> table_eclipses(std::int64_t start, std::int64_t end,
                                          const std::optional<sky::observer>& where);

// The second of the greatest eclipse.
std::int64_t greatest_second(const table_eclipse& e);

// The lines under the date of the greatest eclipse, each time as clock
// gives it (the table's, to the minute or the second): "            total eclipse 16:28–21:55, greatest
// 18:12, magnitude 1.362" (the umbral magnitude of a partial or total
// eclipse, the penumbral one of a penumbral eclipse), and, where the place
// is known, "            seen here 18:31–21:55, from moonrise", "...,
// until moonset", "..., moonrise to moonset", "..., all of it", or
// "            not seen here: the Moon is below the horizon".
std::string eclipse_lines(const table_eclipse& e, const std::function<std::string(std::int64_t)>& clock);

// The seconds whose times those lines show.
std::vector<std::int64_t> shown_seconds(const table_eclipse& e);

// One of the eclipse's contacts as an event: its second, its name
// (sky::contact_name) and its value, the Moon's elevation there in degrees
// to 0.1 (empty where the place is not known).
struct eclipse_event {
    std::int64_t second;
    const char* what;
    std::string value;
};

// The contacts of e in time order.
std::vector<eclipse_event> eclipse_events(const table_eclipse& e);

// The TSV columns' names, tab-separated: eclipse, eclipse_begins,
// eclipse_greatest, eclipse_ends, eclipse_umbral, eclipse_penumbral,
// eclipse_seen_from, eclipse_seen_to.
extern const char* const eclipse_columns;

// The cells of those columns for e (none: all empty), tab-separated: the
// kind; P1, the greatest eclipse and P4 in RFC 3339 (an eclipse may begin
// or end on another date); the magnitudes to 0.001; the first and last
// instants with the Moon up between P1 and P4 (empty when none, or the
// place is not known).
std::string eclipse_cells(const table_eclipse* e, const civil_time::zone& z);

}  // namespace moontable
