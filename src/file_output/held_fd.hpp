// A file descriptor, closed when it goes out of scope (so a flock taken on
// it is released then too).
#pragma once

namespace file_output {

struct held_fd {
    int fd = -1;
    held_fd() = default;
    held_fd(const held_fd&) = delete;
    held_fd& operator=(const held_fd&) = delete;
    ~held_fd();
};

}  // namespace file_output
