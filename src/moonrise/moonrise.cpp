// moonrise: reads "year month day" from standard input and prints when the
// Moon rises, culminates and sets on that date, from Moon/moonYYYY.dat.
#include "query.hpp"

#include <iostream>

int main()
{
    std::ios::sync_with_stdio(false);
    return moonrise::run_query(std::cin, std::cout, std::cerr, moonrise::open_year_file);
}
