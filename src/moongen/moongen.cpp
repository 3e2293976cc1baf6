// moongen: writes the year files that moonrise reads, from ERFA's lunar
// ephemeris, for one observer.
#include "atomic_file.hpp"
#include "moongen_args.hpp"
#include "version.hpp"
#include "year_writer.hpp"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {

int fail(const std::string& what, int error)
{
    std::cerr << "moongen: " << what << ": " << std::strerror(error) << '\n';
    return 1;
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
    if (opts.help) {
        std::cout << moongen::usage();
        return 0;
    }
    if (opts.version) {
        std::cout << "moongen " << moonrise::version << '\n';
        return 0;
    }
    // Past a file-size limit, let write() fail with EFBIG rather than the
    // signal killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const unsigned threads = opts.threads ? opts.threads : std::max(1u, std::thread::hardware_concurrency());
    const bool tty = ::isatty(STDERR_FILENO);

    const std::string moon_dir = opts.dir + "/Moon";
    std::error_code ec;
    std::filesystem::create_directories(moon_dir, ec);
    if (ec)
        return fail(moon_dir, ec.value());
    for (const int year : opts.years) {
        char name[32];
        std::snprintf(name, sizeof name, "/moon%04d.dat", year);
        const std::string path = moon_dir + name;
        moongen::pending_file file;
        if (int e = moongen::open_pending(moon_dir, file))
            return fail(moon_dir, e);
        int shown = -1;
        auto progress = [&](long done, long total) {
            const int percent = int(done * 100 / total);
            if (tty && percent != shown)
                std::cerr << "\rmoongen: writing " << path << ": " << (shown = percent) << '%' << std::flush;
        };
        int e = moongen::write_year(file.fd, opts.req, year, threads, progress);
        if (tty)
            std::cerr << "\r\033[K";  // clear the progress line
        if (e || (e = moongen::commit_pending(file, path)))
            return fail(path, e);
        std::cerr << "moongen: wrote " << path << ": " << moongen::blocks_in_year(year) << " days of "
                  << 86400 / opts.req.step_s << " samples\n";
    }
    return 0;
}
