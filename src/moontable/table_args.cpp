/*
 * Turns the command line into a filled table_options, or one line saying what is wrong. parse_args
 * hands the arguments to the parser shared with other readers, which calls back own_option for the
 * options added here and collects the bare numbers. Only then does it check combinations, ranges
 * and the zone, so that a later step can rely on the earlier ones.
 */
#include "table_args.hpp"

#include "cli_text.hpp"
#include "zone_option.hpp"

#include <vector>

namespace moontable {

std::string usage()
{
    return "usage: moontable [--dir DIR] [--tz ZONE] [--seconds] [--tsv | --events]\n"
           "                 YEAR [MONTH]\n"
           "Prints the Moon's rises, culminations, meridian transits and sets for every\n"
           "date of MONTH (1 to 12), or of the whole YEAR (0 to 9999), from\n"
           "DIR/Moon/moonYYYY.dat, interpolated between the samples.\n"
           "  --dir DIR   directory that holds Moon/ (default .)\n"
           "  --tz ZONE   dates and times in this IANA time zone, summer time included\n"
           "              (default: the file's own fixed offset)\n"
           "  --seconds   times to the second (default: rounded to the minute)\n"
           "  --tsv       tab-separated columns with a header row, times to the second\n"
           "  --events    one line per event: time (RFC 3339), kind, azimuth or elevation\n"
           "  --help, --version\n";
}

namespace {

// The options moontable adds to the shared ones; see cli::own_options.
std::optional<std::string> own_option(int argc, const char* const* argv, int& i, table_options& opts)
{
    // Three answers: no value for an argument that is not one of these, an empty string for one
    // accepted, text for one refused.
    const std::string arg = argv[i];
    if (arg == "--tsv")
        opts.tsv = true;
    else if (arg == "--events")
        opts.events = true;
    else if (arg == "--seconds")
        opts.seconds = true;
    else if (cli::has_value_form(arg, "--tz")) {
        const char* value = cli::option_value(argc, argv, i, "--tz");
        // An empty name must be refused here: parse_args takes an empty tz_name as no --tz at all
        // and would quietly use the file's offset.
        if (!value || !*value)
            return std::string("--tz needs a time zone, such as Europe/London");
        opts.tz_name = value;
    } else
        return std::nullopt;
    return std::string();
}

}  // namespace

std::string parse_args(int argc, const char* const* argv, table_options& opts)
{
    std::vector<const char*> numbers;
    const std::string wrong = cli::parse_reader_args(argc, argv, opts, numbers,
                                                     [&](int& i) { return own_option(argc, argv, i, opts); });
    // Help and version leave before the numbers are checked, so --help needs no YEAR.
    if (!wrong.empty() || opts.help || opts.version)
        return wrong;
    if (opts.tsv && opts.events)
        return "--tsv and --events are two forms of output: give one (try --help)";
    if (numbers.empty() || numbers.size() > 2)
        return "expected YEAR [MONTH] (try --help)";
    // The first failure is kept and stops the later checks. Without a second number month stays 0,
    // the whole year.
    std::string bad = cli::parse_in_range(numbers[0], "year", 0, 9999, opts.year);
    if (bad.empty() && numbers.size() == 2)
        bad = cli::parse_in_range(numbers[1], "month", 1, 12, opts.month);
    // Looked up once, after parsing, so of several --tz only the last name counts.
    if (bad.empty() && !opts.tz_name.empty())
        bad = almanac::zone_option(opts.tz_name, opts.tz);
    return bad;
}

}  // namespace moontable
