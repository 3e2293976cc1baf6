// Writing a whole buffer to a descriptor.
#pragma once

#include "descriptor.hpp"

#include <cstddef>
#include <string>

namespace file_output {

// Writes the n bytes at p to fd, going on after partial writes and
// signals. Returns 0, or the errno of the write that failed (EIO for one
// that wrote nothing and gave no reason), for the caller, which holds the
// file's name, to make a failure of.
int write_all(int fd, const char* p, std::size_t n);

inline int write_all(int fd, const std::string& text)
{
    return write_all(fd, text.data(), text.size());
}

// Writes text to standard output whole. Returns no failure, or "standard
// output" with "cannot write: <the system's reason>".
descriptor::failure write_standard_output(const std::string& text);

}  // namespace file_output
