// moonrise: reads "year month day" from standard input and prints when the
// Moon rises, culminates and sets on that date, from Moon/moonYYYY.dat.
#include "exit_status.hpp"
#include "line_output.hpp"
#include "program.hpp"
#include "query.hpp"
#include "version.hpp"

#include <iostream>
#include <string>

namespace {

// What --help prints: how the date is given, and the only two options.
const char* usage()
{
    return "usage: echo \"YEAR MONTH DAY\" | moonrise\n"
           "Prints when the Moon rises, culminates and sets on that date, read from\n"
           "Moon/moonYYYY.dat under the working directory (moongen writes it), after a\n"
           "trace of what was read; | tail -n 3 keeps only the three times.\n"
           "  --help, --version\n";
}

// Given no argument, runs the query on standard input; given --help or
// --version alone, prints the usage or the version. Returns the exit status:
// for a query run_query's (0; 1 for a year-file problem or a failed write;
// 2 for bad input); for --help or --version 0, or 1 when standard output
// fails; 2 for any other argument. SIGPIPE keeps its default action, so a
// reader that goes away (moonrise | head -n 1) ends moonrise by that
// signal, as it ends any filter. The date
// comes on standard input, so anything else (a date given as arguments,
// most likely) is refused rather than ignored, which would leave moonrise
// waiting on the terminal.
int query_main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    if (argc == 1) {
        moonrise::line_output standard_output(1);
        std::ostream out(&standard_output);
        return moonrise::run_query(std::cin, out, std::cerr, moonrise::open_year_file);
    }
    const std::string arg = argv[1];
    if (argc > 2 || (arg != "--help" && arg != "--version")) {
        return cli::fail("moonrise", "command line: no arguments; the date comes on standard input", cli::exit_usage);
    }
    return cli::put_out("moonrise", arg == "--help" ? usage() : std::string("moonrise ") + moonrise::version + "\n");
}

}  // namespace

int main(int argc, char** argv)
{
    return cli::run_main("moonrise", argc, argv, query_main);
}
