/*
 * Repeats write(2) until the buffer is out or an errno comes back, which standard output's caller
 * gets as text.
 */
#include "full_write.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace file_output {

int write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        // Going on after zero would leave n unchanged and could loop forever.
        if (done == 0)
            return EIO;
        p += done;
        n -= std::size_t(done);
    }
    return 0;
}

descriptor::failure write_standard_output(const std::string& text)
{
    // Empty text makes no write call, so it succeeds even with the descriptor closed.
    const int e = write_all(STDOUT_FILENO, text);
    return e ? descriptor::failure{"standard output", std::string("cannot write: ") + std::strerror(e)}
             : descriptor::failure{};
}

}  // namespace file_output
