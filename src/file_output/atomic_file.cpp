#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace file_output {
namespace {

constexpr mode_t new_file_mode = 0666;  // less the umask, as open(2) applies it

std::string fd_path(const std::string& fd_dir, int fd)
{
    return fd_dir + "/" + std::to_string(fd);
}

// A hidden, named temporary file in dir, the fallback for an unnamed one.
int open_named(const std::string& dir, pending_file& f)
{
    std::string name = dir + "/.moongen.XXXXXX";
    f.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (f.fd < 0)
        return errno;
    f.temp = name;
    // mkostemp makes the file 0600; give it the mode open(2) would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(f.fd, new_file_mode & ~mask) == 0 ? 0 : errno;
}

int sync_directory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int e = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return e;
}

}  // namespace

pending_file::~pending_file()
{
    if (fd >= 0)
        ::close(fd);
    if (!temp.empty())
        ::unlink(temp.c_str());
}

int open_pending(const std::string& dir, pending_file& f, const std::string& fd_dir)
{
    f.dir = dir;
    f.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, new_file_mode);
    if (f.fd >= 0) {
        // Only a descriptor reachable by name can be linked in at the end.
        struct stat st;
        if (::stat(fd_path(fd_dir, f.fd).c_str(), &st) == 0)
            return 0;
        ::close(f.fd);
        f.fd = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;
    }
    return open_named(dir, f);
}

int commit_pending(pending_file& f, const std::string& target, const std::string& fd_dir)
{
    if (::fsync(f.fd) != 0)
        return errno;
    if (f.temp.empty()) {
        // An unnamed file can only be linked to a name that is free.
        const std::string name = f.dir + "/.moongen." + std::to_string(::getpid());
        ::unlink(name.c_str());
        if (::linkat(AT_FDCWD, fd_path(fd_dir, f.fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        f.temp = name;
    }
    if (::rename(f.temp.c_str(), target.c_str()) != 0)
        return errno;
    f.temp.clear();
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0)
        return errno;
    return sync_directory(f.dir);
}

int read_first_line(const std::string& path, std::string& line)
{
    line.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buf[4096];
    int e = 0;
    while (line.size() < 65536) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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
    return e;
}

}  // namespace file_output
