#include "line_output.hpp"

#include <cerrno>
#include <unistd.h>

namespace moonrise {
namespace {

// Writes [p, p + n) to fd, going on after partial writes and signals;
// false, with errno saying why, when the system refuses.
bool write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done == 0)
            errno = EIO;  // no progress and no reason given: call it an I/O error
        if (done <= 0)
            return false;
        p += done;
        n -= std::size_t(done);
    }
    return true;
}

}  // namespace

line_output::line_output(int fd) : fd_(fd)
{
    setp(buf_, buf_ + sizeof buf_);
}

line_output::int_type line_output::overflow(int_type c)
{
    if (sync() != 0)
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int line_output::sync()
{
    const bool ok = write_all(fd_, pbase(), std::size_t(pptr() - pbase()));
    setp(buf_, buf_ + sizeof buf_);
    return ok ? 0 : -1;
}

}  // namespace moonrise
