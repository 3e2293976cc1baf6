#include "moongen_args.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace moongen {
namespace {

bool to_double(const char* text, double& v)
{
    char* end;
    errno = 0;
    v = std::strtod(text, &end);
    return *text && !std::isspace(static_cast<unsigned char>(*text)) && *end == '\0' && errno == 0 &&
           std::isfinite(v);
}

bool to_long(const char* text, long& v)
{
    char* end;
    errno = 0;
    v = std::strtol(text, &end, 10);
    return *text && !std::isspace(static_cast<unsigned char>(*text)) && *end == '\0' && errno == 0;
}

// "+HH:MM" or "-HH:MM", at most 14 hours either way, in seconds.
bool to_offset(const char* t, int& seconds)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (std::strlen(t) != 6 || (t[0] != '+' && t[0] != '-') || !digit(t[1]) || !digit(t[2]) || t[3] != ':' ||
        !digit(t[4]) || !digit(t[5]))
        return false;
    const int h = (t[1] - '0') * 10 + (t[2] - '0'), m = (t[4] - '0') * 10 + (t[5] - '0');
    if (m > 59 || h * 60 + m > 14 * 60)
        return false;
    seconds = (t[0] == '-' ? -1 : 1) * (h * 3600 + m * 60);
    return true;
}

// An argument as it may appear in a one-line message: control and
// non-ASCII bytes as \xHH.
std::string shown(const char* text)
{
    std::string out;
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

std::string range_error(const std::string& option, const char* value, const char* range)
{
    return option + " " + shown(value) + " is outside " + range;
}

}  // namespace

std::string usage()
{
    return "usage: moongen [options] YEAR...\n"
           "Writes DIR/Moon/moonYYYY.dat for each YEAR (" +
           std::to_string(first_year) + " to " + std::to_string(last_year) +
           "): the Moon's position for one observer,\n"
           "sampled every step through the last day of the previous year and every day of YEAR.\n"
           "  --lat DEG          geodetic latitude, north positive, -90 to 90 (default 51.4769)\n"
           "  --lon DEG          longitude, east positive, -180 to 180 (default -0.0005)\n"
           "  --height M         height above the WGS84 ellipsoid, -1000 to 10000 (default 46)\n"
           "  --step SECONDS     sampling step, a divisor of 86400 (default 60)\n"
           "  --utc-offset +HH:MM  fixed offset of the file's time scale from UTC, -14:00 to +14:00\n"
           "                     (default +00:00; no daylight saving)\n"
           "  --dir DIR          directory that holds Moon/ (default .)\n"
           "  --threads N        worker threads, 1 to 256 (default: one per core)\n"
           "  --help, --version\n";
}

std::string parse_args(int argc, const char* const* argv, gen_options& opts)
{
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            long year;
            if (!to_long(argv[i], year))
                return "'" + shown(argv[i]) + "' is not a year (try --help)";
            if (year < first_year || year > last_year)
                return "year " + shown(argv[i]) + " is outside " + std::to_string(first_year) + " to " + std::to_string(last_year);
            opts.years.push_back(int(year));
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help") {
            opts.help = true;
            continue;
        }
        if (arg == "--version") {
            opts.version = true;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        const char* value = nullptr;
        const std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = argv[i] + eq + 1;
            arg.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        const bool known = arg == "--lat" || arg == "--lon" || arg == "--height" || arg == "--step" ||
                           arg == "--utc-offset" || arg == "--dir" || arg == "--threads";
        if (!known)
            return "unknown option " + shown(arg.c_str()) + " (try --help)";
        if (!value)
            return arg + " needs a value";
        double x = 0;
        long n = 0;
        if (arg == "--dir") {
            if (!*value)
                return "--dir needs a value";
            opts.dir = value;
        } else if (arg == "--utc-offset") {
            if (!to_offset(value, opts.req.utc_offset_s))
                return "--utc-offset " + shown(value) + " is not +HH:MM or -HH:MM within 14:00";
        } else if (arg == "--step" || arg == "--threads") {
            if (!to_long(value, n))
                return arg + " " + shown(value) + " is not a whole number";
            if (arg == "--threads") {
                if (n < 1 || n > 256)
                    return range_error(arg, value, "1 to 256");
                opts.threads = unsigned(n);
            } else {
                if (n < 1 || n > 86400 || 86400 % n != 0)
                    return "--step " + shown(value) + " does not divide 86400";
                opts.req.step_s = int(n);
            }
        } else {
            if (!to_double(value, x))
                return arg + " " + shown(value) + " is not a number";
            if (arg == "--lat" && std::fabs(x) > 90)
                return range_error(arg, value, "-90 to 90");
            if (arg == "--lon" && std::fabs(x) > 180)
                return range_error(arg, value, "-180 to 180");
            if (arg == "--height" && (x < -1000 || x > 10000))
                return range_error(arg, value, "-1000 to 10000");
            (arg == "--lat" ? opts.req.where.lat_deg : arg == "--lon" ? opts.req.where.lon_deg : opts.req.where.height_m) = x;
        }
    }
    if (opts.years.empty() && !opts.help && !opts.version)
        return "no year given (try --help)";
    return "";
}

}  // namespace moongen
