/*
 * Full buffers and flushes both empty through sync, which keeps a failed write's errno for
 * last_write_error.
 */
#include "line_output.hpp"

#include "full_write.hpp"

#include <ostream>

namespace moonrise {
line_output::line_output(int fd) : fd_(fd)
{
    setp(buf_, buf_ + sizeof buf_);
}

line_output::int_type line_output::overflow(int_type c)
{
    if (sync() != 0)
        return traits_type::eof();
    // sync has just emptied the buffer, so sputc stores c without re-entering overflow.
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int line_output::sync()
{
    const int e = file_output::write_all(fd_, pbase(), std::size_t(pptr() - pbase()));
    // Reset even after a failure: unwritten bytes are dropped, not sent again.
    setp(buf_, buf_ + sizeof buf_);
    if (e == 0)
        return 0;
    error_ = e;
    return -1;
}

int last_write_error(const std::ostream& out)
{
    // A stream with no buffer also gives null here, hence 0.
    const auto* const lines = dynamic_cast<const line_output*>(out.rdbuf());
    return lines ? lines->last_error() : 0;
}

}  // namespace moonrise
