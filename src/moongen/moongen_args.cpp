#include "moongen_args.hpp"

#include "cli_text.hpp"
#include "utc_offset.hpp"
#include "year_header.hpp"
#include "zone.hpp"

#include <date/tz.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace moongen {
namespace {

enum class option_id { lat, lon, height, step, utc_offset, tz, dir, threads, force, help, version };
enum class value_kind { none, real, whole, offset, text };

// One option: what it takes, its default (applied through the same checks
// as a value given on the command line; null for none), the range of a
// number, and the words of its --help line. The ranges are the header
// module's, so that every file moongen writes reads back as its own.
struct option_spec {
    option_id id;
    const char* name;
    value_kind kind;
    const char* placeholder;
    const char* default_value;
    double lo, hi;              // for real and whole values
    const char* rule;           // what a good value is, when a range does not say it all
    const char* help;
    const char* default_shown;  // for --help, when default_value is null
};

constexpr option_spec options[] = {
    {option_id::lat, "--lat", value_kind::real, "DEG", "51.4769", -year_file::max_lat_deg, year_file::max_lat_deg, nullptr,
     "geodetic latitude, north positive", nullptr},
    {option_id::lon, "--lon", value_kind::real, "DEG", "-0.0005", -year_file::max_lon_deg, year_file::max_lon_deg, nullptr,
     "longitude, east positive", nullptr},
    {option_id::height, "--height", value_kind::real, "M", "46", year_file::min_height_m, year_file::max_height_m, nullptr,
     "metres above the WGS84 ellipsoid", nullptr},
    {option_id::step, "--step", value_kind::whole, "SECONDS", "60", 1, year_file::max_step_s, "a divisor of 86400",
     "seconds between samples", nullptr},
    {option_id::utc_offset, "--utc-offset", value_kind::offset, "+HH:MM", "+00:00", 0, 0,
     "+HH:MM or -HH:MM within 14:00", "fixed offset of the file's times from UTC", nullptr},
    {option_id::tz, "--tz", value_kind::text, "ZONE", nullptr, 0, 0, nullptr,
     "the offset is this IANA time zone's standard time in YEAR (no daylight saving)", nullptr},
    {option_id::dir, "--dir", value_kind::text, "DIR", ".", 0, 0, nullptr,
     "existing directory that holds or gets Moon/", nullptr},
    {option_id::threads, "--threads", value_kind::whole, "N", nullptr, 1, 256, nullptr, "worker threads",
     "one per CPU this process may use, at most 16"},
    {option_id::force, "--force", value_kind::none, "", nullptr, 0, 0, nullptr,
     "replace a year file made for another observer, step, offset or year, or not by moongen", nullptr},
    {option_id::help, "--help", value_kind::none, "", nullptr, 0, 0, nullptr, "show this text", nullptr},
    {option_id::version, "--version", value_kind::none, "", nullptr, 0, 0, nullptr, "show the version", nullptr},
};

using number = cli::number_read;

// A range's end as --help and the messages write it: "-90", "10000".
std::string number_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The option's range as the messages and --help say it: "-90 to 90".
std::string range_of(const option_spec& o)
{
    return number_text(o.lo) + " to " + number_text(o.hi);
}

// What a good value of the option is, for a message.
std::string expected(const option_spec& o)
{
    return o.rule ? o.rule : range_of(o);
}

// "; use a decimal point: 48.8566" when text is a number written with a
// decimal comma (as French or German has it), else "".
std::string decimal_point_hint(const char* text)
{
    std::string pointed = text;
    const std::string::size_type comma = pointed.find(',');
    if (comma == std::string::npos || pointed.find(',', comma + 1) != std::string::npos)
        return "";
    pointed[comma] = '.';
    double ignored = 0;
    return cli::read_decimal(pointed.c_str(), ignored) == number::not_number ? "" : "; use a decimal point: " + pointed;
}

// Checks value against the option's kind and range and stores it. Returns
// an empty string, or the message.
std::string store(const option_spec& o, const char* value, gen_options& opts)
{
    const std::string what = std::string(o.name) + " " + cli::shown(value);
    double x = 0;
    long long n = 0;
    switch (o.kind) {
    case value_kind::real:
        if (const number r = cli::read_decimal(value, x); r != number::ok)
            return what + (r == number::not_number
                               ? " is not a number (expected " + range_of(o) + ")" + decimal_point_hint(value)
                               : " is outside " + range_of(o));
        if (x < o.lo || x > o.hi)
            return what + " is outside " + range_of(o);
        break;
    case value_kind::whole:
        if (const number r = cli::read_whole(value, n); r == number::not_number)
            return what + " is not a whole number (expected " + expected(o) + ")";
        else if (r == number::out_of_range || n < o.lo || n > o.hi)
            return what + (o.rule ? " is not " + expected(o) : " is outside " + range_of(o));
        break;
    case value_kind::offset:
        if (const offset_reading r = read_utc_offset(value); !r.ok)
            return what + " is not " + expected(o) +
                   (r.suggestion.empty() ? "" : "; did you mean " + r.suggestion + "?");
        else
            opts.req.utc_offset_s = r.seconds;
        break;
    case value_kind::text:
    case value_kind::none:
        break;
    }
    switch (o.id) {
    case option_id::lat: opts.req.where.lat_deg = x; break;
    case option_id::lon: opts.req.where.lon_deg = x; break;
    case option_id::height: opts.req.where.height_m = x; break;
    case option_id::step:
        if (86400 % n != 0)
            return what + " is not " + expected(o);
        opts.req.step_s = int(n);
        break;
    case option_id::threads: opts.threads = unsigned(n); break;
    case option_id::dir: opts.dir = value; break;
    case option_id::force: opts.force = true; break;
    case option_id::help: opts.help = true; break;
    case option_id::version: opts.version = true; break;
    case option_id::tz: opts.tz = value; break;
    case option_id::utc_offset: break;
    }
    return "";
}

// The table's row for an option name such as "--lat", or null.
const option_spec* find_option(const std::string& name)
{
    for (const option_spec& o : options)
        if (name == o.name)
            return &o;
    return nullptr;
}

// A year argument, 1960 to 2100, appended to opts.years.
std::string store_year(const char* text, gen_options& opts)
{
    const std::string range = std::to_string(first_year) + " to " + std::to_string(last_year);
    long long year = 0;
    const number r = cli::read_whole(text, year);
    if (r == number::not_number)
        return "'" + cli::shown(text) + "' is not a year (expected " + range + ")";
    if (r == number::out_of_range || year < first_year || year > last_year)
        return "year " + cli::shown(text) + " is outside " + range;
    opts.years.push_back(int(year));
    return "";
}

// Notes in given that the command line set the setting of option id.
void mark_given(option_id id, given_settings& given)
{
    switch (id) {
    case option_id::lat: given.lat = true; break;
    case option_id::lon: given.lon = true; break;
    case option_id::height: given.height = true; break;
    case option_id::step: given.step = true; break;
    case option_id::utc_offset: given.utc_offset = true; break;
    default: break;
    }
}

// Why the standard offset of a year cannot be the file's, or "".
std::string unusable(const civil_time::standard_offset& s, int year)
{
    const std::string in_year = std::to_string(year);
    switch (s.status) {
    case civil_time::standard_status::changed:
        return "the standard offset changed within " + in_year + ", from " + civil_time::utc_offset_text(s.offset_s) +
               " to " + civil_time::utc_offset_text(s.changed_to_s);
    case civil_time::standard_status::no_standard:
        return "no standard time in " + in_year;
    case civil_time::standard_status::ok:
        break;
    }
    if (s.offset_s % 60 != 0 || std::abs(s.offset_s) > 14 * 3600)
        return "standard time " + civil_time::utc_offset_text(s.offset_s) + " in " + in_year +
               " is not a whole number of minutes within 14:00 of UTC";
    return "";
}

// Gives req the standard offset of opts.tz, which must be the same in
// every year asked for, and the zone's name. Returns "" or the message.
std::string apply_zone(gen_options& opts)
{
    const std::string what = "--tz " + cli::shown(opts.tz.c_str()) + ": ";
    const civil_time::zone_lookup z = civil_time::find_zone(opts.tz);
    if (!z.zone)
        return what + z.error;
    // One offset for every year: a directory holds one time scale.
    const int first = opts.years.front();
    for (const int year : opts.years) {
        const civil_time::standard_offset s = civil_time::standard_offset_in(*z.zone, year);
        if (const std::string why = unusable(s, year); !why.empty())
            return what + why + "; give --utc-offset instead";
        if (year != first && s.offset_s != opts.req.utc_offset_s)
            return what + "standard time " + civil_time::utc_offset_text(opts.req.utc_offset_s) + " in " +
                   std::to_string(first) + " but " + civil_time::utc_offset_text(s.offset_s) + " in " +
                   std::to_string(year) + "; write those years in separate directories";
        opts.req.utc_offset_s = s.offset_s;
    }
    opts.given.utc_offset = true;
    opts.req.zone = z.zone->name();
    return "";
}

// A --help entry: `left` padded to the column of its description, the
// description `right` folded at spaces into lines of at most 79 characters,
// each line ended by a line feed.
std::string wrapped(const std::string& left, const std::string& right)
{
    const std::size_t width = 79;
    std::string out = left, line_start_pad(left.size(), ' ');
    std::size_t column = left.size();
    for (std::size_t at = 0; at < right.size();) {
        std::size_t end = right.find(' ', at);
        if (end == std::string::npos)
            end = right.size();
        const std::size_t word = end - at;
        if (column > left.size() && column + 1 + word > width) {
            out += "\n" + line_start_pad;
            column = left.size();
        } else if (column > left.size()) {
            out += ' ';
            ++column;
        }
        out.append(right, at, word);
        column += word;
        at = end + 1;
    }
    return out + "\n";
}

}  // namespace

std::string usage()
{
    std::string text = "usage: moongen [options] YEAR...\n"
                       "Writes DIR/Moon/moonYYYY.dat for each YEAR (" +
                       std::to_string(first_year) + " to " + std::to_string(last_year) +
                       "):\n"
                       "the Moon's position for one observer, sampled every step through the last day\n"
                       "of the previous year and every day of YEAR. An existing year file is replaced\n"
                       "only if it was made for the same observer, step and offset and holds YEAR (or\n"
                       "no record), or with --force.\n"
                       "The observer, step and offset not given are those of the year files in\n"
                       "DIR/Moon when they agree; a year that differs from them needs --force.\n";
    for (const option_spec& o : options) {
        std::string left = std::string("  ") + o.name + (*o.placeholder ? " " : "") + o.placeholder;
        left.resize(std::max<std::size_t>(left.size() + 1, 23), ' ');
        std::string right = o.help;
        if (o.kind == value_kind::real || (o.kind == value_kind::whole && !o.rule))
            right += ", " + range_of(o);
        else if (o.rule)
            right += ", " + std::string(o.rule);
        if (o.default_value || o.default_shown)
            right += std::string(" (default ") + (o.default_value ? o.default_value : o.default_shown) + ")";
        text += wrapped(left, right);
    }
    return text;
}

std::string parse_args(int argc, const char* const* argv, gen_options& opts)
{
    opts = gen_options{};
    for (const option_spec& o : options)
        if (o.default_value)
            store(o, o.default_value, opts);

    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_done || !cli::is_option(arg)) {
            if (std::string bad = store_year(argv[i], opts); !bad.empty())
                return bad;
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // "--name", "--name VALUE" or "--name=VALUE".
        const char* value = nullptr;
        const std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = argv[i] + eq + 1;
            arg.resize(eq);
        }
        const option_spec* o = find_option(arg);
        if (!o)
            return "unknown option " + cli::shown(arg.c_str()) + " (try --help)";
        if (o->kind == value_kind::none) {
            if (value)
                return arg + " takes no value";
        } else {
            if (!value && i + 1 < argc)
                value = argv[++i];
            if (!value || !*value)
                return arg + " needs a value";
        }
        if (std::string bad = store(*o, value ? value : "", opts); !bad.empty())
            return bad;
        mark_given(o->id, opts.given);
    }
    if (!opts.tz.empty() && opts.given.utc_offset)
        return "--tz cannot be combined with --utc-offset";
    if (opts.help || opts.version)
        return "";
    if (opts.years.empty())
        return "no year given (try --help)";
    return opts.tz.empty() ? "" : apply_zone(opts);
}

}  // namespace moongen
