// moonrise's command line: the date comes on standard input, so only a lone
// --help or --version is taken, and every other argument is refused before
// anything is read or printed.
#include "row_name.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_support;

namespace {

// Shared by the seven refused rows, so each wrong command line must give this same message
// whatever was wrong with it.
const std::string refused =
    "moonrise: command line: no arguments; the date comes on standard input\n";

// out and err are compared whole: an empty string requires that the stream stays silent.
struct args_row {
    const char* name;
    std::vector<std::string> args;
    std::string out, err;
    int status;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of args_row; a
// failure then shows the row's name, not a dump of bytes.
void PrintTo(const args_row& r, std::ostream* os) { *os << r.name; }

class only_a_lone_help_or_version : public testing::TestWithParam<args_row> {};

TEST_P(only_a_lone_help_or_version, is_taken)
{
    const args_row& r = GetParam();
    // No year file is written here, so a run that ignored its arguments and took the date would
    // print a trace and exit 1, where the refused rows want no output and 2.
    temp_dir dir;
    // A valid date on standard input: an argument is refused all the same.
    const run_result got = run(MOONRISE_BIN, r.args, dir.path, "2026 12 22\n");
    EXPECT_EQ(got.out, r.out);
    EXPECT_EQ(got.err, r.err);
    EXPECT_EQ(got.status, r.status);
}

// The refused rows include near misses: a good option in company, an abbreviation of the kind
// getopt_long would complete, and an empty string or a bare --, which still count as arguments.
INSTANTIATE_TEST_SUITE_P(moonrise_args, only_a_lone_help_or_version,
                         testing::ValuesIn(std::vector<args_row>{
                             {"version", {"--version"}, std::string("moonrise ") + PROJECT_VERSION + "\n", "", 0},
                             {"date_as_arguments", {"2026", "12", "22"}, "", refused, 2},
                             {"unknown_option", {"--verbose"}, "", refused, 2},
                             {"help_and_more", {"--help", "2026"}, "", refused, 2},
                             {"version_twice", {"--version", "--version"}, "", refused, 2},
                             {"empty_argument", {""}, "", refused, 2},
                             {"end_of_options", {"--"}, "", refused, 2},
                             {"option_prefix", {"--vers"}, "", refused, 2},
                         }),
                         test_support::row_name());

TEST(moonrise_args, help_names_the_input_and_both_options)
{
    temp_dir dir;
    const run_result r = run(MOONRISE_BIN, {"--help"}, dir.path, "");
    // rfind from position 0 can match only at the start, so the help must begin with this line;
    // the options below may stand anywhere in it.
    EXPECT_EQ(r.out.rfind("usage: echo \"YEAR MONTH DAY\" | moonrise\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("--help, --version"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(moonrise_args, version_on_full_output_fails)
{
    temp_dir dir;
    run_limits full;
    full.stdout_full = true;
    const run_result r = run(MOONRISE_BIN, {"--version"}, dir.path, "", full);
    EXPECT_EQ(r.err, "moonrise: standard output: cannot write: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
