// moonrise: reads "year month day" from standard input and prints when the
// Moon rises, culminates and sets on that date, from Moon/moonYYYY.dat.
#include "line_output.hpp"
#include "query.hpp"

#include <csignal>
#include <iostream>

int main()
{
    // Past a file-size limit a write then fails with EFBIG and is reported
    // like any failed write, instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    moonrise::line_output standard_output(1);
    std::ostream out(&standard_output);
    return moonrise::run_query(std::cin, out, std::cerr, moonrise::open_year_file);
}
