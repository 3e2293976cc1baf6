// Standard output the way moonrise writes it: every line is collected in a
// small buffer and handed to the system in one write(2) when the stream is
// flushed, which the query does after each line. It spares the query the
// general file buffer's machinery on each of its thousands of lines.
#pragma once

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
    // errno saying why.
    int sync() override;

private:
    int fd_;
    char buf_[4096];
};

}  // namespace moonrise
