#include "zone_file.hpp"

#include "descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace civil_time {
namespace {

// The counts of a TZif header, in the order the file gives them.
struct tzif_counts {
    std::uint32_t isut = 0, isstd = 0, leap = 0, time = 0, type = 0, chars = 0;
};

constexpr std::size_t header_size = 44;
constexpr std::size_t largest_file = 1 << 20;

std::uint32_t be32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::int64_t signed_at(const std::string& b, std::size_t at, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    if (size == 4)
        return std::int32_t(std::uint32_t(v));
    return std::int64_t(v);
}

// The header at byte `at`: its version byte and counts, or why it is
// none. The counts are bounded by the file's size, so that the sizes
// computed from them cannot overflow.
std::string read_header(const std::string& b, std::size_t at, char& version, tzif_counts& c)
{
    if (b.size() < at + header_size)
        return "cut short in a header";
    if (b.compare(at, 4, "TZif") != 0)
        return "not a compiled time zone file (no TZif header)";
    version = b[at + 4];
    if (version != '\0' && (version < '2' || version > '4'))
        return "a TZif version this program does not know";
    std::uint32_t* fields[] = {&c.isut, &c.isstd, &c.leap, &c.time, &c.type, &c.chars};
    for (std::size_t i = 0; i < 6; ++i) {
        *fields[i] = be32(b, at + 20 + 4 * i);
        if (*fields[i] > b.size())
            return "cut short (its counts call for more bytes than it holds)";
    }
    if (c.type == 0 || c.type > 256 || c.chars == 0 || (c.isut != 0 && c.isut != c.type) ||
        (c.isstd != 0 && c.isstd != c.type))
        return "counts that no zone file has";
    return {};
}

// Bytes of the data block that follows a header, whose times are
// time_size bytes long.
std::size_t data_size(const tzif_counts& c, std::size_t time_size)
{
    return std::size_t(c.time) * (time_size + 1) + std::size_t(c.type) * 6 + c.chars +
           std::size_t(c.leap) * (time_size + 4) + c.isstd + c.isut;
}

// Checks the data block at `at` (whole, as the caller made sure), the one
// the library turns into the zone's changes.
std::string check_data(const std::string& b, std::size_t at, const tzif_counts& c, std::size_t time_size)
{
    const std::size_t indices = at + std::size_t(c.time) * time_size;
    const std::size_t types = indices + c.time;
    const std::size_t chars = types + std::size_t(c.type) * 6;
    const std::size_t leaps = chars + c.chars;
    const std::size_t flags = leaps + std::size_t(c.leap) * (time_size + 4);
    for (std::size_t i = 1; i < c.time; ++i)
        if (signed_at(b, at + i * time_size, time_size) <= signed_at(b, at + (i - 1) * time_size, time_size))
            return "changes out of time order";
    for (std::size_t i = 0; i < c.time; ++i)
        if (static_cast<unsigned char>(b[indices + i]) >= c.type)
            return "a change to a type it does not list";
    for (std::size_t i = 0; i < c.type; ++i) {
        const std::int64_t offset = signed_at(b, types + 6 * i, 4);
        const unsigned char dst = static_cast<unsigned char>(b[types + 6 * i + 4]);
        const unsigned char abbreviation = static_cast<unsigned char>(b[types + 6 * i + 5]);
        // RFC 8536's range: within 25 hours of UTC, less one second west.
        if (offset < -89999 || offset > 93599)
            return "an offset from UTC beyond 25 hours";
        if (dst > 1 || abbreviation >= c.chars)
            return "a malformed local time type";
    }
    if (b[leaps - 1] != '\0')
        return "an abbreviation that does not end";
    for (std::size_t i = 1; i < c.leap; ++i)
        if (signed_at(b, leaps + i * (time_size + 4), time_size) <=
            signed_at(b, leaps + (i - 1) * (time_size + 4), time_size))
            return "leap seconds out of time order";
    for (std::size_t i = 0; i < std::size_t(c.isstd) + c.isut; ++i)
        if (static_cast<unsigned char>(b[flags + i]) > 1)
            return "a malformed standard or UT indicator";
    return {};
}

// The closing TZ string of a version 2 or later file, from byte `at` to
// the end: "\n" TZ "\n", the TZ string printable ASCII.
std::string read_footer(const std::string& b, std::size_t at, std::string& footer)
{
    if (b.size() < at + 2 || b[at] != '\n' || b.back() != '\n')
        return "cut short, or no TZ string at its end";
    footer = b.substr(at + 1, b.size() - at - 2);
    for (const char ch : footer)
        if (ch < ' ' || ch > '~')
            return "a TZ string at its end that is not one";
    return {};
}

// Why fd, open on path, cannot be read whole into bytes (at most
// largest_file of them), or "".
std::string read_regular(const descriptor::held_fd& fd, std::string& bytes)
{
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0)
        return std::string("cannot read: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (std::uint64_t(st.st_size) > largest_file)
        return "larger than any compiled time zone file";
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::string("cannot read: ") + std::strerror(errno);
        if (n == 0)
            return {};
        bytes.append(buf, std::size_t(n));
        if (bytes.size() > largest_file)
            return "larger than any compiled time zone file";
    }
}

// Opens path without waiting (the open of a FIFO waits for a writer) and
// reads it whole if it is a regular file: "" or why not. missing tells
// apart a file that does not exist, with "" returned.
std::string read_file(const std::string& path, std::string& bytes, bool& missing)
{
    descriptor::held_fd fd;
    fd.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    missing = fd.fd < 0 && errno == ENOENT;
    if (missing)
        return {};
    if (fd.fd < 0)
        return std::string("cannot open: ") + std::strerror(errno);
    return read_regular(fd, bytes);
}

// "" when every line of the leap-second table is blank, a comment or a
// Leap line, else which is not.
std::string check_leap_lines(const std::string& text)
{
    std::size_t line = 1;
    for (std::size_t at = 0; at < text.size(); ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string s = text.substr(at, end - at);
        if (!s.empty() && s[0] != '#' && s.compare(0, 5, "Leap\t") != 0 && s.compare(0, 5, "Leap ") != 0)
            return "line " + std::to_string(line) + " is neither a comment nor a Leap line";
        at = end + 1;
    }
    return {};
}

}  // namespace

std::string zoneinfo_dir()
{
    struct stat st {};
    const char* const uclibc = "/usr/share/zoneinfo/uclibc";
    return ::stat(uclibc, &st) == 0 && S_ISDIR(st.st_mode) ? uclibc : "/usr/share/zoneinfo";
}

tzif_reading check_tzif(const std::string& b)
{
    tzif_reading r;
    char version = 0;
    tzif_counts c;
    if (!(r.error = read_header(b, 0, version, c)).empty())
        return r;
    const std::size_t first_end = header_size + data_size(c, 4);
    if (b.size() < first_end) {
        r.error = "cut short";
        return r;
    }
    if (version == '\0') {
        // A file of the first version: its data is the one the library
        // reads, and it has no TZ string.
        r.error = check_data(b, header_size, c, 4);
        return r;
    }
    char second = 0;
    if (!(r.error = read_header(b, first_end, second, c)).empty())
        return r;
    if (second != version) {
        r.error = "two headers of different versions";
        return r;
    }
    const std::size_t data = first_end + header_size;
    if (b.size() < data + data_size(c, 8)) {
        r.error = "cut short";
        return r;
    }
    if (!(r.error = check_data(b, data, c, 8)).empty())
        return r;
    r.error = read_footer(b, data + data_size(c, 8), r.footer);
    return r;
}

tzif_reading read_zone_file(const std::string& path)
{
    std::string bytes;
    bool missing = false;
    tzif_reading r;
    r.error = read_file(path, bytes, missing);
    if (missing)
        r.error = "cannot open: No such file or directory";
    if (r.error.empty())
        r = check_tzif(bytes);
    return r;
}

std::string check_database_files(const std::string& dir)
{
    for (const char* name : {"leapseconds", "+VERSION", "version"}) {
        const std::string path = dir + "/" + name;
        std::string text;
        bool missing = false;
        std::string why = read_file(path, text, missing);
        if (why.empty() && name == std::string("leapseconds"))
            why = check_leap_lines(text);
        if (!why.empty())
            return path + ": " + why;
    }
    return {};
}

}  // namespace civil_time
