// One date of a year file as moontable and moonplot show it: the file
// opened for reading by date, the records of a date's block handed over
// one at a time (nothing of a block is kept here), what a date shows
// beside its events, and the text they show it in.
#pragma once

#include "event_finder.hpp"
#include "record_reader.hpp"
#include "year_header.hpp"
#include "year_table.hpp"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace date_view {

using year_file::sample;

struct dated_file {
    std::string path;  // as opened, for messages
    file_output::held_fd anchor;  // the file opened, held for open_again
    std::ifstream file;
    year_file::year_table table;
    std::unique_ptr<year_file::record_reader> reader;
};

// Opens path and reads its header and block length. Returns an empty
// string, or the reason for a "prog: path: reason" line.
std::string open_dated(const std::string& path, dated_file& f);

// Opens again, into f, the file that `first` opened (the same file, even if
// another has been renamed over its path since), with a reader of its own
// and first's header and block length. Returns an empty string or the
// reason.
std::string open_again(const dated_file& first, dated_file& f);

// Hands every record of the block of ordinal day `ordinal` (1 January is
// 1) to each, in file order. Returns an empty string or the reason. A
// template, so that each is called directly: it runs for every record.
template <class Each>
std::string read_block(dated_file& f, std::int64_t ordinal, Each&& each)
{
    std::string why = year_file::seek_block(*f.reader, f.table, ordinal);
    if (!why.empty())
        return why;
    sample s{};
    for (bool first = true;; first = false) {
        const year_file::read_status r = f.reader->next(s);
        if (r.step == year_file::record_step::error)
            return year_file::read_error_text(r.error);
        if (r.step != year_file::record_step::record)
            return first ? year_file::no_block(ordinal) : std::string();
        each(static_cast<const sample&>(s));
    }
}

// What a date shows beside its events, gathered one sample at a time:
// moonrise's events, the sample nearest 12:00:00 and the step.
struct date_summary {
    year_file::event_finder finder;
    year_file::last_events events;
    sample noon{};          // the sample nearest 12:00:00, when samples > 0
    std::int64_t step = 0;  // greatest common divisor of the samples' seconds of day
    std::int64_t samples = 0;
};

// Adds the next sample of the date's block.
void add(date_summary& d, const sample& s);

// The illuminated fraction shown for a date, 0 to 1: at the culmination,
// or at the sample nearest 12:00:00 when there is none. d: a sample added.
double shown_fraction(const date_summary& d);

// Seconds since 00:00:00 of a packed hh*10000 + mm*100 + ss time.
std::int64_t second_of_day(std::int32_t hms);

// Whether times of this file show as hh:mm: the header's step, or the one
// measured, is a whole number of minutes.
bool whole_minutes(std::int64_t step_s);

// "hh:mm", or "hh:mm:ss" when seconds is set, of a packed time.
std::string clock_text(std::int32_t hms, bool seconds);

// Length of the well-formed UTF-8 sequence at s[i] (1 to 4), or 0 where
// the bytes there are not one or encode a character that text shown from
// a file may not hold (U+FFFE, U+FFFF, which XML forbids too).
std::size_t utf8_length(const std::string& s, std::size_t i);

// Text from a file as it may be shown on a terminal or in a picture: C0
// and C1 controls (and DEL) and malformed UTF-8 each as U+FFFD.
std::string shown_text(const std::string& s);

// Columns of UTF-8 text: its characters (bytes less continuation bytes).
std::size_t display_width(const std::string& s);

// Degrees with `decimals` decimals and unit after them; the sign a true
// minus (U+2212) when minus is set, else "-".
std::string degrees_text(double v, int decimals, const char* unit, bool minus);

// "51.4769° N, 0.0005° W, 46 m": degrees with at most six decimals, no
// trailing zeros; the height in metres to 0.1 m, no trailing ".0".
std::string place_text(const year_file::place& where);

// A header line as a title shows it: without the CR of a CRLF file.
std::string header_text(const std::string& line);

// One line naming the file's place, time scale and step, as far as the
// header says them; the header's text when it names no place. zone_name,
// when not empty, is the time scale shown instead of the file's offset.
std::string header_title(const std::string& line, const year_file::year_header& h,
                         const std::string& zone_name = "");

}  // namespace date_view
