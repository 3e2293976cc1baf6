// The almanac's one read path: the samples of the year files over a span of
// civil dates, each checked against its file before it is used, fed to the
// Moon's event finder and to its phases, and the events filed under the
// dates. moontable and moonplot read through it, on the calling thread.
//
// The samples come from the year's file, and where the dates' instants
// (with a date's margin either way for the interpolation) reach past it,
// from the year before's or the year after's file in the same Moon/ folder
// when that was made for the same observer, step and offset.
//
// What is checked, and what follows:
// - a block's first record carries the date its place stands for (block n
//   of year Y's file is the n-th date after 31 December of Y - 1);
// - every field the almanac uses lies in its range, HMS is a time of day on
//   the file's step, and T is the JD(UTC) of YMD HMS less the file's offset;
// a block or a field that fails is an error naming the file and where.
// - a step between two samples longer than the file's step is a gap, and a
//   sample no later than the one before is left out (leaving one): nothing
//   is interpolated across a gap, and the dates it touches are undecided,
//   with a note naming the file and the gap's ends.
#pragma once

#include "civil_days.hpp"
#include "descriptor.hpp"
#include "civil_time.hpp"
#include "events.hpp"
#include "moon_days.hpp"
#include "year_header.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace almanac {

struct dates_request {
    std::string dir;                         // holds Moon/: "" or "." for the working directory
    std::int32_t year = 0;                   // the year whose file is read, 0 to 9999
    civil_time::civil_date first{}, last{};  // the civil dates, first <= last, within a day of the year
    std::optional<civil_time::zone> tz;      // their zone (--tz); none: the header's zone, else the file's offset
    bool file_offset = false;                // without tz: the file's offset even where the header names a zone
    // When set, given every sample used, in time order; by its first call
    // the result's zone and days are set.
    std::function<void(const point&)> each;
};

struct dates_read {
    std::string path;               // the year's file, as opened
    std::string header;             // its header line
    year_file::year_header parsed;  // what the header says
    civil_time::zone zone;          // the zone of the dates (today.hpp's zone_to_show)
    std::string zone_name;          // without tz, the header's zone that zone is ("Europe/Paris"), else empty
    std::string zone_note;          // "PATH: " and why the header's zone is not used (not in the database), or empty
    std::vector<civil_day> days;    // first to last, with their events
    std::vector<sky::moon_day> moon;  // each date's phase and age, its principal phases, perigee and apogee
    track moon_track;               // the rises, sets, culminations and transits, part by part
    std::vector<std::pair<double, double>> gaps;  // between the parts: the samples on either side, UTC seconds
    std::vector<std::string> notes;  // what the samples leave undecided of the dates, and why: a line each
    std::string coarse;             // the file's step is too long for the almanac; empty for any other
};

// Why reading failed: the file and the reason, for a "prog: path: reason"
// line; reason is empty when it did not.
using read_failure = descriptor::failure;

// Reads the dates of the request into out.
read_failure read_dates(const dates_request& request, dates_read& out);

// The longest step, seconds, at which the interpolation through four
// samples still finds the events (with one sample a date, a whole pass
// may fall between two samples).
constexpr std::int32_t longest_step_s = 3600;

}  // namespace almanac
