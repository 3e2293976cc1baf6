// moontable: the Moon's rises, culminations, meridian transits and sets for
// every date of a month or a year, interpolated between the samples of the
// year file, in the file's time or a time zone's civil time.
#include "exit_status.hpp"
#include "ics_calendar.hpp"
#include "program.hpp"
#include "table_args.hpp"
#include "table_format.hpp"
#include "table_rows.hpp"
#include "today.hpp"
#include "version.hpp"
#include "year_file_hint.hpp"
#include "year_path.hpp"

#include <chrono>
#include <cstdlib>

namespace {

constexpr const char* program = "moontable";

int table_main(int argc, char** argv)
{
    moontable::table_options opts;
    const std::string bad = moontable::parse_args(argc, argv, opts);
    if (!bad.empty())
        return cli::fail(program, bad, cli::exit_usage);
    if (opts.help || opts.version)
        return cli::put_out(program, opts.help ? moontable::usage() : std::string("moontable ") + moonrise::version + "\n");

    if (opts.today) {
        // As cal(1): the month of today's date where the dates are shown.
        const almanac::clock_reading now = almanac::clock_now();
        if (!now.error.empty())
            return cli::fail(program, now.error, cli::exit_usage);
        const civil_time::civil_date today = almanac::today_in(opts.dir, now.unix_s, opts.tz, opts.file_offset).date;
        opts.year = today.year;
        opts.month = today.month;
    }

    moontable::calendar_request calendar{opts.with, 0, std::string("-//moonrise//moontable ") + moonrise::version + "//EN"};
    if (opts.ics) {
        const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch()).count();
        const std::string stamp = moontable::stamp_from(std::getenv("SOURCE_DATE_EPOCH"), now, calendar.stamp);
        if (!stamp.empty())
            return cli::fail(program, stamp, cli::exit_usage);
    }

    moontable::month_table table;
    const almanac::read_failure failed = moontable::read_table(opts.dir, opts.year, opts.month, opts.tz, opts.tz_name,
                                                               opts.file_offset, opts.tsv, table);
    if (!failed.reason.empty())
        return cli::fail(program, failed.path + ": " + cli::with_missing_file_hint(failed.reason, opts.year, opts.dir),
                         cli::exit_failed);
    if (!table.zone_note.empty())
        cli::note(program, table.zone_note);
    if (!table.coarse.empty())
        cli::note(program, table.coarse);
    if (opts.events || opts.tsv || opts.ics) {
        // The table itself says what it cannot decide; these forms say it here.
        for (const std::string& note : table.undecided)
            cli::note(program, note);
        if (opts.ics) {
            std::string text;
            const std::string not_written = moontable::ics_calendar(table, calendar, text);
            return not_written.empty() ? cli::put_out(program, text) : cli::fail(program, not_written, cli::exit_failed);
        }
        return cli::put_out(program, opts.events ? moontable::event_lines(table) : moontable::tsv_table(table));
    }
    return cli::put_out(program, moontable::text_table(table, opts.seconds));
}

}  // namespace

int main(int argc, char** argv)
{
    return cli::run_main(program, argc, argv, table_main);
}
