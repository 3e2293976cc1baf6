// The first-line read that moongen's replace check and its reading of the
// Moon directory use: the line, cut at 64 KiB, and the codes for what is
// not there or not a regular file, a FIFO refused without waiting.
#include "descriptor.hpp"
#include "first_line.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>

using year_file::read_first_line;
using namespace test_support;

namespace {

struct line_case {
    const char* name;
    std::string content;
    std::string line;
};

void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

const line_case line_cases[] = {
    {"two_lines", "abc\ndef\n", "abc"},
    {"no_line_feed", "abc", "abc"},
    {"empty", "", ""},
    {"empty_line", "\nabc\n", ""},
    {"long_line_cut_at_64_KiB", std::string(200000, 'x'), std::string(65536, 'x')},
};

class first_line : public testing::TestWithParam<line_case> {};

TEST_P(first_line, is_read_without_its_line_feed)
{
    const line_case& c = GetParam();
    temp_dir dir;
    write_file(dir.path / c.name, c.content);
    std::string line = "stale";
    EXPECT_EQ(read_first_line((dir.path / c.name).string(), line), 0);
    EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(files, first_line, testing::ValuesIn(line_cases),
                         test_support::row_name());

TEST(first_line_of, a_missing_file_or_a_directory_is_its_errno)
{
    temp_dir dir;
    std::string line;
    EXPECT_EQ(read_first_line((dir.path / "missing").string(), line), ENOENT);
    EXPECT_EQ(read_first_line(dir.path.string(), line), EISDIR);
}

TEST(first_line_of, a_fifo_is_refused_without_waiting)
{
    temp_dir dir;
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
    std::string line = "stale";
    EXPECT_EQ(read_first_line((dir.path / "fifo").string(), line), descriptor::not_a_regular_file);
    EXPECT_EQ(line, "");
    EXPECT_EQ(descriptor::reason(descriptor::not_a_regular_file), "not a regular file");
    EXPECT_EQ(descriptor::reason(ENOENT), "No such file or directory");
}

}  // namespace
