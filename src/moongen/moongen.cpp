// moongen: writes the year files that moonrise reads, from ERFA's lunar
// ephemeris, for one observer.
#include "atomic_file.hpp"
#include "exit_status.hpp"
#include "first_line.hpp"
#include "moon_dir.hpp"
#include "moongen_args.hpp"
#include "output_path.hpp"
#include "program.hpp"
#include "version.hpp"
#include "year_path.hpp"
#include "year_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <vector>

namespace {

const char* const program = "moongen";

using descriptor::failure;

// Makes DIR/Moon, in a DIR that must exist. Returns no failure, or
// moon_dir's (dir's when dir is not there).
failure make_moon_dir(const std::string& dir, const std::string& moon_dir)
{
    if (::mkdir(moon_dir.c_str(), 0777) == 0)
        return {};
    if (errno == ENOENT)
        return descriptor::failed(dir, ENOENT);
    if (errno != EEXIST)
        return descriptor::failed(moon_dir, errno);
    struct stat st;
    if (::stat(moon_dir.c_str(), &st) != 0)
        return descriptor::failed(moon_dir, errno);
    return S_ISDIR(st.st_mode) ? failure{} : descriptor::failed(moon_dir, ENOTDIR);
}

// What the year file's name path is (symlinks followed), in target, and
// whether it may be replaced by the file of `year` for req: no failure
// when it may (there is none, it was made for the same observer, step and
// offset and holds that year or no record, or force); else path's, with
// what is there ("not a regular file" for a FIFO or a device, never opened
// to wait) or what keeps it ("...; --force replaces it"), or the system's
// reason for not finding or reading it.
failure check_existing(const std::string& path, const moongen::year_request& req, int year, bool force,
                       file_output::output_target& target)
{
    if (failure f = file_output::resolve_output(path, target))
        return f;
    if (target.kind == file_output::output_kind::stream)
        return descriptor::failed(path, descriptor::not_a_regular_file);
    if (force || target.kind == file_output::output_kind::new_file)
        return {};
    std::string first;
    const int e = year_file::read_first_line(target.path, first);
    if (e == ENOENT)
        return {};
    if (e)
        return descriptor::failed(path, e);
    std::string why = moongen::header_difference(first, req);
    if (why.empty()) {
        // Alike, but perhaps another year's (a copy, or a link to it): its
        // data is not this year's to replace.
        std::optional<std::int32_t> ymd;
        if (failure f = moongen::first_record_date(target.path, ymd))
            return {path, f.reason};
        why = moongen::year_difference(ymd, year);
    }
    // Through a link, what --force would replace is the file it names.
    const std::string replaced = target.path == path ? "it" : target.path;
    return why.empty() ? failure{} : failure{path, why + "; --force replaces " + replaced};
}

// Runs writing in the same Moon directory take turns, from the check of
// the files there to the last rename, so that none replaces a file that
// another wrote after this one checked it: waits for the directory's lock
// (saying so on a terminal), then removes what dead runs left. Returns no
// failure, or moon_dir's.
failure take_turn(const std::string& moon_dir, bool tty, file_output::held_lock& lock)
{
    bool waited = false;
    failure f = file_output::lock_directory(moon_dir, lock, [&] {
        if ((waited = tty))
            std::cerr << "moongen: waiting for another moongen writing in " << moon_dir << std::flush;
    });
    if (waited)
        std::cerr << "\r\033[K";  // clear the waiting line
    if (!f)
        file_output::remove_stale_temporaries(moon_dir, program);
    return f;
}

// Writes the year file of `year` for opts.req to target, named path, with
// its progress on standard error when tty, and says that it wrote it.
// Returns no failure, or what failed: path, or the directory where its
// temporary could not be made.
failure write_one_year(const moongen::gen_options& opts, int year, const file_output::output_target& target,
                       unsigned threads, bool tty)
{
    const std::string path = year_file::year_path(opts.dir, year);
    file_output::pending_file file;
    if (failure f = file_output::open_pending(file_output::directory_of(target.path), program, file))
        return f;
    if (failure f = file_output::adopt_mode(file.fd, target))
        return {path, f.reason};
    int shown = -1;
    auto progress = [&](long done, long total) {
        const int percent = int(done * 100 / total);
        if (tty && percent != shown)
            std::cerr << "\rmoongen: writing " << path << ": " << (shown = percent) << '%' << std::flush;
    };
    const moongen::pipeline_result r = moongen::write_year(file.fd, opts.req, year, threads, progress);
    if (tty)
        std::cerr << "\r\033[K";  // clear the progress line
    if (r.error)
        return descriptor::failed(path, r.error);
    if (failure f = file_output::commit_pending(file, target.path))
        return {path, f.reason};
    const int samples = 86400 / opts.req.step_s;
    cli::say(program, "wrote " + path + ": " + std::to_string(moongen::blocks_in_year(year)) + " days of " +
                          std::to_string(samples) + (samples == 1 ? " sample for " : " samples for ") +
                          moongen::request_summary(opts.req) +
                          (opts.req.zone.empty() ? "" : " (" + opts.req.zone + " standard time)"));
    return {};
}

// Writes every year that opts asks for, with the settings it leaves out
// taken from the Moon directory's files, saying on standard error what it
// took and what it wrote. Returns no failure, or what stopped it.
failure write_years(moongen::gen_options& opts)
{
    // A killed run leaves no hidden temporary behind (SIGKILL aside: the
    // next run in the directory removes those).
    file_output::remove_temporaries_on_signals();
    const unsigned threads = opts.threads ? opts.threads : moongen::default_threads();
    const bool tty = ::isatty(STDERR_FILENO);

    const std::string moon_dir = year_file::moon_dir_path(opts.dir);
    if (failure f = make_moon_dir(opts.dir, moon_dir))
        return f;
    file_output::held_lock lock;
    if (failure f = take_turn(moon_dir, tty, lock))
        return f;
    // Under the lock, so that no other run writes a year between this
    // look at the directory's files and the last rename.
    const failure unsettled = moongen::settle_with_moon_dir(opts);
    for (const std::string& note : opts.notes)
        cli::say(program, note);
    if (unsettled)
        return unsettled;
    // Every year is checked before any is written.
    std::vector<file_output::output_target> targets(opts.years.size());
    for (std::size_t i = 0; i < opts.years.size(); ++i)
        if (failure f = check_existing(year_file::year_path(opts.dir, opts.years[i]), opts.req, opts.years[i],
                                       opts.force, targets[i]))
            return f;
    for (std::size_t i = 0; i < opts.years.size(); ++i)
        if (failure f = write_one_year(opts, opts.years[i], targets[i], threads, tty))
            return f;
    return {};
}

// Parses the command line and writes the years it names, or prints the
// usage or the version. Returns the exit status: 0; 1 when a year could
// not be written or kept (the line names the file); 2 for bad arguments.
int gen_main(int argc, char** argv)
{
    moongen::gen_options opts;
    if (const std::string bad = moongen::parse_args(argc, argv, opts); !bad.empty())
        return cli::fail(program, bad, cli::exit_usage);
    if (opts.help || opts.version)
        return cli::put_out(program, opts.help ? moongen::usage() : std::string("moongen ") + moonrise::version + "\n");
    if (const std::string bad = moongen::half_place(opts); !bad.empty())
        return cli::fail(program, bad, cli::exit_usage);
    const failure failed = write_years(opts);
    return failed ? cli::fail(program, failed, cli::exit_failed) : cli::exit_ok;
}

}  // namespace

int main(int argc, char** argv)
{
    return cli::run_main(program, argc, argv, gen_main);
}
