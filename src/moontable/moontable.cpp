// moontable: the Moon's rises, culminations, meridian transits and sets for
// every date of a month or a year, interpolated between the samples of the
// year file, in the file's time or a time zone's civil time.
#include "exit_status.hpp"
#include "full_write.hpp"
#include "ics_calendar.hpp"
#include "table_args.hpp"
#include "table_format.hpp"
#include "table_rows.hpp"
#include "today.hpp"
#include "version.hpp"
#include "year_file_hint.hpp"
#include "year_path.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

int fail(const std::string& what, int status)
{
    std::cerr << "moontable: " << what << '\n';
    return status;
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
    moontable::table_options opts;
    const std::string bad = moontable::parse_args(argc, argv, opts);
    if (!bad.empty())
        return fail(bad, cli::exit_usage);
    // Past a file-size limit, let write() fail with EFBIG rather than the
    // signal killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    if (opts.help || opts.version)
        return put_out(opts.help ? moontable::usage() : std::string("moontable ") + moonrise::version + "\n");

    if (opts.today) {
        // As cal(1): the month of today's date where the dates are shown.
        const almanac::clock_reading now = almanac::clock_now();
        if (!now.error.empty())
            return fail(now.error, cli::exit_usage);
        const civil_time::civil_date today = almanac::today_in(opts.dir, now.unix_s, opts.tz).date;
        opts.year = today.year;
        opts.month = today.month;
    }

    moontable::calendar_request calendar{opts.with, 0, std::string("-//moonrise//moontable ") + moonrise::version + "//EN"};
    if (opts.ics) {
        const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch()).count();
        const std::string stamp = moontable::stamp_from(std::getenv("SOURCE_DATE_EPOCH"), now, calendar.stamp);
        if (!stamp.empty())
            return fail(stamp, cli::exit_usage);
    }

    moontable::month_table table;
    std::string path;
    const std::string why = moontable::read_table(opts.dir, opts.year, opts.month, opts.tz, opts.tz_name, table, path);
    if (!why.empty())
        return fail(path + ": " + cli::with_missing_file_hint(why, opts.year, opts.dir), cli::exit_failed);
    if (!table.coarse.empty())
        std::cerr << "moontable: note: " << table.coarse << '\n';
    if (opts.events || opts.tsv || opts.ics) {
        // The table itself says what it cannot decide; these forms say it here.
        if (!table.undecided.empty())
            std::cerr << "moontable: note: " << table.undecided << '\n';
        if (opts.ics) {
            std::string text;
            const std::string not_written = moontable::ics_calendar(table, calendar, text);
            return not_written.empty() ? put_out(text) : fail(not_written, cli::exit_failed);
        }
        return put_out(opts.events ? moontable::event_lines(table) : moontable::tsv_table(table));
    }
    return put_out(moontable::text_table(table, opts.seconds));
}
