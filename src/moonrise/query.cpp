#include "query.hpp"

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

// The form every standard-input message shows, so that a date written
// another way (2026-12-22, 22 12 2026) is easy to put right.
constexpr const char* expected_form = " (expected: year month day, as in 2026 12 22)";

// Why writing to out failed, or empty while it has not. A stream fails on a
// refused write(2), which leaves errno saying why; the query checks after
// every step, before anything else can change errno.
std::string output_failure(const std::ostream& out)
{
    if (out)
        return {};
    return errno != 0 ? std::string("cannot write: ") + std::strerror(errno) : "cannot write";
}

// Writes value and a line feed as one flushed line; returns output_failure.
template <typename T>
std::string line(std::ostream& out, const T& value)
{
    out << value << '\n' << std::flush;
    return output_failure(out);
}

std::string line(std::ostream& out, const std::optional<time>& t)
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
bool read_date(std::istream& in, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (!(in >> year >> month >> day))
        return false;
    const auto c = in.peek();
    return c == std::istream::traits_type::eof() || std::isspace(c);
}

// Why the date cannot be asked about, or empty when it can.
std::string date_failure(std::istream& in, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (!read_date(in, year, month, day))
        return "not three integers";
    if (month < 1 || month > 12)
        return "month " + std::to_string(month) + " is not 1 to 12";
    if (year < 0 || year > 9999)
        return "year " + std::to_string(year) + " is not 0 to 9999";
    return {};
}

}  // namespace

std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day)
{
    static constexpr int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return before[months - 1] + (leap && months > 2 ? 1 : 0) + std::int64_t(day);
}

std::unique_ptr<std::istream> open_year_file(const std::string& path)
{
    return std::make_unique<std::ifstream>(path);
}

int run_query(std::istream& in, std::ostream& out, std::ostream& err, const year_file_opener& open)
{
    std::int32_t year, month, day;
    std::string why = date_failure(in, year, month, day);
    if (!why.empty())
        return fail(err, exit_input, "standard input", why + expected_form);

    // A failed write ends the query at once, with the system's reason.
    const char* const output = "standard output";
    std::string filepath = "Moon/moon";
    for (int power = 1000; power > 0; power /= 10) {
        const int digit = year / power % 10;
        if (!(why = line(out, digit)).empty())
            return fail(err, exit_year_file, output, why);
        filepath += char('0' + digit);
    }
    filepath += ".dat";
    if (!(why = line(out, filepath)).empty())
        return fail(err, exit_year_file, output, why);

    const std::unique_ptr<std::istream> opened = open(filepath);
    std::istream& file = *opened;
    year_table table{};
    if (!(why = read_header(file, table)).empty())
        return fail(err, exit_year_file, filepath, cli::with_missing_file_hint(why, year, ""));
    if (!(why = line(out, table.header)).empty())
        return fail(err, exit_year_file, output, why);
    const std::string blocks = measure_blocks(file, table, &out);
    if (!(why = output_failure(out)).empty())
        return fail(err, exit_year_file, output, why);
    if (!blocks.empty())
        return fail(err, exit_year_file, filepath, blocks);
    if (!(why = line(out, table.day_size)).empty())
        return fail(err, exit_year_file, output, why);

    const std::int64_t ordinal = countDays(year, month, day);
    if (!(why = line(out, ordinal)).empty())
        return fail(err, exit_year_file, output, why);
    if (!(why = seek_block(file, table, ordinal)).empty())
        return fail(err, exit_year_file, filepath, why);
    const day_info day_result = get_day_info(file, out);
    if (!(why = output_failure(out)).empty())
        return fail(err, exit_year_file, output, why);
    if (!(why = date_block_failure(day_result, ordinal)).empty())
        return fail(err, exit_year_file, filepath, why);
    for (const auto* t : {&day_result.rise, &day_result.culmination, &day_result.setting})
        if (!(why = line(out, *t)).empty())
            return fail(err, exit_year_file, output, why);
    return exit_ok;
}

}  // namespace moonrise
