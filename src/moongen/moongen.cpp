// moongen: writes the year files that moonrise reads, from ERFA's lunar
// ephemeris, for one observer.
#include "atomic_file.hpp"
#include "exit_status.hpp"
#include "first_line.hpp"
#include "full_write.hpp"
#include "moon_dir.hpp"
#include "moongen_args.hpp"
#include "output_path.hpp"
#include "version.hpp"
#include "year_path.hpp"
#include "year_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <vector>

namespace {

// The message for a failure of the system call on `what` (a path) with
// errno `error`.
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

// What the year file's name is (symlinks followed), and why it may not be
// replaced by the file of `year` for req: "" in `why` when it may (there
// is none, it was made for the same observer, step and offset and holds
// that year or no record, or force). Returns 0, not_a_regular_file (a
// FIFO, a device: never opened to wait), or the errno of finding or
// reading it.
int check_existing(const std::string& path, const moongen::year_request& req, int year, bool force,
                   file_output::output_target& target, std::string& why)
{
    why.clear();
    if (int e = file_output::resolve_output(path, target))
        return e;
    if (target.kind == file_output::output_kind::stream)
        return file_output::not_a_regular_file;
    if (force || target.kind == file_output::output_kind::new_file)
        return 0;
    std::string first;
    const int e = year_file::read_first_line(target.path, first);
    if (e == ENOENT)
        return 0;
    if (e)
        return e;
    why = moongen::header_difference(first, req);
    if (!why.empty())
        return 0;
    // Alike, but perhaps another year's (a copy, or a link to it): its
    // data is not this year's to replace.
    std::optional<std::int32_t> ymd;
    if (int e = moongen::first_record_date(target.path, ymd))
        return e;
    why = moongen::year_difference(ymd, year);
    return 0;
}

// Runs writing in the same Moon directory take turns, from the check of
// the files there to the last rename, so that none replaces a file that
// another wrote after this one checked it: waits for the directory's lock
// (saying so on a terminal), then removes what dead runs left. Returns 0
// or the errno.
int take_turn(const std::string& moon_dir, bool tty, file_output::held_lock& lock)
{
    bool waited = false;
    const int e = file_output::lock_directory(moon_dir, lock, [&] {
        if ((waited = tty))
            std::cerr << "moongen: waiting for another moongen writing in " << moon_dir << std::flush;
    });
    if (waited)
        std::cerr << "\r\033[K";  // clear the waiting line
    if (!e)
        file_output::remove_stale_temporaries(moon_dir, "moongen");
    return e;
}

// Writes every year that opts asks for, with the settings it leaves out
// taken from the Moon directory's files, saying on standard error what it
// took and what it wrote. Returns 0, or 1 (2 for half a place given) with
// the reason in `error` (one line, without the program's name) when it
// stopped.
int run(moongen::gen_options& opts, std::string& error)
{
    // Past a file-size limit, let write() fail with EFBIG rather than the
    // signal killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // A killed run leaves no hidden temporary behind (SIGKILL aside: the
    // next run in the directory removes those).
    file_output::remove_temporaries_on_signals();
    const unsigned threads = opts.threads ? opts.threads : moongen::default_threads();
    const bool tty = ::isatty(STDERR_FILENO);

    if (error = moongen::half_place(opts); !error.empty())
        return cli::exit_usage;
    const std::string moon_dir = year_file::moon_dir_path(opts.dir);
    std::string where;
    if (int e = make_moon_dir(opts.dir, moon_dir, where))
        return error = failure(where, e), 1;
    file_output::held_lock lock;
    if (int e = take_turn(moon_dir, tty, lock))
        return error = failure(moon_dir, e), 1;
    // Under the lock, so that no other run writes a year between this
    // look at the directory's files and the last rename.
    const int settled = moongen::settle_with_moon_dir(opts, error);
    for (const std::string& note : opts.notes)
        std::cerr << "moongen: " << note << '\n';
    if (settled)
        return settled;
    // Every year is checked before any is written.
    std::vector<file_output::output_target> targets;
    for (const int year : opts.years) {
        const std::string path = year_file::year_path(opts.dir, year);
        std::string why;
        targets.emplace_back();
        if (int e = check_existing(path, opts.req, year, opts.force, targets.back(), why))
            return error = path + ": " + file_output::reason(e), 1;
        if (!why.empty())
            return error = path + ": " + why + "; --force replaces it", 1;
    }
    for (std::size_t i = 0; i < opts.years.size(); ++i) {
        const int year = opts.years[i];
        const std::string path = year_file::year_path(opts.dir, year);
        const file_output::output_target& target = targets[i];
        const std::string target_dir = file_output::directory_of(target.path);
        file_output::pending_file file;
        if (int e = file_output::open_pending(target_dir, "moongen", file))
            return error = failure(target_dir, e), 1;
        if (int e = file_output::adopt_mode(file.fd, target))
            return error = failure(path, e), 1;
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
        if (e || (e = file_output::commit_pending(file, target.path)))
            return error = failure(path, e), 1;
        const int samples = 86400 / opts.req.step_s;
        std::cerr << "moongen: wrote " << path << ": " << moongen::blocks_in_year(year) << " days of " << samples
                  << (samples == 1 ? " sample for " : " samples for ") << moongen::request_summary(opts.req)
                  << (opts.req.zone.empty() ? "" : " (" + opts.req.zone + " standard time)") << '\n';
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
        return cli::exit_usage;
    }
    std::string error;
    int status = cli::exit_ok;
    if (opts.help || opts.version) {
        const std::string text = opts.help ? moongen::usage() : "moongen " + std::string(moonrise::version) + "\n";
        error = file_output::write_standard_output(text);
        status = error.empty() ? cli::exit_ok : cli::exit_failed;
    } else {
        try {
            status = run(opts, error);
        } catch (const std::bad_alloc&) {
            error = failure(year_file::moon_dir_path(opts.dir), ENOMEM), status = cli::exit_failed;
        }
    }
    if (status)
        std::cerr << "moongen: " << error << '\n';
    return status;
}
