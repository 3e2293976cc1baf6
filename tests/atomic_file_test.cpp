// The pending year file: its mode on both ways of making it, the named
// fallback where descriptors cannot be reached by name (no /proc), its
// hidden names and their removal, and what a named output is.
#include "atomic_file.hpp"
#include "output_path.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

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

void PrintTo(const mode_case& c, std::ostream* os) { *os << c.name; }

const mode_case mode_cases[] = {
    {"unnamed_022", proc_fd_dir, 022, false, 0644},
    {"unnamed_027", proc_fd_dir, 027, false, 0640},
    {"unnamed_000", proc_fd_dir, 000, false, 0666},
    {"no_proc_022", "/nonexistent/fd", 022, true, 0644},
    {"no_proc_077", "/nonexistent/fd", 077, true, 0600},
};

class pending_mode : public testing::TestWithParam<mode_case> {};

TEST_P(pending_mode, is_0666_less_the_umask_and_without_proc_a_named_file_is_used)
{
    const mode_case& c = GetParam();
    temp_dir dir;
    const mode_t old = ::umask(c.umask);
    {
        pending_file f;
        const failure opened = open_pending(dir.path.string(), "moongen", f, c.fd_dir);
        const bool named = !f.temp.empty();
        const bool written = !opened && ::write(f.fd, "data\n", 5) == 5;
        const failure committed =
            written ? commit_pending(f, (dir.path / "moon2026.dat").string(), c.fd_dir) : failure{"", "not written"};
        ::umask(old);
        ASSERT_FALSE(opened) << opened.reason;
        EXPECT_EQ(named, c.named);
        ASSERT_TRUE(written);
        ASSERT_FALSE(committed) << committed.reason;
    }
    struct stat st;
    ASSERT_EQ(::stat((dir.path / "moon2026.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(slurp(dir.path / "moon2026.dat"), "data\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(atomic_file, pending_mode, testing::ValuesIn(mode_cases),
                         test_support::row_name());

TEST(atomic_file, a_link_that_fails_leaves_nothing)
{
    temp_dir dir;
    {
        pending_file f;
        ASSERT_FALSE(open_pending(dir.path.string(), "moongen", f));
        ASSERT_TRUE(f.temp.empty());  // unnamed: this machine has /proc
        const std::string target = (dir.path / "moon2026.dat").string();
        const failure unlinked = commit_pending(f, target, "/nonexistent/fd");
        EXPECT_EQ(unlinked.path, target);
        EXPECT_EQ(unlinked.reason, std::strerror(ENOENT));
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
}

// The two ways of making a pending file: unnamed through /proc, or under a
// hidden name where descriptors cannot be reached by name.
struct way_case {
    const char* name;
    const char* fd_dir;
};

void PrintTo(const way_case& c, std::ostream* os) { *os << c.name; }

const way_case way_cases[] = {{"unnamed", proc_fd_dir}, {"no_proc", "/nonexistent/fd"}};

// A rename that fails (onto a directory) leaves no hidden name, made
// unnamed or named, and the temporary is named after its program and PID.
class failed_commit : public testing::TestWithParam<way_case> {};

TEST_P(failed_commit, leaves_nothing)
{
    const char* const fd_dir = GetParam().fd_dir;
    temp_dir dir;
    fs::create_directories(dir.path / "moon2026.dat/inside");
    {
        pending_file f;
        ASSERT_FALSE(open_pending(dir.path.string(), "moonplot", f, fd_dir));
        if (!f.temp.empty()) {
            EXPECT_EQ(f.temp.rfind((dir.path / (".moonplot." + std::to_string(::getpid()) + ".")).string(), 0), 0u)
                << f.temp;
        }
        EXPECT_EQ(commit_pending(f, (dir.path / "moon2026.dat").string(), fd_dir).reason, std::strerror(EISDIR));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(atomic_file, failed_commit, testing::ValuesIn(way_cases),
                         test_support::row_name());

// A process that has exited, by a PID no process has now.
pid_t dead_pid()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status;
    waitpid(pid, &status, 0);
    return pid;
}

TEST(atomic_file, only_temporaries_of_dead_writers_are_removed)
{
    temp_dir dir;
    const std::string dead = std::to_string(dead_pid()), alive = std::to_string(::getppid());
    const std::string me = std::to_string(::getpid());
    const char* const kept[] = {"moon2026.dat", ".moongen.XXXXXX", ".moongen.abc.123456", ".moonplot.1.x"};
    const std::string kept_names[] = {".moongen." + alive + ".abcdef",  // a live process's
                                      ".moongen." + me + ".abcdef",     // this one's
                                      ".moongen." + dead + ".locked",   // a dead PID, but locked
                                      ".moonplot." + dead + ".abcdef",  // another program's
                                      ".moongen." + dead};              // not a hidden name
    write_file(dir.path / (".moongen." + dead + ".abcdef"), "partial");
    for (const char* name : kept)
        write_file(dir.path / name, "x");
    for (const std::string& name : kept_names)
        write_file(dir.path / name, "x");
    const int fd = ::open((dir.path / (".moongen." + dead + ".locked")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(remove_stale_temporaries(dir.path.string(), "moongen"), 1);
    ::close(fd);
    EXPECT_FALSE(fs::exists(dir.path / (".moongen." + dead + ".abcdef")));
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(dir.path / name)) << name;
    for (const std::string& name : kept_names)
        EXPECT_TRUE(fs::exists(dir.path / name)) << name;
}

struct signal_case {
    const char* name;
    int sig;
};

void PrintTo(const signal_case& c, std::ostream* os) { *os << c.name; }

const signal_case signal_cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// A signal removes the temporary of an open pending file, then ends the
// process by that signal.
class cleanup_signal : public testing::TestWithParam<signal_case> {};

TEST_P(cleanup_signal, removes_the_temporary_and_ends_the_process)
{
    const int sig = GetParam().sig;
    temp_dir dir;
    const pid_t pid = fork();
    if (pid == 0) {
        remove_temporaries_on_signals();
        pending_file f;
        if (open_pending(dir.path.string(), "moongen", f, "/nonexistent/fd") || f.temp.empty())
            _exit(3);
        ::raise(sig);
        _exit(4);  // the signal did not end it
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(fs::is_empty(dir.path));
}

INSTANTIATE_TEST_SUITE_P(atomic_file, cleanup_signal, testing::ValuesIn(signal_cases),
                         test_support::row_name());

struct resolve_case {
    const char* name;
    const char* path;
    int error;  // the errno whose words the failure gives, or 0
    output_kind kind;
    const char* resolved;  // relative to the directory
};

void PrintTo(const resolve_case& c, std::ostream* os) { *os << c.name; }

const resolve_case resolve_cases[] = {
    {"new_name", "new", 0, output_kind::new_file, "new"},
    {"regular", "file", 0, output_kind::regular, "file"},
    {"symlink", "link", 0, output_kind::regular, "file"},
    {"chain", "chain", 0, output_kind::regular, "sub/../file"},
    {"dangling", "dangling", 0, output_kind::new_file, "sub/new"},
    {"absolute", "absolute", 0, output_kind::regular, "file"},
    {"fifo", "fifo", 0, output_kind::stream, "fifo"},
    {"directory", "sub", EISDIR, output_kind::new_file, "sub"},
    {"link_to_directory", "dir_link", EISDIR, output_kind::new_file, "sub"},
    {"loop", "loop", ELOOP, output_kind::new_file, "loop"},
    {"missing_directory", "missing/new", ENOENT, output_kind::new_file, "missing/new"},
    {"file_as_directory", "file/new", ENOTDIR, output_kind::new_file, "file/new"},
};

// A directory of every kind of name: a file (mode 0600), links to it
// (relative, through a directory, absolute), a dangling link, a loop, a
// link to a directory and a FIFO.
class resolve_output_of : public testing::TestWithParam<resolve_case> {
protected:
    void SetUp() override
    {
        write_file(dir.path / "file", "x");
        fs::permissions(dir.path / "file", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_directory(dir.path / "sub");
        fs::create_symlink("file", dir.path / "link");
        fs::create_symlink("sub/../link", dir.path / "chain");
        fs::create_symlink("sub/new", dir.path / "dangling");
        fs::create_symlink(dir.path / "file", dir.path / "absolute");
        fs::create_symlink("loop", dir.path / "loop");
        fs::create_symlink("sub", dir.path / "dir_link");
        ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
    }
    temp_dir dir;
};

TEST_P(resolve_output_of, names_what_the_path_is)
{
    const resolve_case& c = GetParam();
    const std::string d = dir.path.string() + "/";
    output_target t;
    const failure f = resolve_output(d + c.path, t);
    EXPECT_EQ(f.reason, c.error ? std::strerror(c.error) : "");
    if (c.error) {
        EXPECT_EQ(f.path, d + c.path);  // as given, whatever link on the way failed
        return;
    }
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(fs::path(t.path).lexically_normal(), fs::path(d + c.resolved).lexically_normal());
    if (c.kind == output_kind::regular) {
        EXPECT_EQ(t.mode, mode_t(0600));
    }
}

INSTANTIATE_TEST_SUITE_P(output_path, resolve_output_of, testing::ValuesIn(resolve_cases),
                         test_support::row_name());

// A character device (made only as root, in the temporary directory) is
// written to as a stream; a block device is refused, neither replaced nor
// written over.
TEST(output_path, a_character_device_is_a_stream_and_a_block_device_no_output)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    temp_dir dir;
    ASSERT_EQ(::mknod((dir.path / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    output_target t;
    EXPECT_FALSE(resolve_output((dir.path / "null").string(), t));
    EXPECT_EQ(t.kind, output_kind::stream);
    // A loop device's numbers: nothing is ever opened through it here.
    const std::string block = (dir.path / "block").string();
    ASSERT_EQ(::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
    const failure refused = resolve_output(block, t);
    EXPECT_EQ(refused.path, block);
    EXPECT_EQ(refused.reason, "not a regular file");
    EXPECT_EQ(write_output(block, "moonplot", "x").reason, "not a regular file");
}

TEST(output_path, directory_of_a_path)
{
    EXPECT_EQ(directory_of("pic.svg"), ".");
    EXPECT_EQ(directory_of("/pic.svg"), "/");
    EXPECT_EQ(directory_of("a/b/pic.svg"), "a/b");
}

}  // namespace
