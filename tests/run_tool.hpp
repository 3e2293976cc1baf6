// Runs a built program in a directory, feeding it a standard input and
// capturing its standard output, standard error and exit status.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// Whether this build runs under AddressSanitizer, which reserves terabytes
// of address space and doubles the resident size: limits on either, and
// memory peaks, say nothing about a program under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

struct run_result {
    std::string out;
    std::string err;
    int status;  // exit status, or 128 + signal
    long max_rss_kib;  // the child's peak resident memory
};

// Arguments as a test case's name shows them: "[--dir][x][2026]".
inline std::string bracketed(const std::vector<std::string>& args)
{
    std::string text;
    for (const std::string& a : args)
        text += "[" + a + "]";
    return text;
}

inline std::string slurp(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A fresh directory under the system's temporary directory, removed with it.
struct temp_dir {
    std::filesystem::path path;
    temp_dir()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "moontest.XXXXXX").string();
        path = mkdtemp(templ.data());
    }
    ~temp_dir()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
};

// The names in dir.
inline std::set<std::string> names_in(const std::filesystem::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Bytes that process pid has written so far to a regular file it holds
// open in dir, named or not (O_TMPFILE), or 0.
inline long bytes_written_under(pid_t pid, const std::filesystem::path& dir)
{
    std::error_code ec;
    const std::string prefix = std::filesystem::canonical(dir, ec).string() + "/";
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code link_ec;
        const std::string target = std::filesystem::read_symlink(fd.path(), link_ec).string();
        struct stat st{};
        if (!link_ec && target.rfind(prefix, 0) == 0 && ::stat(fd.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_size > 0)
            return long(st.st_size);
    }
    return 0;
}

// A copy of program in dir, for a child that runs as another user and may
// not reach the build tree.
inline std::string copy_into(const std::string& program, const std::filesystem::path& dir)
{
    const std::filesystem::path copy = dir / std::filesystem::path(program).filename();
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

// Limits put on the child: a file-size limit in bytes (RLIMIT_FSIZE), a
// time after which it is killed with SIGKILL, and the others as named.
// When run as root, `as_nobody` drops the child to user and group 65534 so
// that file permissions apply to it.
struct run_limits {
    long file_size = -1;
    int kill_after_ms = -1;
    bool as_nobody = false;
    bool stdout_full = false;  // standard output is /dev/full: every write fails
    long address_space = -1;   // RLIMIT_AS, bytes
    long processes = -1;       // RLIMIT_NPROC: the user's processes and threads
    long open_files = -1;      // RLIMIT_NOFILE: descriptors below it
    int umask = -1;            // the umask the child starts with
};

// Polled every millisecond with the child's pid while it runs; once it
// returns true the child is killed with SIGKILL.
using kill_condition = std::function<bool(pid_t)>;

inline void set_limit(int resource, long value)
{
    if (value >= 0) {
        const rlimit lim{rlim_t(value), rlim_t(value)};
        setrlimit(resource, &lim);
    }
}

inline run_result run(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir, const std::string& input, run_limits limits = {},
                      const kill_condition& kill_when = {})
{
    temp_dir io;
    write_file(io.path / "in", input);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        set_limit(RLIMIT_FSIZE, limits.file_size);
        set_limit(RLIMIT_AS, limits.address_space);
        set_limit(RLIMIT_NPROC, limits.processes);
        if (limits.umask >= 0)
            ::umask(mode_t(limits.umask));
        const int in = open((io.path / "in").c_str(), O_RDONLY);
        const int out = limits.stdout_full ? open("/dev/full", O_WRONLY)
                                           : open((io.path / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((io.path / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close_range(3, ~0u, 0);  // the child has the three standard descriptors alone
        // Only now: the three above may have needed descriptors past it.
        set_limit(RLIMIT_NOFILE, limits.open_files);
        if (limits.as_nobody && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (limits.kill_after_ms >= 0) {
        usleep(useconds_t(limits.kill_after_ms) * 1000);
        kill(pid, SIGKILL);
    }
    // Until the child exits (seen without reaping it, so that the wait
    // below collects its status) or the condition holds.
    siginfo_t exited{};
    while (kill_when && waitid(P_PID, id_t(pid), &exited, WEXITED | WNOHANG | WNOWAIT) == 0 && exited.si_pid == 0) {
        if (kill_when(pid)) {
            kill(pid, SIGKILL);
            break;
        }
        usleep(1000);
    }
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {slurp(io.path / "out"), slurp(io.path / "err"),
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

}  // namespace test_support
