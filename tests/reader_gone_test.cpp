// Every program whose reader of standard output has gone (`| head -n 1`
// that has exited) ends by SIGPIPE, status 141 in a shell, without a
// message, as the exit-status tables say: the convention of Unix filters.
#include "row_name.hpp"
#include "run_tool.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_support;

namespace {

struct gone_case {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* input;
};

void PrintTo(const gone_case& c, std::ostream* os) { *os << c.name; }

// Runs program in dir with standard output on a pipe whose read end is
// closed, SIGPIPE at its default action as a shell leaves it. Returns the
// wait status; err gets what it wrote on standard error.
int run_into_closed_pipe(const gone_case& c, const temp_dir& dir, std::string& err)
{
    write_file(dir.path / "in", c.input);
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    close(fds[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        const int in = open((dir.path / "in").c_str(), O_RDONLY);
        const int e = open((dir.path / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (chdir(dir.path.c_str()) != 0 || in < 0 || e < 0)
            _exit(126);
        dup2(in, 0);
        dup2(fds[1], 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(c.program)};
        for (const std::string& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(c.program, argv.data());
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    err = slurp(dir.path / "err");
    return status;
}

class reader_gone : public testing::TestWithParam<gone_case> {};

TEST_P(reader_gone, ends_by_sigpipe_without_a_message)
{
    temp_dir dir;
    ASSERT_EQ(run(MOONGEN_BIN, {"--step", "3600", "2026"}, dir.path, "").status, 0);
    std::string err;
    const int status = run_into_closed_pipe(GetParam(), dir, err);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with status " << WEXITSTATUS(status) << ": " << err;
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(
    every_program, reader_gone,
    testing::Values(gone_case{"moonrise", MOONRISE_BIN, {}, "2026 12 22\n"},
                    gone_case{"moonrise_help", MOONRISE_BIN, {"--help"}, ""},
                    gone_case{"moontable", MOONTABLE_BIN, {"2026"}, ""},
                    gone_case{"moonplot", MOONPLOT_BIN, {"2026", "12", "22"}, ""},
                    gone_case{"moongen_help", MOONGEN_BIN, {"--help"}, ""},
                    gone_case{"moongen_version", MOONGEN_BIN, {"--version"}, ""}),
    test_support::row_name());

}  // namespace
