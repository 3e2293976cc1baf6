#include "query.hpp"

#include "year_table.hpp"

#include <cctype>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace moonrise {
namespace {

template <typename T>
void line(std::ostream& out, const T& value)
{
    out << value << '\n' << std::flush;
}

void line(std::ostream& out, const std::optional<time>& t)
{
    if (t)
        out << t->hours << ':' << t->minutes << ':' << t->seconds << '\n' << std::flush;
    else
        line(out, "none");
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
    if (!read_date(in, year, month, day))
        return fail(err, exit_input, "standard input", "expected three integers: year month day");
    if (month < 1 || month > 12)
        return fail(err, exit_input, "standard input", "month " + std::to_string(month) + " is not 1 to 12");
    if (year < 0 || year > 9999)
        return fail(err, exit_input, "standard input", "year " + std::to_string(year) + " is not 0 to 9999");

    std::string filepath = "Moon/moon";
    for (int power = 1000; power > 0; power /= 10) {
        const int digit = year / power % 10;
        line(out, digit);
        filepath += char('0' + digit);
    }
    filepath += ".dat";
    line(out, filepath);

    const std::unique_ptr<std::istream> opened = open(filepath);
    std::istream& file = *opened;
    year_table table{};
    std::string why = read_header(file, table);
    if (!why.empty())
        return fail(err, exit_year_file, filepath, why);
    line(out, table.header);
    if (!(why = measure_blocks(file, table, &out)).empty())
        return fail(err, exit_year_file, filepath, why);
    line(out, table.day_size);

    const std::int64_t ordinal = countDays(year, month, day);
    line(out, ordinal);
    if (!(why = seek_block(file, table, ordinal)).empty())
        return fail(err, exit_year_file, filepath, why);
    const day_info day_result = get_day_info(file, out);
    if (!(why = date_block_failure(day_result, ordinal)).empty())
        return fail(err, exit_year_file, filepath, why);
    line(out, day_result.rise);
    line(out, day_result.culmination);
    line(out, day_result.setting);
    if (!out)
        return fail(err, exit_year_file, "standard output", "write failed");
    return exit_ok;
}

}  // namespace moonrise
