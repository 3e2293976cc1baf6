// Standard output the way moonrise writes it: every line is collected in a
// small buffer and handed to the system in one write(2) when the stream is
// flushed, which the query does after each line. It spares the query the
// general file buffer's machinery on each of its thousands of lines.
#pragma once

#include <iosfwd>
#include <streambuf>

namespace moonrise {

class line_output : public std::streambuf {
public:
    // fd: an open file descriptor, written to and never closed here.
    explicit line_output(int fd);
    line_output(const line_output&) = delete;
    line_output& operator=(const line_output&) = delete;

protected:
    // Passes the collected bytes on to make room; EOF when the write fails.
    int_type overflow(int_type c) override;
    // Passes the collected bytes on: 0, or -1 when the write fails, with
    // last_error saying why.
    int sync() override;

public:
    // The errno of the last write that failed, 0 while none has.
    int last_error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
    char buf_[4096];
};

// The errno of out's last failed write when out writes through a
// line_output; 0 otherwise (no write failed, or another buffer, which
// keeps no reason).
int last_write_error(const std::ostream& out);

}  // namespace moonrise
