// Files as every program holds them, below the code that reads them and
// the code that writes them: a descriptor closed when it goes out of
// scope, and the one reason of the project's own for refusing a file.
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

// A code beside the errnos for a file that is there but not a regular
// file (a FIFO, a device, a socket), which is refused rather than opened
// to wait or read.
constexpr int not_a_regular_file = -1;

// The reason for such a code: strerror for an errno, words for
// not_a_regular_file.
std::string reason(int code);

}  // namespace descriptor
