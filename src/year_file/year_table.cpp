#include "year_table.hpp"

#include <cerrno>
#include <cstring>
#include <istream>
#include <string>
#include <vector>

namespace moonrise {
namespace {

std::string system_reason(const char* doing)
{
    return std::string(doing) + ": " + std::strerror(errno);
}

std::string no_block(std::int64_t ordinal)
{
    return "no block for day " + std::to_string(ordinal);
}

// Why a scan could not give what is needed from it.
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

}  // namespace

std::string read_header(std::istream& file, year_table& table)
{
    if (!file)
        return system_reason("cannot open");
    // Into a buffer of the longest header and its terminating null, so that
    // no file can make the header's memory grow.
    std::vector<char> line(max_header + 1);
    file.getline(line.data(), std::streamsize(line.size()));
    if (file.bad())
        return system_reason("cannot read");
    if (file.gcount() == 0)
        return "empty file";
    if (file.fail() && !file.eof())
        return "header line longer than " + std::to_string(max_header) + " bytes";
    if (file.eof())
        return "header line has no line feed";
    table.header.assign(line.data(), std::size_t(file.gcount() - 1));
    table.headsize = file.tellg();
    return {};
}

std::string measure_blocks(std::istream& file, year_table& table, std::ostream* echo)
{
    const day_info first_day = echo ? get_day_info(file, *echo) : scan_day(file, {});
    if (first_day.end != scan_end::next_block)
        return scan_failure(first_day);
    if (first_day.day_size <= 0)
        return "day block length " + std::to_string(first_day.day_size) + " is not positive";
    table.day_size = first_day.day_size;
    return {};
}

std::string seek_block(std::istream& file, const year_table& table, std::int64_t ordinal)
{
    file.clear();
    if (ordinal < 0 || !file.seekg(table.headsize + ordinal * table.day_size))
        return no_block(ordinal);
    return {};
}

std::string date_block_failure(const day_info& info, std::int64_t ordinal)
{
    switch (info.end) {
    case scan_end::no_record:
        return no_block(ordinal);
    case scan_end::bad_record:
    case scan_end::read_error:
        return scan_failure(info);
    default:
        return {};
    }
}

}  // namespace moonrise
