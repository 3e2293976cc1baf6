// What a month's or a year's chart shows, read from the year files
// through the almanac's read path: each night that begins on one of its
// dates, from the date's local noon to the next date's, with the Sun's
// light, the Moon's spans above the horizon, the dark hours and the
// principal phases.
#pragma once

#include "civil_days.hpp"
#include "civil_time.hpp"
#include "dark_hours.hpp"
#include "lunar_events.hpp"
#include "plot_args.hpp"
#include "read_dates.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moonplot {

// A mark at an instant of a night: the chart draws it as a ring in the
// night's column, of class cls, titled (a tooltip) with words. The
// principal phases are drawn apart, as discs over the columns; a mark is
// the place for what else a night holds (an eclipse, say).
struct night_mark {
    double t;  // UTC seconds
    std::string cls, words;
};

struct chart_night {
    civil_time::civil_date date;  // the night begins on it
    double start, end;            // its local noon to the next date's, UTC seconds
    std::vector<almanac::sun_light> light;  // the Sun's; empty when the header names no place
    // The Moon above the horizon, from each rise to its set, from start
    // to decided_to: as far as one run of samples covers the night (none
    // where none covers its start).
    std::optional<std::vector<almanac::time_span>> up;
    double decided_to = 0;
    std::vector<almanac::time_span> dark;  // astronomical night with the Moon down, as far as decided
    double fraction = 0;          // illuminated, at the sample nearest the night's middle
    struct phase {
        sky::lunar_kind kind;
        std::int64_t second;
    };
    std::vector<phase> phases;    // the principal phases within the night, in time order
    std::vector<night_mark> marks;
};

struct chart_input {
    std::string place;       // the header's place, or the header as it is
    std::string span;        // "March 2027", "2027"
    bool year = false;       // a year's chart, not a month's
    std::string time_scale;  // "Europe/Paris", "UTC+01:00"; empty when not known
    civil_time::zone zone;   // the clock the times are shown in
    bool south = false;      // the observer is south of the equator (the phases' discs are mirrored)
    std::vector<chart_night> nights;  // in date order
    std::string light_note;  // why there is no Sun, or empty
    std::vector<std::string> undecided;  // what the samples cannot decide, and why, a line each
    std::string coarse;      // the file's step too long for the almanac's times; empty for any other
    std::string zone_note;   // why the header's zone is not shown, or empty
};

// Reads the chart of opts' month (or, with month 0, its year): every night
// that begins on one of its dates, the last running into the next date's
// morning (the next year's file's first date for December).
almanac::read_failure read_chart(const plot_options& opts, chart_input& in);

}  // namespace moonplot
