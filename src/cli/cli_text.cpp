/*
 * Turns command-line arguments into numbers, options and operands, and words what is refused as
 * one-line messages. Number text must pass is_decimal before the C library converts it, so the
 * conversion itself can fail only on range. parse_reader_args walks argv once, trying the shared
 * options before the caller's own reader; either may advance the index past a value taken from the
 * next argument.
 */
#include "cli_text.hpp"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli {

namespace {

// Skips the digits at t; whether there was one.
bool skip_digits(const char*& t)
{
    const char* start = t;
    while (*t >= '0' && *t <= '9')
        ++t;
    return t != start;
}

// Whether t is decimal notation as read_decimal (fraction true) or
// read_whole (false) takes it.
bool is_decimal(const char* t, bool fraction)
{
    if (*t == '-' || (fraction && *t == '+'))
        ++t;
    bool mantissa = skip_digits(t);
    if (fraction && *t == '.') {
        ++t;
        // skip_digits stands first so that it runs even when digits came before the point: in
        // "1.5" the 5 must be passed, or the end test below fails.
        mantissa = skip_digits(t) || mantissa;
    }
    if (!mantissa)
        return false;
    if (fraction && (*t == 'e' || *t == 'E')) {
        ++t;
        if (*t == '+' || *t == '-')
            ++t;
        if (!skip_digits(t))
            return false;
    }
    return *t == '\0';
}

}  // namespace

number_read read_decimal(const char* text, double& v)
{
    if (!is_decimal(text, true))
        return number_read::not_number;
    // strtod sets errno on a range error but does not clear it on success.
    errno = 0;
    v = std::strtod(text, nullptr);
    // ERANGE can also mark underflow: 1e-400 gives a value no greater than DBL_MIN and is
    // accepted, while 1e999 gives infinity and is refused.
    if ((errno == ERANGE && std::fabs(v) > DBL_MIN) || std::isinf(v))
        return number_read::out_of_range;
    return number_read::ok;
}

number_read read_whole(const char* text, long long& v)
{
    if (!is_decimal(text, false))
        return number_read::not_number;
    errno = 0;
    v = std::strtoll(text, nullptr, 10);
    return errno == ERANGE ? number_read::out_of_range : number_read::ok;
}

bool is_option(const std::string& arg)
{
    return arg.size() >= 2 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

bool has_value_form(const std::string& arg, const std::string& name)
{
    // The "=" keeps "--directory" from matching "--dir".
    return arg == name || arg.rfind(name.size() > 2 ? name + "=" : name, 0) == 0;
}

const char* option_value(int argc, const char* const* argv, int& i, const std::string& name)
{
    if (argv[i] == name)
        return i + 1 < argc ? argv[++i] : nullptr;
    // Skips the name and, for a long one, its "=": 6 characters of "--dir=x", 2 of "-ox".
    return argv[i] + name.size() + (name.size() > 2 ? 1 : 0);
}

std::string parse_reader_args(int argc, const char* const* argv, reader_options& opts,
                              std::vector<const char*>& operands, const own_options& own)
{
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || !is_option(arg)) {
            operands.push_back(argv[i]);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "--help") {
            opts.help = true;
        } else if (arg == "--version") {
            opts.version = true;
        } else if (has_value_form(arg, "--dir")) {
            const char* value = option_value(argc, argv, i, "--dir");
            // An empty value, as in "--dir=", is refused like a missing one.
            if (!value || !*value)
                return "--dir needs a directory";
            opts.dir = value;
        } else if (const std::optional<std::string> bad = own(i)) {
            if (!bad->empty())
                return *bad;
        } else {
            return "unknown option " + shown(argv[i]) + " (try --help)";
        }
    }
    return {};
}

std::string shown(const char* text)
{
    std::string out;
    // Unsigned, so that byte 0xc3 is printed as c3 and not sign-extended to ffffffc3 where char is
    // signed.
    for (const unsigned char c : std::string(text)) {
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string parse_in_range(const char* text, const char* what, std::int32_t lo, std::int32_t hi, std::int32_t& v)
{
    long long n = 0;
    const number_read r = read_whole(text, n);
    if (r == number_read::not_number)
        return "'" + shown(text) + "' is not a " + what + " (try --help)";
    if (r == number_read::out_of_range || n < lo || n > hi)
        return std::string(what) + " " + shown(text) + " is not " + std::to_string(lo) + " to " + std::to_string(hi);
    // lo and hi are 32-bit, so n fits here; a refused number leaves v untouched.
    v = std::int32_t(n);
    return {};
}

}  // namespace cli
