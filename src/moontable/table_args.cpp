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
    const std::string wrong =
        cli::parse_reader_args(argc, argv, opts, numbers, [&](int& i) -> std::optional<std::string> {
            if (std::string(argv[i]) != "--tsv")
                return std::nullopt;
            opts.tsv = true;
            return "";
        });
    if (!wrong.empty() || opts.help || opts.version)
        return wrong;
    if (numbers.empty() || numbers.size() > 2)
        return "expected YEAR [MONTH] (try --help)";
    std::string bad = cli::parse_in_range(numbers[0], "year", 0, 9999, opts.year);
    if (bad.empty() && numbers.size() == 2)
        bad = cli::parse_in_range(numbers[1], "month", 1, 12, opts.month);
    return bad;
}

}  // namespace moontable
