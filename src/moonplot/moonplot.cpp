// moonplot: one date's lunar elevation through the day as an SVG picture,
// from the same year files, and by the same lookup, record reader and
// event rule, as moonrise.
#include "atomic_file.hpp"
#include "calendar.hpp"
#include "date_view.hpp"
#include "exit_status.hpp"
#include "full_write.hpp"
#include "output_path.hpp"
#include "plot_args.hpp"
#include "plot_points.hpp"
#include "png_picture.hpp"
#include "svg_plot.hpp"
#include "version.hpp"
#include "year_file_hint.hpp"
#include "year_header.hpp"
#include "year_path.hpp"

#include <csignal>
#include <iostream>

namespace {

int fail(const std::string& what, int status)
{
    std::cerr << "moonplot: " << what << '\n';
    return status;
}

// The picture's words and samples for the date, from its year file.
// Returns an empty string or the reason the file could not give them.
std::string read_plot(const moonplot::plot_options& opts, date_view::dated_file& file, moonplot::plot_input& in)
{
    std::string why = date_view::open_dated(year_file::year_path(opts.dir, opts.year), file);
    date_view::date_summary day;
    moonplot::plot_points points;
    if (why.empty())
        why = date_view::read_block(file, year_file::countDays(opts.year, opts.month, opts.day),
                                    [&](const year_file::sample& s) {
                                        add(day, s);
                                        moonplot::add_point(points, s);
                                    });
    if (!why.empty())
        return why;
    const year_file::year_header h = year_file::parse_header(file.table.header);
    in.place = h.where ? "Moon at " + date_view::place_text(*h.where) : date_view::header_text(file.table.header);
    in.date = year_file::long_date_text({opts.year, opts.month, opts.day});
    in.time_scale = h.utc_offset_min ? year_file::offset_text(*h.utc_offset_min) : "";
    in.seconds = !date_view::whole_minutes(h.step_s ? *h.step_s : day.step);
    in.fraction = date_view::shown_fraction(day);
    in.events = day.events;
    in.samples = moonplot::points_to_draw(points, day.events);
    return {};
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
    date_view::dated_file file;
    moonplot::plot_input in{};
    const std::string why = read_plot(opts, file, in);
    if (!why.empty())
        return fail(file.path + ": " + cli::with_missing_file_hint(why, opts.year, opts.dir), cli::exit_failed);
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
