// moongen: writes the year files that moonrise reads, from ERFA's lunar
// ephemeris, for one observer.
#include "atomic_file.hpp"
#include "full_write.hpp"
#include "moongen_args.hpp"
#include "version.hpp"
#include "year_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>

namespace {

// The message for a failure of the system call on `what` (a path, or
// "standard output") with errno `error`.
std::string failure(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

// Makes DIR/Moon, in a DIR that must exist. Returns 0 or the errno, and in
// `where` the path it concerns.
int make_moon_dir(const std::string& dir, const std::string& moon_dir, std::string& where)
{
    where = moon_dir;
    if (::mkdir(moon_dir.c_str(), 0777) == 0)
        return 0;
    if (errno == ENOENT) {
        where = dir;
        return ENOENT;
    }
    if (errno != EEXIST)
        return errno;
    struct stat st;
    if (::stat(moon_dir.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::string year_path(const std::string& moon_dir, int year)
{
    char name[32];
    std::snprintf(name, sizeof name, "/moon%04d.dat", year);
    return moon_dir + name;
}

// Why the file at path may not be replaced by one for req: "" when it may
// (there is none, or it was made for the same observer, step and offset).
// Returns 0 or the errno of reading it.
int refusal(const std::string& path, const moongen::year_request& req, std::string& why)
{
    std::string first;
    why.clear();
    const int e = file_output::read_first_line(path, first);
    if (e == ENOENT)
        return 0;
    if (e)
        return e;
    why = moongen::header_difference(first, req);
    return 0;
}

// Writes every year that opts asks for, saying on standard error what it
// wrote. Returns 0, or 1 with the reason in `error` (one line, without the
// program's name) when it stopped.
int run(const moongen::gen_options& opts, std::string& error)
{
    // Past a file-size limit, let write() fail with EFBIG rather than the
    // signal killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const unsigned threads = opts.threads ? opts.threads : moongen::default_threads();
    const bool tty = ::isatty(STDERR_FILENO);

    const std::string moon_dir = opts.dir + "/Moon";
    std::string where;
    if (int e = make_moon_dir(opts.dir, moon_dir, where))
        return error = failure(where, e), 1;
    // Every year is checked before any is written.
    for (const int year : opts.years) {
        const std::string path = year_path(moon_dir, year);
        std::string why;
        if (int e = opts.force ? 0 : refusal(path, opts.req, why))
            return error = failure(path, e), 1;
        if (!why.empty())
            return error = path + ": " + why + "; --force replaces it", 1;
    }
    for (const int year : opts.years) {
        const std::string path = year_path(moon_dir, year);
        file_output::pending_file file;
        if (int e = file_output::open_pending(moon_dir, file))
            return error = failure(moon_dir, e), 1;
        int shown = -1;
        auto progress = [&](long done, long total) {
            const int percent = int(done * 100 / total);
            if (tty && percent != shown)
                std::cerr << "\rmoongen: writing " << path << ": " << (shown = percent) << '%' << std::flush;
        };
        const moongen::pipeline_result r = moongen::write_year(file.fd, opts.req, year, threads, progress);
        if (tty)
            std::cerr << "\r\033[K";  // clear the progress line
        int e = r.error;
        if (e || (e = file_output::commit_pending(file, path)))
            return error = failure(path, e), 1;
        std::cerr << "moongen: wrote " << path << ": " << moongen::blocks_in_year(year) << " days of "
                  << 86400 / opts.req.step_s << " samples for " << moongen::request_summary(opts.req) << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    moongen::gen_options opts;
    const std::string bad = moongen::parse_args(argc, argv, opts);
    if (!bad.empty()) {
        std::cerr << "moongen: " << bad << '\n';
        return 2;
    }
    std::string error;
    int status = 0;
    if (opts.help || opts.version) {
        const std::string text = opts.help ? moongen::usage() : "moongen " + std::string(moonrise::version) + "\n";
        if (int e = file_output::write_all(STDOUT_FILENO, text))
            error = failure("standard output", e), status = 1;
    } else {
        try {
            status = run(opts, error);
        } catch (const std::bad_alloc&) {
            error = failure(opts.dir + "/Moon", ENOMEM), status = 1;
        }
    }
    if (status)
        std::cerr << "moongen: " << error << '\n';
    return status;
}
