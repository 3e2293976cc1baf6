#include "table_args.hpp"

#include "cli_text.hpp"

#include <vector>

namespace moontable {

std::string usage()
{
    return "usage: moontable [--dir DIR] [--tsv] YEAR [MONTH]\n"
           "Prints the Moon's rise, culmination and setting for every date of MONTH (1 to 12),\n"
           "or of the whole YEAR (0 to 9999), from DIR/Moon/moonYYYY.dat.\n"
           "  --dir DIR   directory that holds Moon/ (default .)\n"
           "  --tsv       tab-separated columns with a header row\n"
           "  --help, --version\n";
}

std::string parse_args(int argc, const char* const* argv, table_options& opts)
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
        } else if (arg == "--tsv") {
            opts.tsv = true;
        } else if (cli::has_value_form(arg, "--dir")) {
            const char* value = cli::option_value(argc, argv, i, "--dir");
            if (!value || !*value)
                return "--dir needs a directory";
            opts.dir = value;
        } else {
            return "unknown option " + cli::shown(argv[i]) + " (try --help)";
        }
    }
    if (opts.help || opts.version)
        return {};
    if (numbers.empty() || numbers.size() > 2)
        return "expected YEAR [MONTH] (try --help)";
    std::string bad = cli::parse_in_range(numbers[0], "year", 0, 9999, opts.year);
    if (bad.empty() && numbers.size() == 2)
        bad = cli::parse_in_range(numbers[1], "month", 1, 12, opts.month);
    return bad;
}

}  // namespace moontable
