// Text as moontable and moonplot show it: text from a file made safe for a
// terminal or a picture, its width, numbers to fixed decimals, degrees, a
// place and a header's title.
#pragma once

#include "year_header.hpp"

#include <cstddef>
#include <string>

namespace shown {

// Length of the well-formed UTF-8 sequence at s[i] (1 to 4), or 0 where
// the bytes there are not one or encode a character that text shown from
// a file may not hold (U+FFFE, U+FFFF, which XML forbids too).
std::size_t utf8_length(const std::string& s, std::size_t i);

// Text from a file as it may be shown on a terminal or in a picture: C0
// and C1 controls (and DEL) and malformed UTF-8 each as U+FFFD.
std::string shown_text(const std::string& s);

// Columns of UTF-8 text: its characters (bytes less continuation bytes).
std::size_t display_width(const std::string& s);

// v with `decimals` (0 to 40) decimals, "-" before a negative value, as
// tables and calendars give a number: "252", "-3.5", "0.87"; the text of
// printf's "%.*f", correctly rounded, "-0.0" for -0.04 at one decimal.
std::string fixed_text(double v, int decimals);

// Degrees as a picture shows them: `decimals` decimals and a degree sign,
// a true minus (U+2212) before a value that is negative as shown: "−3.5°",
// "0.0°" for -0.04.
std::string degrees_text(double v, int decimals);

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

}  // namespace shown
