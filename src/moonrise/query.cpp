#include "query.hpp"

#include "calendar.hpp"
#include "stamps.hpp"
#include "exit_status.hpp"
#include "line_output.hpp"
#include "year_file_hint.hpp"
#include "year_table.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace moonrise {
namespace {

using year_file::countDays;

// The form every standard-input message shows, so that a date written
// another way (2026-12-22, 22 12 2026) is easy to put right.
constexpr const char* expected_form = " (expected: year month day, as in 2026 12 22)";

// Why writing to out failed, or empty while it has not: the reason its
// buffer kept from the refused write(2), where it keeps one.
std::string output_failure(const std::ostream& out)
{
    if (out)
        return {};
    const int e = last_write_error(out);
    return e != 0 ? std::string("cannot write: ") + std::strerror(e) : "cannot write";
}

// Writes value and a line feed as one flushed line; returns output_failure.
template <typename T>
std::string line(std::ostream& out, const T& value)
{
    out << value << '\n' << std::flush;
    return output_failure(out);
}

std::string line(std::ostream& out, const std::optional<year_file::time>& t)
{
    if (!t)
        return line(out, "none");
    out << t->hours << ':' << t->minutes << ':' << t->seconds << '\n' << std::flush;
    return output_failure(out);
}

int fail(std::ostream& err, int status, const std::string& what, const std::string& why)
{
    err << "moonrise: " << what << ": " << why << '\n' << std::flush;
    return status;
}

// The date must be three integers, the last one ending where a word ends.
bool read_date_words(std::istream& in, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (!(in >> year >> month >> day))
        return false;
    const auto c = in.peek();
    return c == std::istream::traits_type::eof() || std::isspace(c);
}

// Why the date cannot be asked about, or empty when it can.
std::string date_failure(std::istream& in, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (!read_date_words(in, year, month, day))
        return "not three integers";
    if (month < 1 || month > 12)
        return "month " + std::to_string(month) + " is not 1 to 12";
    if (year < 0 || year > 9999)
        return "year " + std::to_string(year) + " is not 0 to 9999";
    return {};
}

}  // namespace

opened_file open_year_file(const std::string& path)
{
    auto file = std::make_unique<std::ifstream>();
    if (const int e = year_file::open_year_stream(path, *file))
        return {nullptr, e};
    return {std::move(file), 0};
}

int run_query(std::istream& in, std::ostream& out, std::ostream& err, const year_file_opener& open)
{
    std::int32_t year, month, day;
    std::string why = date_failure(in, year, month, day);
    if (!why.empty())
        return fail(err, cli::exit_usage, "standard input", why + expected_form);

    // A failed write ends the query at once, with the system's reason.
    const char* const output = "standard output";
    std::string filepath = "Moon/moon";
    for (int power = 1000; power > 0; power /= 10) {
        const int digit = year / power % 10;
        if (!(why = line(out, digit)).empty())
            return fail(err, cli::exit_failed, output, why);
        filepath += char('0' + digit);
    }
    filepath += ".dat";
    if (!(why = line(out, filepath)).empty())
        return fail(err, cli::exit_failed, output, why);

    const opened_file opened = open(filepath);
    if (!opened.stream)
        return fail(err, cli::exit_failed, filepath,
                    cli::with_missing_file_hint(year_file::open_failure(opened.error), year, ""));
    std::istream& file = *opened.stream;
    year_file::year_table table{};
    if (!(why = year_file::read_header(file, table)).empty())
        return fail(err, cli::exit_failed, filepath, why);
    if (!(why = line(out, table.header)).empty())
        return fail(err, cli::exit_failed, output, why);
    const year_file::day_info first_day = year_file::get_day_info(file, out);
    if (!(why = output_failure(out)).empty())
        return fail(err, cli::exit_failed, output, why);
    if (!(why = year_file::block_length(first_day, table)).empty())
        return fail(err, cli::exit_failed, filepath, why);
    // The answer is for a date: a block of another date (a file of another
    // year, or one whose blocks differ in length) is refused, not read.
    if (!(why = year_file::block_date_failure(year, 0, first_day.first_YMD)).empty())
        return fail(err, cli::exit_failed, filepath, why);
    if (!(why = line(out, table.day_size)).empty())
        return fail(err, cli::exit_failed, output, why);

    const std::int64_t ordinal = countDays(year, month, day);
    if (!(why = line(out, ordinal)).empty())
        return fail(err, cli::exit_failed, output, why);
    if (!(why = year_file::seek_block(file, table, ordinal)).empty())
        return fail(err, cli::exit_failed, filepath, why);
    const year_file::day_info day_result = year_file::get_day_info(file, out);
    if (!(why = output_failure(out)).empty())
        return fail(err, cli::exit_failed, output, why);
    if (!(why = year_file::date_block_failure(day_result, ordinal)).empty())
        return fail(err, cli::exit_failed, filepath, why);
    if (!(why = year_file::block_date_failure(year, ordinal, day_result.first_YMD)).empty())
        return fail(err, cli::exit_failed, filepath, why);
    for (const auto* t : {&day_result.rise, &day_result.culmination, &day_result.setting})
        if (!(why = line(out, *t)).empty())
            return fail(err, cli::exit_failed, output, why);
    return cli::exit_ok;
}

}  // namespace moonrise
