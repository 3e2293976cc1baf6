/*
 * Turns the command line into plot_options, or into one line that says what is wrong. parse_args
 * gives the shared reader a callback for moonplot's own options and collects the bare numbers
 * meanwhile. The numbers are read as a date only after the whole line is parsed, because the check
 * on --night needs to know whether that option came anywhere. The zone's name is resolved last,
 * once the date has passed.
 */
#include "plot_args.hpp"

#include "cli_text.hpp"
#include "zone_option.hpp"
#include "calendar.hpp"

#include <vector>

namespace moonplot {
namespace {

// The date, the month or the year asked for: three numbers, two or one
// (none: today, which the caller takes).
std::string read_plot_date(const std::vector<const char*>& numbers, plot_options& opts)
{
    // With no numbers, kind keeps its default of one date, so --night alone is accepted and means
    // tonight's picture.
    opts.today = numbers.empty();
    if (opts.today)
        return "";
    if (numbers.size() > 3)
        return "expected YEAR MONTH DAY, YEAR MONTH or YEAR (try --help)";
    opts.kind = numbers.size() == 3 ? picture_kind::day : numbers.size() == 2 ? picture_kind::month : picture_kind::year;
    // Each number is checked only when those before it passed, since the day's upper bound is
    // worked out from a valid year and month: 2027 2 29 is refused because that February has 28
    // days.
    std::string bad = cli::parse_in_range(numbers[0], "year", 0, 9999, opts.year);
    if (bad.empty() && numbers.size() > 1)
        bad = cli::parse_in_range(numbers[1], "month", 1, 12, opts.month);
    if (bad.empty() && numbers.size() > 2)
        bad = cli::parse_in_range(numbers[2], "day", 1, calendar::days_in_month(opts.year, opts.month), opts.day);
    if (bad.empty() && opts.night && opts.kind != picture_kind::day)
        bad = "--night is for one date: a chart of a month or a year shows each of its nights (try --help)";
    return bad;
}

// The extension of the last part of a path, lower-cased, without its dot:
// "" when it has none (a leading dot starts a hidden name, not one).
std::string extension_of(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    // Cutting at the slash first keeps a dot in a directory from counting: "a.b/moon" has no
    // extension.
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

// The format that the output's name asks for; a refusal for any other.
std::string read_format(plot_options& opts)
{
    // Both accepted cases set the format, so when -o is given twice the last name decides it. A
    // name that ends in a bare dot has an empty extension too and gets SVG.
    const std::string ext = extension_of(opts.output);
    if (ext == "png")
        opts.format = picture_format::png;
    else if (ext == "svg" || ext.empty())
        opts.format = picture_format::svg;
    else
        return "-o " + cli::shown(opts.output.c_str()) + ": the picture is written as .svg or .png, not ." + ext;
    return {};
}

}  // namespace

std::string usage()
{
    return "usage: moonplot [--dir DIR] [--tz ZONE | --file-offset] [--night] [-o FILE]\n"
           "                [YEAR MONTH DAY | YEAR MONTH | YEAR]\n"
           "Draws the Moon's elevation through one date (today without one), with the\n"
           "horizon, every rise and setting, the culmination and the meridian transit; or,\n"
           "for YEAR MONTH or YEAR, the chart of its nights: each from noon to noon, the\n"
           "Sun's light, the Moon above the horizon and the dark hours. As SVG (or PNG),\n"
           "from DIR/Moon/moonYYYY.dat.\n"
           "  --dir DIR   directory that holds Moon/ (default .)\n"
           "  --tz ZONE   the date and times in this IANA time zone, summer time included\n"
           "              (default: the zone the file was written for, else its offset)\n"
           "  --file-offset  the date and times at the file's own fixed offset\n"
           "  --night     the night that begins on the date: noon to noon (without a date,\n"
           "              the night that holds now: tonight, or last night before noon)\n"
           "  -o FILE     write the picture to FILE, whole or not at all (default: standard\n"
           "              output): PNG when FILE ends in .png, SVG for .svg or none\n"
           "  --help, --version\n";
}

std::string parse_args(int argc, const char* const* argv, plot_options& opts)
{
    std::vector<const char*> numbers;
    const std::string bad =
        cli::parse_reader_args(argc, argv, opts, numbers, [&](int& i) -> std::optional<std::string> {
            if (std::string(argv[i]) == "--night") {
                opts.night = true;
                return "";
            }
            if (std::string(argv[i]) == "--file-offset") {
                opts.file_offset = true;
                return "";
            }
            if (cli::has_value_form(argv[i], "--tz")) {
                const char* value = cli::option_value(argc, argv, i, "--tz");
                // An empty value is refused here because an empty tz_name later stands for no --tz
                // at all.
                if (!value || !*value)
                    return "--tz needs a time zone, such as Europe/London";
                opts.tz_name = value;
                return "";
            }
            if (!cli::has_value_form(argv[i], "-o"))
                return std::nullopt;
            const char* value = cli::option_value(argc, argv, i, "-o");
            if (!value || !*value)
                return "-o needs a file";
            opts.output = value;
            return read_format(opts);
        });
    // Help and version return before the date and zone are looked at, so they work beside a bad
    // date.
    if (!bad.empty() || opts.help || opts.version)
        return bad;
    if (opts.file_offset && !opts.tz_name.empty())
        return "--tz and --file-offset are two time scales: give one (try --help)";
    const std::string date = read_plot_date(numbers, opts);
    // A wrong date is reported ahead of an unknown zone; without --tz, opts.tz stays unset.
    return date.empty() && !opts.tz_name.empty() ? cli::zone_option(opts.tz_name, opts.tz) : date;
}

}  // namespace moonplot
