// Where moonplot -o writes: what the path names (a new name, a file, a
// symlink, a FIFO, a device, standard output, a directory), the format
// its name asks for, and a failed commit on both ways of making the file.
#include "fallback_mode.hpp"
#include "lines.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <set>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> date{"2026", "12", "22"};

std::vector<std::string> with_date(std::vector<std::string> args)
{
    args.insert(args.end(), date.begin(), date.end());
    return args;
}

// A year file for the picture, and the picture on standard output.
struct plot_dir {
    temp_dir dir;
    std::string svg;
    plot_dir()
    {
        EXPECT_TRUE(generate(dir.path, {"--step", "3600", "2026"}));
        svg = run(MOONPLOT_BIN, date, dir.path, "").out;
        EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    }
};

// Runs a shell script in dir with moonplot's path as $1.
run_result shell(const temp_dir& dir, const std::string& script)
{
    return run("/bin/sh", {"-c", script, "sh", MOONPLOT_BIN}, dir.path, "");
}

TEST(moonplot_output, a_fifo_is_written_to_not_replaced)
{
    plot_dir p;
    ASSERT_EQ(::mkfifo((p.dir.path / "pipe").c_str(), 0644), 0);
    const run_result r = shell(p.dir, "cat pipe > got & \"$1\" -o pipe 2026 12 22; s=$?; wait; exit $s");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp(p.dir.path / "got"), p.svg);
    EXPECT_TRUE(fs::is_fifo(p.dir.path / "pipe"));
}

// /dev/stdout into a pipe: the picture goes down the pipe. The name is
// made in a private mount namespace with its own /dev (where root may
// have one), else as the same link in the temporary directory; the real
// /dev is never written.
TEST(moonplot_output, standard_output_by_name_into_a_pipe)
{
    plot_dir p;
    fs::create_symlink("/proc/self/fd/1", p.dir.path / "stdout");
    run_result r = shell(p.dir, "\"$1\" -o ./stdout 2026 12 22 | cat");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, p.svg);
    EXPECT_TRUE(fs::is_symlink(p.dir.path / "stdout"));
    if (why_no_fallback_mode().empty()) {
        r = shell(p.dir, "unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /dev && "
                         "ln -s /proc/self/fd/1 /dev/stdout && exec \"$0\" -o /dev/stdout 2026 12 22' \"$1\" | cat");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, p.svg) << "-o /dev/stdout";
    }
}

// A character device made here (as /dev/null is): written to, and still
// the device afterwards.
TEST(moonplot_output, a_character_device_is_written_to_not_replaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mknod needs root";
    plot_dir p;
    ASSERT_EQ(::mknod((p.dir.path / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    const run_result r = run(MOONPLOT_BIN, with_date({"-o", "null"}), p.dir.path, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    struct stat st{};
    ASSERT_EQ(::lstat((p.dir.path / "null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
    EXPECT_EQ(names_in(p.dir.path), (std::set<std::string>{"Moon", "null"}));
}

// A symlink is followed: its target gets the picture and the link stays;
// through a dangling link the target is made.
TEST(moonplot_output, a_symlink_is_followed)
{
    plot_dir p;
    write_file(p.dir.path / "pictures/target.svg", "old");
    fs::create_symlink("pictures/target.svg", p.dir.path / "link.svg");
    fs::create_symlink("pictures/new.svg", p.dir.path / "dangling.svg");
    fs::create_symlink("link.svg", p.dir.path / "chain.svg");
    for (const char* name : {"link.svg", "dangling.svg", "chain.svg"}) {
        SCOPED_TRACE(name);
        write_file(p.dir.path / "pictures/target.svg", "old");
        const run_result r = run(MOONPLOT_BIN, with_date({"-o", name}), p.dir.path, "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(p.dir.path / name));
        EXPECT_EQ(slurp(p.dir.path / name), p.svg);
    }
    EXPECT_EQ(fs::read_symlink(p.dir.path / "link.svg"), "pictures/target.svg");
    EXPECT_EQ(names_in(p.dir.path / "pictures"), (std::set<std::string>{"new.svg", "target.svg"}));
    fs::create_symlink("loop.svg", p.dir.path / "loop.svg");
    const run_result r = run(MOONPLOT_BIN, with_date({"-o", "loop.svg"}), p.dir.path, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moonplot: loop.svg: Too many levels of symbolic links\n");
}

// An existing file is replaced whole and keeps its mode; a new one gets
// 0666 less the umask.
TEST(moonplot_output, an_existing_file_keeps_its_mode)
{
    plot_dir p;
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_all | fs::perms::group_read, fs::perms::owner_write}) {
        SCOPED_TRACE(int(mode));
        write_file(p.dir.path / "pic.svg", "old");
        fs::permissions(p.dir.path / "pic.svg", mode);
        const run_result r = run(MOONPLOT_BIN, with_date({"-o", "pic.svg"}), p.dir.path, "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fs::status(p.dir.path / "pic.svg").permissions() & fs::perms::mask, mode);
        fs::permissions(p.dir.path / "pic.svg", fs::perms::owner_read);
        EXPECT_EQ(slurp(p.dir.path / "pic.svg"), p.svg);
    }
    run_limits limits;
    limits.umask = 027;
    ASSERT_EQ(run(MOONPLOT_BIN, with_date({"-o", "new.svg"}), p.dir.path, "", limits).status, 0);
    EXPECT_EQ(int(fs::status(p.dir.path / "new.svg").permissions() & fs::perms::mask), 0640);
}

// Names that cannot be written, exit 1 with one line; names of another
// format, exit 2; nothing is written either way.
TEST(moonplot_output, paths_refused)
{
    plot_dir p;
    fs::create_directory(p.dir.path / "dir");
    write_file(p.dir.path / "file", "x");
    expect_failures(MOONPLOT_BIN, p.dir, {
        {with_date({"-o", "dir"}), "moonplot: dir: Is a directory\n", 1},
        {with_date({"-o", "dir/"}), "moonplot: dir/: Is a directory\n", 1},
        {with_date({"-o", "missing/pic.svg"}), "moonplot: missing/pic.svg: No such file or directory\n", 1},
        {with_date({"-o", "file/pic.svg"}), "moonplot: file/pic.svg: Not a directory\n", 1},
        {with_date({"-o", "pic.jpg"}), "moonplot: -o pic.jpg: the picture is written as .svg or .png, not .jpg\n", 2},
        {with_date({"-o", "pic.svg.gz"}), "moonplot: -o pic.svg.gz: the picture is written as .svg or .png, not .gz\n", 2},
        {with_date({"-opic.pdf"}), "moonplot: -o pic.pdf: the picture is written as .svg or .png, not .pdf\n", 2},
    });
    EXPECT_EQ(names_in(p.dir.path), (std::set<std::string>{"Moon", "dir", "file"}));
    EXPECT_TRUE(fs::is_empty(p.dir.path / "dir"));
}

// The name's extension chooses the format: PNG for .png (librsvg's
// rendering at the picture's size, a pixel a user unit), SVG for .svg in any case
// and for a name without one; -oFILE as -o FILE.
TEST(moonplot_output, the_name_chooses_svg_or_png)
{
    plot_dir p;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", "a.svg"}, {"-oattached.svg"}, {"-o", "UPPER.SVG"}, {"-o", "plain"},
          {"-o", ".hidden"}}) {
        SCOPED_TRACE(bracketed(args));
        const run_result r = run(MOONPLOT_BIN, with_date(args), p.dir.path, "");
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string name = args.size() == 2 ? args[1] : args[0].substr(2);
        EXPECT_EQ(slurp(p.dir.path / name), p.svg);
    }
    for (const char* name : {"pic.png", "PIC.PNG"}) {
        SCOPED_TRACE(name);
        const run_result r = run(MOONPLOT_BIN, with_date({"-o", name}), p.dir.path, "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        const std::string png = slurp(p.dir.path / name);
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        // The picture's own size in pixels: 900 wide, as tall as its SVG says.
        const std::size_t at = p.svg.find(" height=\"");
        const unsigned long rows = std::stoul(p.svg.substr(at + 9));
        EXPECT_EQ(png.substr(16, 4), std::string("\0\0\x03\x84", 4)) << "900 wide";
        EXPECT_EQ((static_cast<unsigned char>(png[22]) << 8) | static_cast<unsigned char>(png[23]), int(rows));
        EXPECT_EQ(png.substr(20, 2), std::string("\0\0", 2));
    }
    // The PNG is the picture: the same pixels as librsvg's own converter draws.
    if (fs::exists("/usr/bin/rsvg-convert")) {
        write_file(p.dir.path / "same.svg", p.svg);
        const run_result r = run("/usr/bin/rsvg-convert", {"-o", "ref.png", "same.svg"}, p.dir.path, "");
        ASSERT_EQ(r.status, 0) << r.err;
        const run_result py = run("/usr/bin/python3",
                                  {"-c",
                                   "import sys, zlib\n"
                                   "def pixels(f):\n"
                                   "    d = open(f, 'rb').read(); i = 8; idat = b''\n"
                                   "    while i < len(d):\n"
                                   "        n = int.from_bytes(d[i:i+4], 'big'); t = d[i+4:i+8]\n"
                                   "        if t == b'IDAT': idat += d[i+8:i+8+n]\n"
                                   "        i += 12 + n\n"
                                   "    return zlib.decompress(idat)\n"
                                   "print(len(pixels('pic.png')), pixels('pic.png') == pixels('ref.png'))"},
                                  p.dir.path, "");
        const std::size_t at = p.svg.find(" height=\"");
        const unsigned long rows = std::stoul(p.svg.substr(at + 9));
        // Each row a filter byte and 900 RGB pixels.
        EXPECT_EQ(py.out, std::to_string(rows * (1 + 900 * 3)) + " True\n") << py.err;
    }
}

// The hidden temporary is named after moonplot: seen in the rename that
// strace records.
TEST(moonplot_output, the_temporary_is_named_after_moonplot)
{
    if (!fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "no strace";
    plot_dir p;
    const run_result r = run("/usr/bin/strace", {"-f", "-qq", "-e", "trace=rename,renameat,renameat2", "-o", "trace",
                                                 MOONPLOT_BIN, "-o", "pic.svg", "2026", "12", "22"},
                             p.dir.path, "");
    if (r.status != 0 && r.err.find("ptrace") != std::string::npos)
        GTEST_SKIP() << "strace may not trace here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = slurp(p.dir.path / "trace");
    EXPECT_NE(trace.find("(\"./.moonplot." + std::string()), std::string::npos) << trace;
    EXPECT_EQ(trace.find(".moongen."), std::string::npos) << trace;
}

// A rename that the system refuses (a file of root's in a sticky
// directory, written by user 65534): moonplot says why, and leaves the
// file and no hidden temporary, made unnamed or (without /proc/self/fd)
// named.
TEST(moonplot_output, a_failed_commit_leaves_no_temporary)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to write as another user";
    plot_dir p;
    const std::string program = copy_into(MOONPLOT_BIN, p.dir.path);
    fs::permissions(p.dir.path, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(p.dir.path / "Moon", fs::perms::all);
    fs::permissions(p.dir.path / "Moon/moon2026.dat", fs::perms::all);
    write_file(p.dir.path / "pic.svg", "root's");
    fs::permissions(p.dir.path / "pic.svg", fs::perms::all);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        if (named && !why_no_fallback_mode().empty())
            continue;
        const std::vector<std::string> argv{program, "-o", "pic.svg", "2026", "12", "22"};
        run_limits limits;
        limits.as_nobody = true;
        const temp_dir scratch;
        const run_result r = named ? run_without_proc_fd(argv, p.dir.path, scratch.path, {}, {}, true)
                                   : run(program, {argv.begin() + 1, argv.end()}, p.dir.path, "", limits);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "moonplot: pic.svg: Operation not permitted\n");
        EXPECT_EQ(slurp(p.dir.path / "pic.svg"), "root's");
        EXPECT_EQ(names_in(p.dir.path), (std::set<std::string>{"Moon", "moonplot", "pic.svg"}));
    }
}

// The two ways the picture is made before its rename.
enum class way { unnamed, named };

struct signal_case {
    const char* name;
    way how;
    int sig;
    const char* call;  // the system call at whose entry the signal comes
};

void PrintTo(const signal_case& c, std::ostream* os) { *os << c.name; }

class signalled : public testing::TestWithParam<signal_case> {};

// A signal that comes while the picture's hidden file exists, sent by
// strace at the entry of a system call that moonplot makes then: the
// named file's fsync, or the link of the unnamed one to a hidden name
// (SIGINT, SIGTERM and SIGHUP are held back over that link, so they come
// just after it) or, for SIGKILL, which nothing holds back, the rename
// after it. SIGINT, SIGTERM and SIGHUP remove the hidden file and end
// moonplot by the same signal, the old picture left as it was; SIGKILL
// leaves the hidden file, which the next moonplot -o into that directory
// removes, leaving a live writer's.
TEST_P(signalled, leaves_no_temporary_once_it_or_the_next_run_is_done)
{
    const signal_case& c = GetParam();
    if (c.how == way::named && !why_no_fallback_mode().empty())
        GTEST_SKIP() << why_no_fallback_mode();
    if (!fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "no strace";
    plot_dir p;
    write_file(p.dir.path / "pic.svg", "old");
    const std::vector<std::string> strace{"/usr/bin/strace", "-f", "-qq", "-o", (p.dir.path / "trace").string(),
                                          "-e", std::string("trace=") + c.call, "-e",
                                          std::string("inject=") + c.call + ":signal=" + sigabbrev_np(c.sig) + ":when=1"};
    const std::vector<std::string> moonplot{MOONPLOT_BIN, "-o", "pic.svg", "2026", "12", "22"};
    std::vector<std::string> cmd = strace;
    cmd.insert(cmd.end(), moonplot.begin(), moonplot.end());
    if (c.how == way::named)
        cmd = without_proc_fd(moonplot, p.dir.path / "scratch", false, strace);
    const run_result r = run(cmd[0], {cmd.begin() + 1, cmd.end()}, p.dir.path, "");
    if (r.status != 128 + c.sig && r.err.find("ptrace") != std::string::npos)
        GTEST_SKIP() << "strace may not trace here: " << r.err;
    const std::string trace = slurp(p.dir.path / "trace");
    ASSERT_NE(trace.find(std::string("SIG") + sigabbrev_np(c.sig) + " "), std::string::npos) << "no signal came: " << trace;
    EXPECT_EQ(r.status, 128 + c.sig) << r.err << trace;
    fs::remove(p.dir.path / "trace");
    fs::remove_all(p.dir.path / "scratch");
    EXPECT_EQ(slurp(p.dir.path / "pic.svg"), "old");
    std::set<std::string> left = names_in(p.dir.path);
    if (c.sig != SIGKILL) {
        EXPECT_EQ(left, (std::set<std::string>{"Moon", "pic.svg"})) << trace;
        return;
    }
    left.erase("Moon");
    left.erase("pic.svg");
    ASSERT_EQ(left.size(), 1u) << trace;
    EXPECT_EQ(left.begin()->rfind(".moonplot.", 0), 0u) << *left.begin();
    // A live writer's temporary (this process's, locked) stays; the dead
    // run's goes.
    const std::string live = ".moonplot." + std::to_string(::getpid()) + ".abcdef";
    write_file(p.dir.path / live, "partial");
    const int fd = ::open((p.dir.path / live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const run_result next = run(MOONPLOT_BIN, with_date({"-o", "pic.svg"}), p.dir.path, "");
    ::close(fd);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(names_in(p.dir.path), (std::set<std::string>{"Moon", live, "pic.svg"}));
    EXPECT_EQ(slurp(p.dir.path / "pic.svg"), p.svg);
}

const signal_case signal_cases[] = {
    {"unnamed_SIGINT", way::unnamed, SIGINT, "linkat"},   {"unnamed_SIGTERM", way::unnamed, SIGTERM, "linkat"},
    {"unnamed_SIGHUP", way::unnamed, SIGHUP, "linkat"},   {"unnamed_SIGKILL", way::unnamed, SIGKILL, "rename"},
    {"named_SIGINT", way::named, SIGINT, "fsync"},        {"named_SIGTERM", way::named, SIGTERM, "fsync"},
    {"named_SIGHUP", way::named, SIGHUP, "fsync"},        {"named_SIGKILL", way::named, SIGKILL, "fsync"},
};

INSTANTIATE_TEST_SUITE_P(moonplot_output, signalled, testing::ValuesIn(signal_cases), test_support::row_name());

}  // namespace
