#include "plot_args.hpp"

#include "cli_text.hpp"
#include "date_reader.hpp"

#include <vector>

namespace moonplot {
namespace {

std::string read_date(const std::vector<const char*>& numbers, plot_options& opts)
{
    if (numbers.size() != 3)
        return "expected YEAR MONTH DAY (try --help)";
    std::string bad = cli::parse_in_range(numbers[0], "year", 0, 9999, opts.year);
    if (bad.empty())
        bad = cli::parse_in_range(numbers[1], "month", 1, 12, opts.month);
    if (bad.empty())
        bad = cli::parse_in_range(numbers[2], "day", 1, moonrise::days_in_month(opts.year, opts.month), opts.day);
    return bad;
}

}  // namespace

std::string usage()
{
    return "usage: moonplot [--dir DIR] [-o FILE.svg] YEAR MONTH DAY\n"
           "Draws the Moon's elevation through one date, with the horizon, the rise, the culmination\n"
           "and the setting, as SVG, from DIR/Moon/moonYYYY.dat.\n"
           "  --dir DIR   directory that holds Moon/ (default .)\n"
           "  -o FILE     write the picture to FILE, complete or not at all (default: standard output)\n"
           "  --help, --version\n";
}

std::string parse_args(int argc, const char* const* argv, plot_options& opts)
{
    std::vector<const char*> numbers;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || !cli::is_option(arg)) {
            numbers.push_back(argv[i]);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "--help") {
            opts.help = true;
        } else if (arg == "--version") {
            opts.version = true;
        } else if (cli::has_value_form(arg, "--dir") || cli::has_value_form(arg, "-o")) {
            const std::string name = arg.rfind("--dir", 0) == 0 ? "--dir" : "-o";
            const char* value = cli::option_value(argc, argv, i, name);
            if (!value || !*value)
                return name + (name == "-o" ? " needs a file" : " needs a directory");
            (name == "-o" ? opts.output : opts.dir) = value;
        } else {
            return "unknown option " + cli::shown(argv[i]) + " (try --help)";
        }
    }
    return opts.help || opts.version ? std::string() : read_date(numbers, opts);
}

}  // namespace moonplot
