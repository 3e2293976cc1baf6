/*
 * Turns the command line into a table_options, reporting the first mistake as one line of text and
 * success as an empty string. The shared cli parser walks the arguments, hands own_option those
 * particular to moontable and collects the plain numbers. parse_args then checks the options
 * against each other before it reads the year, the month and the zone. Each of these last steps
 * runs only while no error is known.
 */
#include "table_args.hpp"

#include "cli_text.hpp"
#include "ics_calendar.hpp"
#include "zone_option.hpp"

#include <utility>
#include <vector>

namespace moontable {

std::string usage()
{
    return "usage: moontable [--dir DIR] [--tz ZONE | --file-offset] [--seconds]\n"
           "                 [--tsv | --events | --ics [--with KINDS]] [YEAR [MONTH]]\n"
           "Prints the Moon's rises, culminations, meridian transits and sets for every\n"
           "date of MONTH (1 to 12), or of the whole YEAR (0 to 9999), or without them\n"
           "of this month, from DIR/Moon/moonYYYY.dat, interpolated between the samples.\n"
           "  --dir DIR   directory that holds Moon/ (default .)\n"
           "  --tz ZONE   dates and times in this IANA time zone, summer time included\n"
           "              (default: the zone the file was written for, else its offset)\n"
           "  --file-offset  dates and times at the file's own fixed offset, as moonrise\n"
           "              gives them\n"
           "  --seconds   times to the second (default: rounded to the minute)\n"
           "  --tsv       tab-separated columns with a header row, times to the second\n"
           "  --events    one line per event: time (RFC 3339), kind, azimuth or elevation\n"
           "  --ics       an iCalendar file (RFC 5545) of the principal phases, perigee\n"
           "              and apogee, in UTC or in the dates' zone, for a calendar to import;\n"
           "              DTSTAMP is SOURCE_DATE_EPOCH when set, else the time of the run\n"
           "  --with KINDS  with --ics, the events of KINDS too: rise, set, culmination,\n"
           "              transit, separated by commas (--with rise,set)\n"
           "  --help, --version\n";
}

namespace {

// The options moontable adds to the shared ones; see cli::own_options.
std::optional<std::string> own_option(int argc, const char* const* argv, int& i, table_options& opts)
{
    // Three results are told apart: nullopt for an argument that is not moontable's own, an empty
    // string for one taken, and any other text for an error.
    const std::string arg = argv[i];
    if (arg == "--tsv")
        opts.tsv = true;
    else if (arg == "--events")
        opts.events = true;
    else if (arg == "--ics")
        opts.ics = true;
    else if (arg == "--seconds")
        opts.seconds = true;
    else if (arg == "--file-offset")
        opts.file_offset = true;
    else if (cli::has_value_form(arg, "--with")) {
        const char* value = cli::option_value(argc, argv, i, "--with");
        if (!value)
            return std::string("--with needs a list of kinds, such as rise,set");
        return parse_kinds(value, opts.with);
    }
    else if (cli::has_value_form(arg, "--tz")) {
        const char* value = cli::option_value(argc, argv, i, "--tz");
        // An empty zone has to be refused here, because parse_args takes an empty tz_name to mean
        // that --tz was not given.
        if (!value || !*value)
            return std::string("--tz needs a time zone, such as Europe/London");
        opts.tz_name = value;
    } else
        return std::nullopt;
    return std::string();
}

// The forms of output asked for, in the order the usage lists them.
std::vector<const char*> chosen_forms(const table_options& opts)
{
    std::vector<const char*> forms;
    // The first element spells out std::pair so that the list's element type can be deduced; the
    // others can then be bare braces.
    for (const auto& [asked, name] : {std::pair{opts.tsv, "--tsv"}, {opts.events, "--events"}, {opts.ics, "--ics"}})
        if (asked)
            forms.push_back(name);
    return forms;
}

}  // namespace

std::string parse_args(int argc, const char* const* argv, table_options& opts)
{
    std::vector<const char*> numbers;
    const std::string wrong = cli::parse_reader_args(argc, argv, opts, numbers,
                                                     [&](int& i) { return own_option(argc, argv, i, opts); });
    // Help and version return before the checks below, so --help --tsv --ics still succeeds.
    if (!wrong.empty() || opts.help || opts.version)
        return wrong;
    if (opts.file_offset && !opts.tz_name.empty())
        return "--tz and --file-offset are two time scales: give one (try --help)";
    const std::vector<const char*> forms = chosen_forms(opts);
    // Only the first two forms are named: --ics --events --tsv is answered with "--tsv and
    // --events".
    if (forms.size() > 1)
        return std::string(forms[0]) + " and " + forms[1] + " are two forms of output: give one (try --help)";
    if (!opts.with.empty() && !opts.ics)
        return "--with adds events to --ics: give --ics too (try --help)";
    if (numbers.size() > 2)
        return "expected YEAR [MONTH] (try --help)";
    opts.today = numbers.empty();
    // numbers[0] exists only when today is false. With no date the year stays 0 here, and
    // table_main fills in the current year and month afterwards.
    std::string bad = opts.today ? "" : cli::parse_in_range(numbers[0], "year", 0, 9999, opts.year);
    // This follows the range check, so a year beyond 9999 gets that check's message instead.
    if (bad.empty() && opts.ics && opts.year > last_year)
        bad = "--ics writes the years 0 to " + std::to_string(last_year) + ", as libical does";
    if (bad.empty() && numbers.size() == 2)
        bad = cli::parse_in_range(numbers[1], "month", 1, 12, opts.month);
    // opts.tz stays empty without --tz, which leaves the choice of zone to the reading of the
    // file.
    if (bad.empty() && !opts.tz_name.empty())
        bad = cli::zone_option(opts.tz_name, opts.tz);
    return bad;
}

}  // namespace moontable
