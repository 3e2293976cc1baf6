// Command-line pieces shared by moongen, moontable and moonplot.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Whether an argument is an option: "-" and a letter or a dash, so that
// "-5" stays a number (and is refused as one) and "-" is an operand.
bool is_option(const std::string& arg);

// Whether arg is the option name given with a value: "--name" or
// "--name=VALUE", and for a one-letter name such as "-o" also "-oVALUE".
bool has_value_form(const std::string& arg, const std::string& name);

// The value of the option name (as has_value_form matched it) at argv[i]:
// from the same argument, or the next one, which i then moves to. Null
// when it is missing.
const char* option_value(int argc, const char* const* argv, int& i, const std::string& name);

// An argument as it may appear in a one-line message: control and
// non-ASCII bytes as \xHH.
std::string shown(const char* text);

// Reads a decimal integer (no sign but "-", no spaces) from text into v
// when it lies in [lo, hi]. Returns an empty string, or "'x' is not a
// <what>" / "<what> N is not lo to hi".
std::string parse_in_range(const char* text, const char* what, std::int32_t lo, std::int32_t hi, std::int32_t& v);

}  // namespace cli
