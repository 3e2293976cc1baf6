#include "year_table.hpp"

#include "descriptor.hpp"
#include "stamps.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <string>
#include <vector>

namespace year_file {
namespace {

std::string system_reason(const char* doing, int system_error)
{
    return std::string(doing) + ": " + std::strerror(system_error);
}

// Where the block of ordinal day `ordinal` (not negative) begins.
std::int64_t block_offset(const year_table& table, std::int64_t ordinal)
{
    return table.headsize + ordinal * table.day_size;
}

// Why a seek to the block of `ordinal` failed: a file that cannot seek at
// all (a pipe) says so; any other refusal is a block the file has not.
std::string seek_failure(std::int64_t ordinal, int system_error)
{
    return system_error == ESPIPE ? system_reason("cannot seek", system_error) : no_block(ordinal);
}

// Why a scan could not give what is needed from it.
std::string scan_failure(const day_info& info)
{
    switch (info.end) {
    case scan_end::read_error:
    case scan_end::bad_record:
        return read_error_text(info.error);
    case scan_end::too_long:
        return "day block longer than 2147483647 bytes";
    default:
        return "fewer than two day blocks";
    }
}

}  // namespace

std::string no_block(std::int64_t ordinal)
{
    return "no block for day " + std::to_string(ordinal);
}

std::string block_date_failure(std::int32_t year, std::int64_t ordinal, std::int64_t ymd)
{
    const std::int64_t date = block_stamp(year, ordinal);
    if (ymd == date)
        return {};
    return "block " + std::to_string(ordinal) + " is dated " + std::to_string(ymd) + ", not " + std::to_string(date);
}

std::string read_error_text(const read_error& error)
{
    switch (error.kind) {
    case read_failure::cannot_read:
        return system_reason("cannot read", error.system_error);
    case read_failure::cut_short:
        return "record cut short at byte " + std::to_string(error.offset);
    default:
        return "malformed record at byte " + std::to_string(error.offset);
    }
}

namespace {

// Opens path into fd without waiting (a FIFO's open would wait for a
// writer): 0, ESPIPE for a FIFO, or the errno of the open.
int open_probe(const std::string& path, descriptor::held_fd& fd)
{
    fd.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd.fd < 0)
        return errno;
    struct stat st {};
    return ::fstat(fd.fd, &st) == 0 && S_ISFIFO(st.st_mode) ? ESPIPE : 0;
}

// Opens the file named name into file: 0 or the errno.
int open_named(const std::string& name, std::ifstream& file)
{
    errno = 0;
    file.open(name, std::ios::binary);
    return file ? 0 : errno ? errno : EIO;
}

}  // namespace

int open_year_stream(const std::string& path, std::ifstream& file)
{
    {
        descriptor::held_fd probe;  // closed before the file is opened
        if (open_probe(path, probe) == ESPIPE)
            return ESPIPE;
    }
    return open_named(path, file);
}

std::string open_failure(int system_error)
{
    return system_reason(system_error == ESPIPE ? "cannot seek" : "cannot open", system_error);
}

std::string read_header(std::istream& file, year_table& table)
{
    // Into a buffer of the longest header and its terminating null, so that
    // no file can make the header's memory grow.
    std::vector<char> line(max_header + 1);
    errno = 0;
    file.getline(line.data(), std::streamsize(line.size()));
    if (file.bad())
        return system_reason("cannot read", errno);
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

std::string block_length(const day_info& first_day, year_table& table)
{
    // A measured block holds at least its first record: its length is
    // positive.
    if (first_day.end != scan_end::next_block)
        return scan_failure(first_day);
    table.day_size = first_day.day_size;
    return {};
}

day_info measure_block(record_reader& reader)
{
    sample s{};
    read_status r = reader.next(s);
    const std::int64_t first_end = reader.offset();
    if (r.step == record_step::end_of_data) {
        day_info info{};
        info.end = scan_end::no_record;
        return info;
    }
    while (r.step == record_step::record)
        r = reader.next(s);
    return block_end(r, first_end, reader.offset());
}

std::string seek_block(std::istream& file, const year_table& table, std::int64_t ordinal)
{
    file.clear();
    if (ordinal < 0)
        return no_block(ordinal);
    errno = 0;
    if (!file.seekg(block_offset(table, ordinal)))
        return seek_failure(ordinal, errno);
    return {};
}

std::string seek_block(record_reader& reader, const year_table& table, std::int64_t ordinal)
{
    if (ordinal < 0)
        return no_block(ordinal);
    const int e = reader.seek(block_offset(table, ordinal));
    return e ? seek_failure(ordinal, e) : std::string();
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

}  // namespace year_file
