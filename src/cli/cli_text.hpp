// Command-line pieces shared by moontable and moonplot.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Whether an argument is an option: "-" and a letter or a dash, so that
// "-5" stays a number (and is refused as one) and "-" is an operand.
bool is_option(const std::string& arg);

// An argument as it may appear in a one-line message: control and
// non-ASCII bytes as \xHH.
std::string shown(const char* text);

// Reads a decimal integer (no sign but "-", no spaces) from text into v
// when it lies in [lo, hi]. Returns an empty string, or "'x' is not a
// <what>" / "<what> N is not lo to hi".
std::string parse_in_range(const char* text, const char* what, std::int32_t lo, std::int32_t hi, std::int32_t& v);

}  // namespace cli
