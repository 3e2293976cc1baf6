// The pending year file: its mode on both ways of making it, the named
// fallback where descriptors cannot be reached by name (no /proc), and the
// first-line read that the existing-file check uses.
#include "atomic_file.hpp"
#include "run_tool.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

using namespace file_output;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

struct mode_case {
    const char* name;
    const char* fd_dir;
    mode_t umask;
    bool named;  // a hidden temporary name rather than an unnamed file
    mode_t mode;
};

TEST(atomic_file, mode_is_0666_less_the_umask_and_without_proc_a_named_file_is_used)
{
    const mode_case cases[] = {
        {"unnamed_022", proc_fd_dir, 022, false, 0644},
        {"unnamed_027", proc_fd_dir, 027, false, 0640},
        {"unnamed_000", proc_fd_dir, 000, false, 0666},
        {"no_proc_022", "/nonexistent/fd", 022, true, 0644},
        {"no_proc_077", "/nonexistent/fd", 077, true, 0600},
    };
    for (const mode_case& c : cases) {
        temp_dir dir;
        const mode_t old = ::umask(c.umask);
        {
            pending_file f;
            ASSERT_EQ(open_pending(dir.path.string(), "moongen", f, c.fd_dir), 0) << c.name;
            EXPECT_EQ(!f.temp.empty(), c.named) << c.name;
            ASSERT_EQ(::write(f.fd, "data\n", 5), 5);
            ASSERT_EQ(commit_pending(f, (dir.path / "moon2026.dat").string(), c.fd_dir), 0) << c.name;
        }
        ::umask(old);
        struct stat st;
        ASSERT_EQ(::stat((dir.path / "moon2026.dat").c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(slurp(dir.path / "moon2026.dat"), "data\n") << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << c.name;
    }
}

TEST(atomic_file, a_link_that_fails_leaves_nothing)
{
    temp_dir dir;
    {
        pending_file f;
        ASSERT_EQ(open_pending(dir.path.string(), "moongen", f), 0);
        ASSERT_TRUE(f.temp.empty());  // unnamed: this machine has /proc
        EXPECT_EQ(commit_pending(f, (dir.path / "moon2026.dat").string(), "/nonexistent/fd"), ENOENT);
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(atomic_file, read_first_line)
{
    struct line_case {
        const char* name;
        std::string content;
        std::string line;
    };
    const line_case cases[] = {
        {"two_lines", "abc\ndef\n", "abc"},
        {"no_line_feed", "abc", "abc"},
        {"empty", "", ""},
        {"empty_line", "\nabc\n", ""},
        {"long_line_cut_at_64_KiB", std::string(200000, 'x'), std::string(65536, 'x')},
    };
    temp_dir dir;
    for (const line_case& c : cases) {
        write_file(dir.path / c.name, c.content);
        std::string line = "stale";
        EXPECT_EQ(read_first_line((dir.path / c.name).string(), line), 0) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
    }
    std::string line;
    EXPECT_EQ(read_first_line((dir.path / "missing").string(), line), ENOENT);
    EXPECT_EQ(read_first_line(dir.path.string(), line), EISDIR);
}

}  // namespace
