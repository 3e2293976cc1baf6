// moonrise with its output collected and written once at the end instead
// of flushed line by line: the same query, to show what the per-line flush
// costs.
#include "query.hpp"

#include <iostream>
#include <sstream>

int main()
{
    std::ios::sync_with_stdio(false);
    std::ostringstream out;
    const int status = moonrise::run_query(std::cin, out, std::cerr, moonrise::open_year_file);
    std::cout << out.str() << std::flush;
    return status;
}
