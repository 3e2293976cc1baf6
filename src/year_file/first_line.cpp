/*
 * Fetches a file's first line: it checks the path's type, opens without blocking, checks the
 * opened descriptor's type, then reads chunks until a line feed, the end of data or the size cap.
 */
#include "first_line.hpp"

#include "descriptor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace year_file {

using descriptor::not_a_regular_file;

int read_first_line(const std::string& path, std::string& line)
{
    line.clear();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return not_a_regular_file;
    // Without waiting, and checked again once open: it may have been
    // replaced by a FIFO since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : not_a_regular_file;
        ::close(fd);
        return e;
    }
    char buf[4096];
    int e = 0;
    while (line.size() < 65536) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of data is no failure: an empty file gives 0 and an empty line.
            e = n < 0 ? errno : 0;
            break;
        }
        line.append(buf, std::size_t(n));
        const std::size_t lf = line.find('\n');
        if (lf != std::string::npos) {
            line.resize(lf);
            break;
        }
    }
    ::close(fd);
    // The size is tested before each read, so the last chunk can overshoot: 65535 bytes plus 4096
    // make 69631, cut here to 65536.
    if (line.size() > 65536)
        line.resize(65536);
    return e;
}

}  // namespace year_file
