// moonplot at a terminal: a picture is refused there, before anything is
// read, and still goes to a file or a pipe. The terminal is a
// pseudo-terminal that the test makes, so no real one is written.
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// A pseudo-terminal of this test's own: the master end, and the path of
// the slave end.
struct pseudo_terminal {
    int master = -1;
    std::string slave_path;
    pseudo_terminal()
    {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            slave_path = name;
            ::close(slave);  // opened again by the child, whose standard output it becomes
        }
    }
    ~pseudo_terminal()
    {
        if (master >= 0)
            ::close(master);
    }
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;
};

// Runs moonplot with args in dir, its standard output the terminal's slave
// end, its standard error a file; `out` of the result is what reached the
// terminal. The master end is drained while the child runs, so that a
// picture written there cannot block it.
run_result plot_on_terminal(const pseudo_terminal& pty, const std::vector<std::string>& args, const fs::path& dir)
{
    temp_dir io;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(pty.slave_path.c_str(), O_WRONLY | O_NOCTTY);
        const int err = open((io.path / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close_range(3, ~0u, 0);
        std::vector<char*> argv{const_cast<char*>(MOONPLOT_BIN)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(MOONPLOT_BIN, argv.data());
        _exit(127);
    }
    std::string terminal;
    int status = 0;
    for (bool exited = false;;) {
        pollfd p{pty.master, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = ::read(pty.master, buf, sizeof buf);
            if (n > 0) {
                terminal.append(buf, std::size_t(n));
                continue;
            }
        }
        if (exited)
            break;  // drained after the exit
        exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    return {terminal, slurp(io.path / "err"), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), 0};
}

const std::string refusal_tail = " is a terminal; write the picture to a file with -o FILE.svg or -o FILE.png\n";

TEST(moonplot_terminal, a_picture_is_refused_on_a_terminal_before_anything_is_read)
{
    pseudo_terminal pty;
    ASSERT_GE(pty.master, 0) << "no pseudo-terminal: " << std::strerror(errno);
    // No year file here: the refusal comes first, whatever the date.
    temp_dir dir;
    fs::create_symlink(pty.slave_path, dir.path / "screen");
    const struct {
        std::vector<std::string> args;
        std::string named;
    } rows[] = {
        {{"2026", "12", "22"}, "standard output"},
        {{"--night", "--tz", "Europe/Paris", "2027", "1", "22"}, "standard output"},
        {{"-o", "screen", "2026", "12", "22"}, "screen"},
        {{"-o", pty.slave_path, "2026", "12", "22"}, pty.slave_path},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(bracketed(row.args));
        const run_result r = plot_on_terminal(pty, row.args, dir.path);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "moonplot: " + row.named + refusal_tail);
        EXPECT_EQ(r.status, 2);
    }
}

TEST(moonplot_terminal, a_file_or_a_pipe_still_gets_the_picture)
{
    pseudo_terminal pty;
    ASSERT_GE(pty.master, 0) << "no pseudo-terminal: " << std::strerror(errno);
    temp_dir dir;
    ASSERT_EQ(run(MOONGEN_BIN, {"--step", "3600", "2026"}, dir.path, "").status, 0);
    // A file named by -o, with standard output on the terminal.
    run_result r = plot_on_terminal(pty, {"-o", "moon.svg", "2026", "12", "22"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string picture = slurp(dir.path / "moon.svg");
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    // Standard output that is not a terminal (a file, as a pipe would be)
    // gets the same picture.
    r = run(MOONPLOT_BIN, {"2026", "12", "22"}, dir.path, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, picture);
    // The usage is text, and goes to the terminal.
    r = plot_on_terminal(pty, {"--help"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("usage: moonplot"), std::string::npos) << r.out;
}

}  // namespace
