// Command-line pieces shared by moongen, moontable and moonplot.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// Whether arg is an option rather than an operand: "-" and a letter or a
// dash, so that "-5" stays an operand (a number, refused as one where it
// is negative) and so does "-".
bool is_option(const std::string& arg);

// Whether arg is the option name given with a value: "--name" or
// "--name=VALUE", and for a one-letter name such as "-o" also "-oVALUE".
bool has_value_form(const std::string& arg, const std::string& name);

// The value of the option name (as has_value_form matched it) at argv[i]:
// from the same argument, or the next one, which i then moves to. Null
// when it is missing.
const char* option_value(int argc, const char* const* argv, int& i, const std::string& name);

// The options that moontable and moonplot share.
struct reader_options {
    std::string dir = ".";  // holds Moon/
    bool help = false;
    bool version = false;
};

// What a program's own option reader makes of argv[i]: nullopt when it is
// not one of its options; an empty string when it took it (with i moved
// past a value it read from the next argument); else what is wrong.
using own_options = std::function<std::optional<std::string>(int& i)>;

// Reads argv[1] to argv[argc - 1]: --dir DIR, --help, --version, "--",
// after which every argument is an operand, and the operands, in order,
// into operands. Any other option (is_option) goes to own, and one that
// own does not take is unknown. Returns an empty string, or one line
// saying what is wrong.
std::string parse_reader_args(int argc, const char* const* argv, reader_options& opts,
                              std::vector<const char*>& operands, const own_options& own);

// An argument as it may appear in a one-line message: control and
// non-ASCII bytes as \xHH.
std::string shown(const char* text);

// What reading a number from an argument found.
enum class number_read { ok, not_number, out_of_range };

// Reads a number in decimal notation into v: an optional sign, digits with
// at most one decimal point (a digit on at least one side of it), and an
// optional exponent (e or E, an optional sign, digits), with nothing before
// or after. Hexadecimal, inf and nan, which strtod also reads, are not
// numbers here. Too large for a double is out of range; too small is the
// nearest double (0 or a subnormal).
number_read read_decimal(const char* text, double& v);

// Reads a whole number in decimal notation into v: digits, with a minus
// before a negative one (so that a range can name the value it refuses),
// nothing else; a plus is not taken, since counts, steps and dates are
// written in digits alone. Too large for a long long is out of range.
number_read read_whole(const char* text, long long& v);

// Reads a whole number (read_whole) from text into v when it lies in
// [lo, hi]. Returns an empty string, or "'x' is not a
// <what>" / "<what> N is not lo to hi".
std::string parse_in_range(const char* text, const char* what, std::int32_t lo, std::int32_t hi, std::int32_t& v);

}  // namespace cli
