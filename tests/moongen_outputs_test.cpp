// Where moongen writes: the year path's kind (symlink, FIFO, unreadable
// file), runs at once in one Moon directory, the data on disk before the
// rename, and the hidden temporaries of failed, interrupted and killed
// runs, unnamed (O_TMPFILE) and named (no /proc/self/fd).
#include "fallback_mode.hpp"
#include "lines.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const std::string greenwich = "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)";

// The two ways the year file is made before its rename.
enum class way { unnamed, named };

std::string way_name(way w)
{
    return w == way::unnamed ? "unnamed" : "named";
}

// Runs moongen with args in dir the given way; a named run needs root.
run_result moongen_way(way w, const temp_dir& dir, const std::vector<std::string>& args, run_limits limits = {},
                       const kill_condition& kill_when = {})
{
    if (w == way::unnamed)
        return run(MOONGEN_BIN, args, dir.path, "", limits, kill_when);
    std::vector<std::string> argv{MOONGEN_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_without_proc_fd(argv, dir.path, dir.path / "scratch", limits, kill_when);
}

// Skips a named row where that mode cannot be had.
#define SKIP_UNLESS_POSSIBLE(w)                                        \
    do {                                                               \
        if ((w) == way::named) {                                       \
            const std::string why = why_no_fallback_mode();            \
            if (!why.empty())                                          \
                GTEST_SKIP() << why;                                   \
        }                                                              \
    } while (0)

// What the Moon directory holds but the scratch directory of a named run.
std::set<std::string> moon_names(const temp_dir& dir)
{
    return names_in(dir.path / "Moon");
}

struct signal_case {
    const char* name;
    way how;
    int sig;
};

class killed : public testing::TestWithParam<signal_case> {};

// Stopped by a signal once it has written 64 KiB of records: SIGINT,
// SIGTERM and SIGHUP remove the temporary and end moongen by that same
// signal; SIGKILL leaves a named temporary, which the next run removes.
TEST_P(killed, leaves_no_temporary_once_it_or_the_next_run_is_done)
{
    const signal_case& c = GetParam();
    SKIP_UNLESS_POSSIBLE(c.how);
    temp_dir dir;
    fs::create_directory(dir.path / "Moon");
    long seen = 0;
    bool sent = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const run_result r = moongen_way(c.how, dir, {"--step", "1", "--threads", "1", "2026"}, {}, [&](pid_t pid) {
        if (!sent && (seen = bytes_written_under(pid, dir.path / "Moon")) > 65536)
            sent = ::kill(pid, c.sig) == 0;
        return std::chrono::steady_clock::now() > deadline;  // SIGKILL, and a failure below
    });
    EXPECT_TRUE(sent) << "it ended before it had written its records: " << r.err;
    EXPECT_EQ(r.status, 128 + c.sig) << r.err;
    if (c.sig != SIGKILL) {
        EXPECT_EQ(moon_names(dir), std::set<std::string>{});
        return;
    }
    const std::set<std::string> left = moon_names(dir);
    if (c.how == way::unnamed) {
        EXPECT_EQ(left, std::set<std::string>{});
        return;
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->rfind(".moongen.", 0), 0u) << *left.begin();
    // A live writer's temporary (this process's, locked) stays; the dead
    // run's goes.
    const std::string live = ".moongen." + std::to_string(::getpid()) + ".abcdef";
    write_file(dir.path / "Moon" / live, "partial");
    const int fd = ::open((dir.path / "Moon" / live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const run_result next = moongen_way(c.how, dir, {"--step", "86400", "2026"});
    ::close(fd);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(moon_names(dir), (std::set<std::string>{live, "moon2026.dat"}));
}

const signal_case signal_cases[] = {
    {"unnamed_SIGINT", way::unnamed, SIGINT},   {"unnamed_SIGTERM", way::unnamed, SIGTERM},
    {"unnamed_SIGHUP", way::unnamed, SIGHUP},   {"unnamed_SIGKILL", way::unnamed, SIGKILL},
    {"named_SIGINT", way::named, SIGINT},       {"named_SIGTERM", way::named, SIGTERM},
    {"named_SIGHUP", way::named, SIGHUP},       {"named_SIGKILL", way::named, SIGKILL},
};

INSTANTIATE_TEST_SUITE_P(moongen, killed, testing::ValuesIn(signal_cases),
                         test_support::row_name());

class commit : public testing::TestWithParam<way> {};

// The year path becomes a directory while the year is computed: the
// rename fails, moongen says so, and no hidden temporary is left.
TEST_P(commit, that_fails_leaves_no_temporary)
{
    SKIP_UNLESS_POSSIBLE(GetParam());
    temp_dir dir;
    fs::create_directory(dir.path / "Moon");
    bool swapped = false;
    const run_result r = moongen_way(GetParam(), dir, {"--step", "30", "--threads", "1", "2026"}, {}, [&](pid_t pid) {
        if (!swapped && bytes_written_under(pid, dir.path / "Moon") > 0) {
            fs::create_directories(dir.path / "Moon/moon2026.dat/inside");
            swapped = true;
        }
        return false;
    });
    ASSERT_TRUE(swapped) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: Is a directory\n");
    EXPECT_EQ(moon_names(dir), std::set<std::string>{"moon2026.dat"});
}

INSTANTIATE_TEST_SUITE_P(moongen, commit, testing::Values(way::unnamed, way::named),
                         [](const testing::TestParamInfo<way>& i) { return way_name(i.param); });

class synced : public testing::TestWithParam<way> {};

// The file's data reaches the disk before the rename that names it (else
// a power loss can leave an empty year file under its name), and the
// directory after it: seen in the system calls that strace records.
TEST_P(synced, data_before_the_rename_and_directory_after)
{
    SKIP_UNLESS_POSSIBLE(GetParam());
    if (!fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "no strace";
    temp_dir dir;
    const std::vector<std::string> strace{"/usr/bin/strace", "-f", "-qq", "-e",
                                          "trace=open,openat,linkat,rename,renameat,renameat2,fsync,fdatasync", "-o",
                                          (dir.path / "trace").string()};
    const std::vector<std::string> moongen{MOONGEN_BIN, "--step", "86400", "2026"};
    std::vector<std::string> cmd = strace;
    cmd.insert(cmd.end(), moongen.begin(), moongen.end());
    if (GetParam() == way::named)
        cmd = without_proc_fd(moongen, dir.path / "scratch", false, strace);
    const run_result r = run(cmd[0], {cmd.begin() + 1, cmd.end()}, dir.path, "");
    if (r.status != 0 && r.err.find("ptrace") != std::string::npos)
        GTEST_SKIP() << "strace may not trace here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> calls = lines_of(slurp(dir.path / "trace"));
    // strace pads a result to a column: "fsync(4)        = 0".
    auto succeeded = [](const std::string& c) { return c.size() > 4 && c.compare(c.size() - 4, 4, " = 0") == 0; };
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.find("rename") != std::string::npos && c.find("\"Moon/moon2026.dat\")") != std::string::npos &&
               succeeded(c);
    });
    ASSERT_NE(renamed, calls.end()) << slurp(dir.path / "trace");
    // The file: the last O_TMPFILE in Moon, or hidden name there, opened
    // before the rename.
    std::string fd;
    auto opened = renamed;
    for (auto c = calls.begin(); c != renamed; ++c) {
        const bool is_file = c->find("\"Moon\", O_WRONLY|O_CLOEXEC|O_TMPFILE") != std::string::npos ||
                             (c->find("\"Moon/.moongen.") != std::string::npos && c->find("O_CREAT") != std::string::npos);
        const std::size_t result = c->rfind("= ");
        if (is_file && result != std::string::npos && c->find("= -1") == std::string::npos)
            fd = c->substr(result + 2), opened = c;
    }
    ASSERT_FALSE(fd.empty()) << slurp(dir.path / "trace");
    EXPECT_EQ(GetParam() == way::named, opened->find(".moongen.") != std::string::npos) << *opened;
    const auto data_synced = std::find_if(opened, renamed, [&](const std::string& c) {
        return (c.find(" fsync(" + fd + ")") != std::string::npos || c.find(" fdatasync(" + fd + ")") != std::string::npos) &&
               succeeded(c);
    });
    EXPECT_NE(data_synced, renamed) << "fsync(" << fd << ") before the rename\n" << slurp(dir.path / "trace");
    // And the directory after it.
    std::string dir_fd;
    bool flushed = false;
    for (auto c = renamed + 1; c != calls.end() && !flushed; ++c) {
        if (c->find("openat(AT_FDCWD, \"Moon\", O_RDONLY|O_CLOEXEC|O_DIRECTORY)") != std::string::npos)
            dir_fd = c->substr(c->rfind("= ") + 2);
        else if (!dir_fd.empty() && c->find(" fsync(" + dir_fd + ")") != std::string::npos && succeeded(*c))
            flushed = true;
    }
    EXPECT_TRUE(flushed) << slurp(dir.path / "trace");
}

INSTANTIATE_TEST_SUITE_P(moongen, synced, testing::Values(way::unnamed, way::named),
                         [](const testing::TestParamInfo<way>& i) { return way_name(i.param); });

// The header of a year file for another observer, as moongen writes one.
std::string header_for_lat(const char* lat)
{
    return std::string("Moon from eraMoon98 for observer lat ") + lat +
           " lon -0.000500 deg height 46.0 m (WGS84); step 3600 s; time UTC+00:00; fields: YMD yyyymmdd";
}

// Whether process pid is waiting in flock(2).
bool waits_in_flock(pid_t pid)
{
    const std::string call = slurp("/proc/" + std::to_string(pid) + "/syscall");
    return call.rfind(std::to_string(SYS_flock) + " ", 0) == 0;
}

// The Moon directory of dir, made and held by this test as another moongen
// would hold it (an exclusive flock), until release() or the end of scope.
struct held_moon_dir {
    int fd = -1;
    explicit held_moon_dir(const fs::path& dir)
    {
        fs::create_directory(dir / "Moon");
        fd = ::open((dir / "Moon").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    bool locked() const { return fd >= 0 && ::flock(fd, LOCK_EX) == 0; }
    bool held() const { return fd >= 0; }
    void release()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ~held_moon_dir() { release(); }
    held_moon_dir(const held_moon_dir&) = delete;
    held_moon_dir& operator=(const held_moon_dir&) = delete;
};

// Runs moongen with args in dir while this test holds its Moon directory;
// once moongen waits for the lock (or 20 s have passed), writes a 2026
// file made for lat +10 and lets go. waited: moongen was seen waiting.
run_result run_behind_the_lock(const temp_dir& dir, const std::vector<std::string>& args, bool& waited)
{
    held_moon_dir lock(dir.path);
    EXPECT_TRUE(lock.locked());
    waited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    return run(MOONGEN_BIN, args, dir.path, "", {}, [&](pid_t pid) {
        if (lock.held() && (waits_in_flock(pid) || std::chrono::steady_clock::now() > deadline)) {
            waited = waits_in_flock(pid);
            write_file(dir.path / "Moon/moon2026.dat", header_for_lat("+10.000000") + "\n");
            lock.release();
        }
        return false;
    });
}

// While another holds the Moon directory (here this test, as another
// moongen would from its check to its rename), moongen waits; the file
// that the other wrote meanwhile is then checked, and refused.
TEST(moongen_concurrency, a_run_waits_for_the_directory_and_checks_what_the_other_wrote)
{
    temp_dir dir;
    bool waited = false;
    const run_result r =
        run_behind_the_lock(dir, {"--step", "3600", "--lat", "20", "--lon", "-0.0005", "2026"}, waited);
    EXPECT_TRUE(waited) << "moongen did not wait for the lock";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: made for lat +10.000000 lon -0.000500 deg height 46.0 m (WGS84), "
                     "not lat +20.000000 lon -0.000500 deg height 46.0 m (WGS84); --force replaces it\n");
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), header_for_lat("+10.000000") + "\n");
}

// The directory's files are read under the same lock: a year that another
// run wrote while this one waited gives this one its settings.
TEST(moongen_concurrency, the_directory_is_read_after_the_wait)
{
    temp_dir dir;
    bool waited = false;
    const run_result r = run_behind_the_lock(dir, {"2027"}, waited);
    EXPECT_TRUE(waited) << "moongen did not wait for the lock";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "moongen: observer, step and offset from Moon/moon2026.dat\n"
                     "moongen: wrote Moon/moon2027.dat: 366 days of 24 samples for lat +10.000000 lon -0.000500 deg "
                     "height 46.0 m (WGS84), step 3600 s, time UTC+00:00\n");
}

// Whether pid or a process it started waits in flock(2).
bool some_descendant_waits_in_flock(pid_t pid)
{
    if (waits_in_flock(pid))
        return true;
    const std::string p = std::to_string(pid);
    std::istringstream children(slurp("/proc/" + p + "/task/" + p + "/children"));
    for (pid_t child; children >> child;)
        if (some_descendant_waits_in_flock(child))
            return true;
    return false;
}

// On a terminal (script(1) gives it one) a run that waits says so, and
// clears the line once its turn comes.
TEST(moongen_concurrency, a_run_that_waits_says_so_on_a_terminal)
{
    temp_dir dir;
    held_moon_dir lock(dir.path);
    ASSERT_TRUE(lock.locked());
    bool waited = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const run_result r = run("/usr/bin/script",
                             {"-qec", std::string(MOONGEN_BIN) + " --step 86400 2026", "/dev/null"}, dir.path, "", {},
                             [&](pid_t pid) {
                                 if (lock.held() && ((waited = some_descendant_waits_in_flock(pid)) ||
                                                     std::chrono::steady_clock::now() > deadline)) {
                                     lock.release();
                                 }
                                 return false;
                             });
    EXPECT_TRUE(waited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("moongen: waiting for another moongen writing in Moon\r\033[K", 0), 0u) << r.out;
    EXPECT_TRUE(fs::exists(dir.path / "Moon/moon2026.dat"));
}

// Two real runs: a slow one (a 10 s step), and a fast one for another
// observer started while the slow one writes. The fast one waits, then
// refuses the slow one's file; never do both end 0 with one file lost.
// For the same observer both end 0 with one whole file.
TEST(moongen_concurrency, two_runs_at_once_never_both_succeed_for_different_observers)
{
    struct concurrent_case {
        const char* name;
        const char* second_lat;
        int second_status;
    };
    for (const concurrent_case& c : {concurrent_case{"other_observer", "20", 1}, concurrent_case{"same_observer", "10", 0}}) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        fs::create_directory(dir.path / "Moon");
        run_result second{};
        bool started = false;
        const run_result first =
            run(MOONGEN_BIN, {"--step", "10", "--lat", "10", "--lon", "-0.0005", "--threads", "2", "2026"}, dir.path,
                "", {}, [&](pid_t pid) {
                if (!started && bytes_written_under(pid, dir.path / "Moon") > 0) {
                    started = true;
                    second = run(MOONGEN_BIN,
                                 {"--step", "10", "--lat", c.second_lat, "--lon", "-0.0005", "--threads", "2", "2026"},
                                 dir.path, "");
                }
                return false;
            });
        ASSERT_TRUE(started) << first.err;
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(second.status, c.second_status) << second.err;
        if (c.second_status == 1) {
            EXPECT_EQ(second.err, "moongen: Moon/moon2026.dat: made for lat +10.000000 lon -0.000500 deg height 46.0 m "
                                  "(WGS84), not lat +20.000000 lon -0.000500 deg height 46.0 m (WGS84); --force "
                                  "replaces it\n");
        }
        EXPECT_EQ(moon_names(dir), std::set<std::string>{"moon2026.dat"});
        const std::string text = slurp(dir.path / "Moon/moon2026.dat");
        EXPECT_EQ(text.rfind("Moon from eraMoon98 for observer lat +10.000000 ", 0), 0u);
        EXPECT_EQ(text.size(), text.find('\n') + 1 + 366u * 8640u * 85u);
    }
}

// What the year path names, other than a regular file or nothing.
TEST(moongen_year_path, a_fifo_is_refused_without_waiting_for_a_writer)
{
    temp_dir dir;
    fs::create_directory(dir.path / "Moon");
    ASSERT_EQ(::mkfifo((dir.path / "Moon/moon2026.dat").c_str(), 0644), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"2026"}, {"--force", "2026"}}) {
        SCOPED_TRACE(bracketed(args));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const run_result r = run(MOONGEN_BIN, args, dir.path, "", {},
                                 [&](pid_t) { return std::chrono::steady_clock::now() > deadline; });
        EXPECT_EQ(r.status, 1) << "128 + 9: it hung";
        EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: not a regular file\n");
        EXPECT_TRUE(fs::is_fifo(dir.path / "Moon/moon2026.dat"));
    }
}

// A year file that cannot be read is not taken for an absent one: moongen
// says why and leaves it (as user 65534 when run as root, who reads any
// file).
TEST(moongen_year_path, an_unreadable_year_file_is_refused_not_replaced)
{
    temp_dir dir;
    const std::string program = copy_into(MOONGEN_BIN, dir.path);
    write_file(dir.path / "Moon/moon2026.dat", "private\n");
    fs::permissions(dir.path, fs::perms::all);
    fs::permissions(dir.path / "Moon", fs::perms::all);
    fs::permissions(dir.path / "Moon/moon2026.dat", fs::perms::none);
    run_limits limits;
    limits.as_nobody = true;
    const run_result r = run(program, {"--step", "86400", "2026"}, dir.path, "", limits);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: Permission denied\n");
    fs::permissions(dir.path / "Moon/moon2026.dat", fs::perms::owner_read);
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), "private\n");
    EXPECT_EQ(moon_names(dir), std::set<std::string>{"moon2026.dat"});
}

// A symlinked year file: its target is checked and replaced, keeping its
// mode, and the link stays.
TEST(moongen_year_path, a_symlink_is_followed_and_the_target_keeps_its_mode)
{
    temp_dir dir;
    fs::create_directories(dir.path / "shared/Moon");
    ASSERT_EQ(run(MOONGEN_BIN, {"--step", "86400", "--dir", "shared", "2026"}, dir.path, "").status, 0);
    fs::permissions(dir.path / "shared/Moon/moon2026.dat", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir.path / "Moon");
    fs::create_symlink("../shared/Moon/moon2026.dat", dir.path / "Moon/moon2026.dat");
    const std::string before = slurp(dir.path / "shared/Moon/moon2026.dat");

    run_result r = run(MOONGEN_BIN, {"--step", "86400", "--lat", "-33.86", "--lon", "-0.0005", "2026"}, dir.path, "");
    EXPECT_EQ(r.status, 1) << "the target's header is checked";
    r = run(MOONGEN_BIN, {"--step", "86400", "--lat", "-33.86", "--lon", "-0.0005", "--force", "2026"}, dir.path, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.path / "Moon/moon2026.dat"));
    EXPECT_EQ(fs::read_symlink(dir.path / "Moon/moon2026.dat"), "../shared/Moon/moon2026.dat");
    const std::string after = slurp(dir.path / "shared/Moon/moon2026.dat");
    EXPECT_NE(after, before);
    EXPECT_EQ(after.rfind("Moon from eraMoon98 for observer lat -33.860000 ", 0), 0u);
    EXPECT_EQ(fs::status(dir.path / "shared/Moon/moon2026.dat").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(names_in(dir.path / "shared/Moon"), std::set<std::string>{"moon2026.dat"});
    EXPECT_EQ(moon_names(dir), std::set<std::string>{"moon2026.dat"});
}

// A year path that names another year's file, as a link to it or a copy
// of it, made alike: that year's data is not replaced without --force,
// and the message names the year it holds.
TEST(moongen_year_path, another_years_file_is_not_replaced)
{
    temp_dir dir;
    ASSERT_EQ(run(MOONGEN_BIN, {"--step", "86400", "2026"}, dir.path, "").status, 0);
    const std::string year_2026 = slurp(dir.path / "Moon/moon2026.dat");
    // Through the link, what --force would replace is the file it names.
    const std::string refusal =
        "moongen: Moon/moon2027.dat: made for year 2026, not year 2027; --force replaces Moon/moon2026.dat\n";
    fs::create_symlink("moon2026.dat", dir.path / "Moon/moon2027.dat");
    run_result r = run(MOONGEN_BIN, {"2027"}, dir.path, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: observer, step and offset from Moon/moon2026.dat\n" + refusal);
    r = run(MOONGEN_BIN, {"--step", "86400", "2026", "2027"}, dir.path, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, refusal) << "every year is checked before any is written";
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), year_2026);
    EXPECT_TRUE(fs::is_symlink(dir.path / "Moon/moon2027.dat"));

    fs::remove(dir.path / "Moon/moon2027.dat");
    fs::copy_file(dir.path / "Moon/moon2026.dat", dir.path / "Moon/moon2027.dat");
    r = run(MOONGEN_BIN, {"--step", "86400", "2027"}, dir.path, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: Moon/moon2027.dat: made for year 2026, not year 2027; --force replaces it\n");
    EXPECT_EQ(slurp(dir.path / "Moon/moon2027.dat"), year_2026);
    r = run(MOONGEN_BIN, {"--step", "86400", "--force", "2027"}, dir.path, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(slurp(dir.path / "Moon/moon2027.dat")).at(1).substr(0, 8), "20261231");
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), year_2026);
}

}  // namespace
