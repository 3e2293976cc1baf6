/*
 * Answers one date query from standard input, tracing each step to out as it goes. The date gives
 * the path of the year's file, and the length of the file's first day block, measured by
 * get_day_info, gives the stride for seeking straight to the wanted day. A second get_day_info
 * call there yields the three times. This works only if the blocks are of equal length. Any
 * failure ends the query with one line on err and a status.
 */
#include "query.hpp"

#include "year_file.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>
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

// Chosen over the template for an optional time. Numbers are not padded: 9 h 5 min 7 s prints as
// 9:5:7.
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

// Reads errno, so call it right after the failure, before anything else can change it.
std::string system_reason(const char* doing)
{
    return std::string(doing) + ": " + std::strerror(errno);
}

// Why a scan could not give what the driver needs from it.
std::string scan_failure(const day_info& info)
{
    switch (info.end) {
    case scan_end::read_error:
        return system_reason("cannot read");
    case scan_end::too_long:
        return "day block longer than 2147483647 bytes";
    case scan_end::bad_record:
        return (info.cut_short ? "record cut short at byte " : "malformed record at byte ") +
               std::to_string(info.bad_offset);
    default:
        return "fewer than two day blocks";
    }
}

// The date must be three integers, the last one ending where a word ends.
bool read_date(std::istream& in, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    if (!(in >> year >> month >> day))
        return false;
    // Extraction stops at the first character that cannot belong to the number, so "2024 1 5.5"
    // would pass as day 5 without this look at what follows.
    const auto c = in.peek();
    return c == std::istream::traits_type::eof() || std::isspace(c);
}

}  // namespace

// months must be 1 to 12, as it indexes the table unchecked; run_query makes sure of that first.
// The sum is 64-bit, so a huge day cannot overflow it.
std::int64_t countDays(std::int32_t year, std::int32_t months, std::int32_t day)
{
    static constexpr int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not. The extra day
    // counts from March on.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return before[months - 1] + (leap && months > 2 ? 1 : 0) + std::int64_t(day);
}

// A failed open still returns a stream, in a failed state that run_query tests.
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

    // Takes the digits from the thousands down, so the name keeps leading zeros: 987 gives 0, 9,
    // 8, 7 and Moon/moon0987.dat. The range check above guarantees that four digits are enough.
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
    if (!file)
        return fail(err, exit_year_file, filepath, system_reason("cannot open"));
    std::string s;
    if (!std::getline(file, s))
        return fail(err, exit_year_file, filepath, file.bad() ? system_reason("cannot read") : "empty file");
    // A last line without a line feed sets eof, after which tellg would return -1 instead of the
    // offset of the first block.
    if (file.eof())
        return fail(err, exit_year_file, filepath, "header line has no line feed");
    line(out, s);
    const std::int64_t headsize = file.tellg();

    const day_info first_day = get_day_info(file, out);
    // The block's length is known only once the next block has begun, so any other end is a
    // failure here.
    if (first_day.end != scan_end::next_block)
        return fail(err, exit_year_file, filepath, scan_failure(first_day));
    if (first_day.day_size <= 0)
        return fail(err, exit_year_file, filepath, "day block length " + std::to_string(first_day.day_size) + " is not positive");
    line(out, first_day.day_size);

    const std::int64_t ordinal = countDays(year, month, day);
    line(out, ordinal);
    const std::string no_block = "no block for day " + std::to_string(ordinal);
    // Seeking past the end of a file succeeds, so a day beyond the last block is noticed only by
    // the scan below, as no_record.
    if (ordinal < 0 || !file.seekg(headsize + ordinal * first_day.day_size))
        return fail(err, exit_year_file, filepath, no_block);

    const day_info day_result = get_day_info(file, out);
    switch (day_result.end) {
    case scan_end::no_record:
        return fail(err, exit_year_file, filepath, no_block);
    case scan_end::bad_record:
    case scan_end::read_error:
        return fail(err, exit_year_file, filepath, scan_failure(day_result));
    default:
        break;
    }
    line(out, day_result.rise);
    line(out, day_result.culmination);
    line(out, day_result.setting);
    // A stream's error state stays set, so one test here covers every line written before.
    if (!out)
        return fail(err, exit_year_file, "standard output", "write failed");
    return exit_ok;
}

}  // namespace moonrise
