// A year file opened for reading whole dates: the header and the block
// length once, then one seek and one scan per date, the same lookup and
// the same event rules as moonrise's.
#pragma once

#include "year_file.hpp"
#include "year_table.hpp"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace moonrise {

struct dated_file {
    std::string path;  // as opened, for messages
    std::ifstream file;
    year_table table;
};

// One date's block: what the scan found and every sample, in file order.
struct date_samples {
    day_info info;
    std::vector<sample> samples;
};

// "Moon/moon2026.dat" under dir ("" or "." for the working directory);
// year: 0 to 9999.
std::string year_path(const std::string& dir, std::int32_t year);

// Days in a month of the Gregorian calendar. month: 1 to 12.
std::int32_t days_in_month(std::int32_t year, std::int32_t month);

// Opens path and reads its header and block length. Returns an empty
// string, or the reason for a "prog: path: reason" line.
std::string open_dated(const std::string& path, dated_file& f);

// Reads the block of ordinal day `ordinal` (1 January is 1) into out,
// reusing its storage. Returns an empty string or the reason.
std::string read_date(dated_file& f, std::int64_t ordinal, date_samples& out);

// Seconds since 00:00:00 of a packed hh*10000 + mm*100 + ss time.
std::int64_t second_of_day(std::int32_t hms);

// The illuminated fraction shown for a date, 0 to 1: at the culmination,
// or at the sample nearest 12:00:00 when there is none. samples: not empty.
double shown_fraction(const date_samples& d);

// The largest step in seconds, counted from 00:00:00, on which every
// sample's time lies (the greatest common divisor of their seconds of
// day); 0 when every sample is at 00:00:00.
std::int64_t measured_step(const std::vector<sample>& samples);

// Whether times of this file show as hh:mm: the header's step, or the one
// measured, is a whole number of minutes.
bool whole_minutes(std::int64_t step_s);

// "hh:mm", or "hh:mm:ss" when seconds is set, of a packed time.
std::string clock_text(std::int32_t hms, bool seconds);

}  // namespace moonrise
