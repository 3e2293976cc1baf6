/*
 * Builds year file paths from a directory and a year padded to four digits: "obs/" and 987 give
 * obs/Moon/moon0987.dat.
 */
#include "year_path.hpp"

#include <cstdio>

namespace year_file {

std::string moon_dir_path(const std::string& dir)
{
    if (dir.empty() || dir == ".")
        return "Moon";
    return dir + (dir.back() == '/' ? "" : "/") + "Moon";
}

std::string year_path(const std::string& dir, std::int32_t year)
{
    char name[32];
    std::snprintf(name, sizeof name, "/moon%04d.dat", int(year));
    return moon_dir_path(dir) + name;
}

}  // namespace year_file
