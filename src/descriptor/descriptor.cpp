/*
 * Closes a held descriptor at the end of its scope and words error codes; code 0 becomes an empty
 * failure, which tests false.
 */
#include "descriptor.hpp"

#include <unistd.h>

#include <cstring>

namespace descriptor {

held_fd::~held_fd()
{
    if (fd >= 0)
        ::close(fd);
}

std::string reason(int code)
{
    return code == not_a_regular_file ? "not a regular file" : std::strerror(code);
}

failure failed(const std::string& path, int code)
{
    return code ? failure{path, reason(code)} : failure{};
}

}  // namespace descriptor
