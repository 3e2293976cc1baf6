// Files as every program holds them, below the code that reads them and
// the code that writes them: a descriptor closed when it goes out of
// scope, and what failed and why when a file cannot be had.
#pragma once

#include <string>

namespace descriptor {

// A file descriptor, closed when it goes out of scope (so a flock taken on
// it is released then too).
struct held_fd {
    int fd = -1;
    held_fd() = default;
    held_fd(const held_fd&) = delete;
    held_fd& operator=(const held_fd&) = delete;
    ~held_fd();
};

// What failed and why, for a "prog: path: reason" line: what file_output's
// and cli's routines return, and moongen's reading of its Moon directory.
// reason is empty when nothing failed, and then path means nothing.
struct failure {
    std::string path;    // the file, directory or stream, as the user named it
    std::string reason;  // the system's words for an errno, or the project's own
    explicit operator bool() const { return !reason.empty(); }
};

// A code beside the errnos for a file that is there but not a regular
// file (a FIFO, a device, a socket), which is refused rather than opened
// to wait or read.
constexpr int not_a_regular_file = -1;

// The reason for such a code: strerror for an errno, "not a regular file"
// for not_a_regular_file.
std::string reason(int code);

// The failure of path with such a code; no failure for 0.
failure failed(const std::string& path, int code);

}  // namespace descriptor
