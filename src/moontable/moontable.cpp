// moontable: the Moon's rise, culmination and setting for every date of a
// month or a year, from the same year files, and by the same lookup and
// day scan, as moonrise.
#include "date_reader.hpp"
#include "table_args.hpp"
#include "table_format.hpp"
#include "table_rows.hpp"
#include "version.hpp"

#include <iostream>

namespace {

int fail(const std::string& what, int status)
{
    std::cerr << "moontable: " << what << '\n';
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    moontable::table_options opts;
    const std::string bad = moontable::parse_args(argc, argv, opts);
    if (!bad.empty())
        return fail(bad, 2);
    if (opts.help || opts.version) {
        std::cout << (opts.help ? moontable::usage() : std::string("moontable ") + moonrise::version + "\n");
        return std::cout.flush() ? 0 : fail("standard output: write failed", 1);
    }

    moonrise::dated_file file;
    std::string why = moonrise::open_dated(moonrise::year_path(opts.dir, opts.year), file);
    moontable::month_table table;
    if (why.empty())
        why = moontable::read_table(file, opts.year, opts.month, table);
    if (!why.empty())
        return fail(file.path + ": " + why, 1);

    std::cout << (opts.tsv ? moontable::tsv_table(table) : moontable::text_table(table));
    return std::cout.flush() ? 0 : fail("standard output: write failed", 1);
}
