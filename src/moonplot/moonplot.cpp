// moonplot: one date's (or night's) lunar elevation as an SVG picture,
// from the year file's samples, with the almanac's events; or the chart
// of a month's or a year's nights.
#include "atomic_file.hpp"
#include "chart_read.hpp"
#include "calendar.hpp"
#include "civil_days.hpp"
#include "cli_text.hpp"
#include "exit_status.hpp"
#include "output_path.hpp"
#include "plot_args.hpp"
#include "plot_read.hpp"
#include "png_picture.hpp"
#include "program.hpp"
#include "svg_chart.hpp"
#include "svg_plot.hpp"
#include "today.hpp"
#include "version.hpp"
#include "year_file_hint.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* program = "moonplot";

// "" or, for a date that the clocks of --tz skip, the line that says so.
// Without --tz the file's fixed offset skips none.
std::string skipped_date(const moonplot::plot_options& opts)
{
    if (opts.kind != moonplot::picture_kind::day)
        return {};  // a chart has no column for a skipped date, which begins no night
    const civil_time::civil_date d{opts.year, opts.month, opts.day};
    if (!opts.tz || almanac::date_exists(*opts.tz, d))
        return {};
    return calendar::long_date_text(d) + " is not a date in " + cli::shown(opts.tz_name.c_str()) +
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

// Gives opts today's date where the picture's dates are shown, or with
// --night the date whose night holds now (the day before, until noon).
// Returns "" or what is wrong with the clock.
std::string take_today(moonplot::plot_options& opts)
{
    const almanac::clock_reading now = almanac::clock_now();
    if (!now.error.empty())
        return now.error;
    const almanac::today_reading today = almanac::today_in(opts.dir, now.unix_s, opts.tz, opts.file_offset);
    civil_time::civil_date d = today.date;
    if (opts.night && today.second_of_day < 43200)
        d = civil_time::civil_from_days(civil_time::days_from_civil(d) - 1);
    opts.year = d.year;
    opts.month = d.month;
    opts.day = d.day;
    return "";
}

// Says on standard error what the picture leaves undecided, and why, and
// why the header's zone is not the one shown.
void notes(const std::string& zone_note, const std::vector<std::string>& undecided, const std::string& coarse)
{
    if (!zone_note.empty())
        cli::note(program, zone_note);
    for (const std::string& note : undecided)
        cli::note(program, note);
    if (!coarse.empty())
        cli::note(program, coarse);
}

// The line that says why reading failed.
std::string failure_text(const moonplot::plot_options& opts, const almanac::read_failure& failed)
{
    return failed.path + ": " + cli::with_missing_file_hint(failed.reason, opts.year, opts.dir);
}

// The date's (or night's) picture as SVG into svg: "" or why it could not
// be read.
std::string read_day(const moonplot::plot_options& opts, std::string& svg)
{
    moonplot::plot_input in{};
    const almanac::read_failure failed = moonplot::read_plot(opts, in);
    if (!failed.reason.empty())
        return failure_text(opts, failed);
    notes(in.zone_note, in.undecided, in.coarse);
    svg = moonplot::plot_svg(in);
    return "";
}

// The month's or the year's chart, likewise.
std::string read_chart(const moonplot::plot_options& opts, std::string& svg)
{
    moonplot::chart_input in{};
    const almanac::read_failure failed = moonplot::read_chart(opts, in);
    if (!failed.reason.empty())
        return failure_text(opts, failed);
    notes(in.zone_note, in.undecided, in.coarse);
    svg = moonplot::chart_svg(in);
    return "";
}

int plot_main(int argc, char** argv)
{
    moonplot::plot_options opts;
    const std::string bad = moonplot::parse_args(argc, argv, opts);
    if (!bad.empty())
        return cli::fail(program, bad, cli::exit_usage);
    if (opts.help || opts.version)
        return cli::put_out(program, opts.help ? moonplot::usage() : std::string("moonplot ") + moonrise::version + "\n");
    if (const std::string terminal = terminal_output(opts.output); !terminal.empty())
        return cli::fail(program, terminal + " is a terminal; write the picture to a file with -o FILE.svg or -o FILE.png",
                         cli::exit_usage);
    if (opts.today) {
        const std::string clock = take_today(opts);
        if (!clock.empty())
            return cli::fail(program, clock, cli::exit_usage);
    }
    if (const std::string skipped = skipped_date(opts); !skipped.empty())
        return cli::fail(program, skipped, cli::exit_usage);
    std::string svg;
    const std::string failed = opts.kind == moonplot::picture_kind::day ? read_day(opts, svg) : read_chart(opts, svg);
    if (!failed.empty())
        return cli::fail(program, failed, cli::exit_failed);
    if (opts.output.empty())
        return cli::put_out(program, svg);
    std::string picture;
    if (opts.format == moonplot::picture_format::png) {
        const std::string bad_png = moonplot::render_png(svg, picture);
        if (!bad_png.empty())
            return cli::fail(program, opts.output + ": " + bad_png, cli::exit_failed);
    }
    // A killed run leaves no hidden temporary behind (SIGKILL aside).
    file_output::remove_temporaries_on_signals();
    const file_output::failure unwritten =
        file_output::write_output(opts.output, program, picture.empty() ? svg : picture);
    return unwritten ? cli::fail(program, unwritten, cli::exit_failed) : cli::exit_ok;
}

}  // namespace

int main(int argc, char** argv)
{
    return cli::run_main(program, argc, argv, plot_main);
}
