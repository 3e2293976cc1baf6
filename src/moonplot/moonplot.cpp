// moonplot: one date's (or night's) lunar elevation as an SVG picture,
// from the year file's samples, with the almanac's events.
#include "atomic_file.hpp"
#include "calendar.hpp"
#include "civil_days.hpp"
#include "cli_text.hpp"
#include "exit_status.hpp"
#include "full_write.hpp"
#include "moon_days.hpp"
#include "output_path.hpp"
#include "plot_args.hpp"
#include "plot_points.hpp"
#include "png_picture.hpp"
#include "svg_plot.hpp"
#include "today.hpp"
#include "version.hpp"
#include "year_file_hint.hpp"
#include "year_header.hpp"
#include "year_points.hpp"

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

// The span the picture shows, as the almanac files a date: the civil date
// in the zone, or with --night from its local noon to that of the next
// date the zone's clocks show; its noon is the date's, for the illuminated
// fraction. The date is one the clocks show (skipped_date).
almanac::civil_day plot_day(const moonplot::plot_options& opts, const civil_time::zone& z)
{
    const civil_time::civil_date d{opts.year, opts.month, opts.day};
    almanac::civil_day day = almanac::civil_days(z, d, d).front();
    if (opts.night) {
        const civil_time::civil_date next = almanac::next_date(z, d);
        day.span = {std::int64_t(day.noon), std::int64_t(almanac::civil_days(z, next, next).front().noon)};
    }
    return day;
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

std::string date_words(const moonplot::plot_options& opts)
{
    const civil_time::civil_date d{opts.year, opts.month, opts.day};
    if (!opts.night)
        return year_file::long_date_text(d);
    // The night runs to the next date the clocks show: "night of 29 to 31
    // December 2011" across Samoa's skipped date.
    const civil_time::civil_date next =
        opts.tz ? almanac::next_date(*opts.tz, d) : civil_time::civil_from_days(civil_time::days_from_civil(d) + 1);
    if (next.year != d.year)  // "night of 31 December 2026 to 1 January 2027"
        return "night of " + year_file::long_date_text(d) + " to " + year_file::long_date_text(next);
    if (next.month != d.month) {  // "night of 30 September to 1 October 2026"
        const std::string first = year_file::long_date_text(d);
        return "night of " + first.substr(0, first.rfind(' ')) + " to " + year_file::long_date_text(next);
    }
    // "night of 5 to 6 April 2026"
    return "night of " + std::to_string(d.day) + " to " + year_file::long_date_text(next);
}

// The picture's words, samples and events for the date, from its year
// file. Returns an empty string or the reason the file could not give them.
std::string read_plot(const moonplot::plot_options& opts, std::string& path, moonplot::plot_input& in)
{
    almanac::year_source y;
    almanac::finder finder;
    moonplot::plot_points points;
    sky::moon_days_state moon;
    std::vector<almanac::civil_day> shown;  // the one span the picture shows
    almanac::noon_cursor noon;
    std::optional<almanac::point> before;
    bool zoned = false, past_end = false;
    const std::int64_t ordinal = year_file::countDays(opts.year, opts.month, opts.day);
    std::string why = almanac::read_points(opts.dir, opts.year, ordinal, ordinal + (opts.night ? 1 : 0), y,
                                           [&](const almanac::point_run& run) {
        if (!zoned) {
            in.zone = opts.tz ? *opts.tz : civil_time::fixed_zone(y.offset_s);
            shown = {plot_day(opts, in.zone)};
            const civil_time::utc_span span = shown.front().span;
            in.start = double(span.start);
            in.end = double(span.end);
            points.start = in.start;
            points.end = in.end;
            moon = sky::start_moon_days({{span.start, span.end, shown.front().noon}});
            zoned = true;
        }
        almanac::feed(finder, run);
        sky::feed_points(moon, run);
        almanac::add_noon(shown, noon, run);
        // The samples of the span and the one on either side of it, so that
        // the curve runs to both edges.
        for (const almanac::point* p = run.p; p < run.p + run.n && !past_end; ++p) {
            if (p->t < in.start) {
                before = *p;
            } else {
                if (before)
                    moonplot::add_point(points, *before);
                before.reset();
                moonplot::add_point(points, *p);
                past_end = p->t >= in.end;
            }
        }
    });
    path = y.path;
    if (!why.empty())
        return why;
    if (opts.tz && !y.offset_known)
        return "the header gives no UTC offset, nor do the records' times, so --tz cannot place them";
    if (!zoned)
        return "no sample for the date";
    const almanac::found f = almanac::finish(finder);
    almanac::file_events(f, shown);
    in.events = shown.front().events;
    in.sky = shown.front().sky;
    in.fraction = shown.front().fraction;
    in.undecided = almanac::undecided_text(y, f, in.zone, in.start, in.end);
    in.coarse = almanac::coarse_step_text(y);
    in.samples = moonplot::points_to_draw(points);
    const year_file::year_header& h = y.parsed;
    in.place = h.where ? "Moon at " + date_view::place_text(*h.where) : date_view::header_text(y.header);
    in.date = date_words(opts);
    in.time_scale = opts.tz ? opts.tz_name : h.utc_offset_min ? year_file::offset_text(*h.utc_offset_min) : "";
    // The Moon's phase of the span (its principal phase, or its shape at
    // the date's noon), and the Sun's light at the header's place.
    const std::vector<sky::moon_day> phases = sky::finish(moon);
    in.phase = phases.empty() ? "" : sky::phase_name(phases.front().phase);
    if (h.where)
        in.light = moonplot::light_of({h.where->lat_deg, h.where->lon_deg, h.where->height_m}, in.start, in.end);
    else
        in.light_note = "no day or twilight shown: the header names no place for the Sun";
    return {};
}

// Writes text to standard output whole: 0, or 1 after saying why not.
int put_out(const std::string& text)
{
    const std::string why = file_output::write_standard_output(text);
    return why.empty() ? cli::exit_ok : fail(why, cli::exit_failed);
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
    const almanac::today_reading today = almanac::today_in(opts.dir, now.unix_s, opts.tz);
    civil_time::civil_date d = today.date;
    if (opts.night && today.second_of_day < 43200)
        d = civil_time::civil_from_days(civil_time::days_from_civil(d) - 1);
    opts.year = d.year;
    opts.month = d.month;
    opts.day = d.day;
    return "";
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
    if (const std::string terminal = terminal_output(opts.output); !terminal.empty())
        return fail(terminal + " is a terminal; write the picture to a file with -o FILE.svg or -o FILE.png",
                    cli::exit_usage);
    if (opts.today) {
        const std::string clock = take_today(opts);
        if (!clock.empty())
            return fail(clock, cli::exit_usage);
    }
    if (const std::string skipped = skipped_date(opts); !skipped.empty())
        return fail(skipped, cli::exit_usage);
    std::string path;
    moonplot::plot_input in{};
    const std::string why = read_plot(opts, path, in);
    if (!why.empty())
        return fail(path + ": " + cli::with_missing_file_hint(why, opts.year, opts.dir), cli::exit_failed);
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
