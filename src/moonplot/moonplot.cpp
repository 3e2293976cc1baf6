// moonplot: one date's (or night's) lunar elevation as an SVG picture,
// from the year file's samples, with the almanac's events.
#include "atomic_file.hpp"
#include "calendar.hpp"
#include "civil_days.hpp"
#include "cli_text.hpp"
#include "exit_status.hpp"
#include "full_write.hpp"
#include "output_path.hpp"
#include "plot_args.hpp"
#include "plot_read.hpp"
#include "png_picture.hpp"
#include "svg_plot.hpp"
#include "version.hpp"
#include "year_file_hint.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iostream>

namespace {

int fail(const std::string& what, int status)
{
    std::cerr << "moonplot: " << what << '\n';
    return status;
}

// "" or, for a date that the clocks of --tz skip, the line that says so.
// Without --tz the file's fixed offset skips none.
std::string skipped_date(const moonplot::plot_options& opts)
{
    const civil_time::civil_date d{opts.year, opts.month, opts.day};
    if (!opts.tz || almanac::date_exists(*opts.tz, d))
        return {};
    return year_file::long_date_text(d) + " is not a date in " + cli::shown(opts.tz_name.c_str()) +
           ": its clocks skipped it";
}

// What names a terminal among the picture's outputs: "standard output"
// when output is empty and standard output is one, output when it names
// one (a terminal device, directly or by a link), else "". A picture
// there would be screens of markup or bytes that upset the terminal.
std::string terminal_output(const std::string& output)
{
    if (output.empty())
        return ::isatty(STDOUT_FILENO) ? "standard output" : "";
    struct stat st;
    if (::stat(output.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return "";
    // A character device is opened without waiting and without becoming
    // the controlling terminal, only to ask.
    const int fd = ::open(output.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool terminal = fd >= 0 && ::isatty(fd);
    if (fd >= 0)
        ::close(fd);
    return terminal ? output : "";
}

// Writes text to standard output whole: 0, or 1 after saying why not.
int put_out(const std::string& text)
{
    const std::string why = file_output::write_standard_output(text);
    return why.empty() ? cli::exit_ok : fail(why, cli::exit_failed);
}

}  // namespace

int main(int argc, char** argv)
{
    moonplot::plot_options opts;
    const std::string bad = moonplot::parse_args(argc, argv, opts);
    if (!bad.empty())
        return fail(bad, cli::exit_usage);
    // Past a file-size limit, let write() fail with EFBIG rather than the
    // signal killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    if (opts.help || opts.version)
        return put_out(opts.help ? moonplot::usage() : std::string("moonplot ") + moonrise::version + "\n");
    if (const std::string skipped = skipped_date(opts); !skipped.empty())
        return fail(skipped, cli::exit_usage);
    if (const std::string terminal = terminal_output(opts.output); !terminal.empty())
        return fail(terminal + " is a terminal; write the picture to a file with -o FILE.svg or -o FILE.png",
                    cli::exit_usage);
    moonplot::plot_input in{};
    const almanac::read_failure failed = moonplot::read_plot(opts, in);
    if (!failed.reason.empty())
        return fail(failed.path + ": " + cli::with_missing_file_hint(failed.reason, opts.year, opts.dir),
                    cli::exit_failed);
    // The picture shows what cannot be decided; standard error says why.
    if (!in.undecided.empty())
        std::cerr << "moonplot: note: " << in.undecided << '\n';
    if (!in.coarse.empty())
        std::cerr << "moonplot: note: " << in.coarse << '\n';
    const std::string svg = moonplot::plot_svg(in);
    if (opts.output.empty())
        return put_out(svg);
    std::string picture;
    if (opts.format == moonplot::picture_format::png) {
        const std::string bad_png = moonplot::render_png(svg, picture);
        if (!bad_png.empty())
            return fail(opts.output + ": " + bad_png, 1);
    }
    // A killed run leaves no hidden temporary behind (SIGKILL aside).
    file_output::remove_temporaries_on_signals();
    const int e = file_output::write_output(opts.output, "moonplot", picture.empty() ? svg : picture);
    return e ? fail(opts.output + ": " + file_output::reason(e), 1) : 0;
}
