// The year file's name as every program spells it, moongen's messages and
// the readers' alike.
#include "row_name.hpp"
#include "year_path.hpp"

#include <gtest/gtest.h>

namespace {

// The same dir feeds both functions: moon_dir is the directory alone, path the full file name for
// the year.
struct path_case {
    const char* name;
    const char* dir;
    int year;
    const char* moon_dir;
    const char* path;
};

void PrintTo(const path_case& c, std::ostream* os) { *os << c.name; }

// An empty dir and "." both give a bare Moon with no "./" before it, and a trailing slash isn't
// doubled. The year is padded to four digits, so 5 becomes moon0005.dat.
const path_case path_cases[] = {
    {"no_dir", "", 2026, "Moon", "Moon/moon2026.dat"},
    {"working_directory", ".", 2026, "Moon", "Moon/moon2026.dat"},
    {"under_a_dir", "obs", 2026, "obs/Moon", "obs/Moon/moon2026.dat"},
    {"dir_with_a_slash", "obs/", 1960, "obs/Moon", "obs/Moon/moon1960.dat"},
    {"absolute_dir", "/tmp/x", 2100, "/tmp/x/Moon", "/tmp/x/Moon/moon2100.dat"},
    {"dot_dot", "..", 2026, "../Moon", "../Moon/moon2026.dat"},
    {"four_digits", ".", 5, "Moon", "Moon/moon0005.dat"},
};

class year_path : public testing::TestWithParam<path_case> {};

TEST_P(year_path, is_spelled_as_every_program_names_it)
{
    const path_case& c = GetParam();
    EXPECT_EQ(year_file::moon_dir_path(c.dir), c.moon_dir);
    EXPECT_EQ(year_file::year_path(c.dir, c.year), c.path);
}

INSTANTIATE_TEST_SUITE_P(dirs, year_path, testing::ValuesIn(path_cases),
                         test_support::row_name());

}  // namespace
