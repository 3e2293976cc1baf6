/*
 * Builds a file out of sight, then renames it into place. The caller writes to fd between
 * open_pending and commit_pending. The fields fd and temp record what is still owned, so the
 * destructor can clean up after an early return.
 */
#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace moongen {

pending_file::~pending_file()
{
    if (fd >= 0)
        ::close(fd);
    if (!temp.empty())
        ::unlink(temp.c_str());
}

int open_pending(const std::string& dir, pending_file& f)
{
    f.dir = dir;
    f.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (f.fd >= 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    // The file system has no unnamed files: use a hidden name.
    std::string name = dir + "/.moongen.XXXXXX";
    f.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (f.fd < 0)
        return errno;
    f.temp = name;
    // The umask can be read only by setting it, so it is put back at once; a mask of 022 gives
    // mode 0644 in place of mkostemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(f.fd, 0666 & ~mask);
    return 0;
}

int commit_pending(pending_file& f, const std::string& target)
{
    if (::fsync(f.fd) != 0)
        return errno;
    if (f.temp.empty()) {
        // An unnamed file can only be linked to a name that is free.
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", f.fd);
        const std::string name = f.dir + "/.moongen." + std::to_string(::getpid());
        ::unlink(name.c_str());
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        f.temp = name;
    }
    if (::rename(f.temp.c_str(), target.c_str()) != 0)
        return errno;
    f.temp.clear();
    const int fd = f.fd;
    // Dropped before the close, so that the destructor does not close the same number again, even
    // when close reports an error.
    f.fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

}  // namespace moongen
