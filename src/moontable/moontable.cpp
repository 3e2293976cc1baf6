// moontable: the Moon's rise, culmination and setting for every date of a
// month or a year, from the same year files, and by the same lookup,
// record reader and event rule, as moonrise.
#include "date_view.hpp"
#include "exit_status.hpp"
#include "full_write.hpp"
#include "table_args.hpp"
#include "table_format.hpp"
#include "table_rows.hpp"
#include "version.hpp"
#include "year_file_hint.hpp"
#include "year_path.hpp"

#include <csignal>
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

    date_view::dated_file file;
    std::string why = date_view::open_dated(year_file::year_path(opts.dir, opts.year), file);
    moontable::month_table table;
    if (why.empty())
        why = moontable::read_table(file, opts.year, opts.month, table);
    if (!why.empty())
        return fail(file.path + ": " + cli::with_missing_file_hint(why, opts.year, opts.dir), cli::exit_failed);

    return put_out(opts.tsv ? moontable::tsv_table(table) : moontable::text_table(table));
}
