#include "output_path.hpp"

#include "atomic_file.hpp"
#include "full_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace file_output {
namespace {

constexpr int max_links = 40;  // as the kernel allows in one path

// Moves path, a symlink, to its target, relative to the link's directory.
// Returns no failure, or the link's.
failure follow_link(std::string& path)
{
    std::vector<char> buf(PATH_MAX);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0)
        return descriptor::failed(path, errno);
    if (std::size_t(n) >= buf.size())
        return descriptor::failed(path, ENAMETOOLONG);
    const std::string to(buf.data(), std::size_t(n));
    const std::string::size_type slash = path.rfind('/');
    path = (!to.empty() && to.front() == '/') || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    return {};
}

bool is_standard_output(const struct stat& st)
{
    struct stat out;
    return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

// Writes bytes to a stream that exists: standard output when path is
// another name of it (/dev/stdout, even on a socket or a regular file),
// else a device or a FIFO opened by its name. Returns no failure, or
// path's.
failure write_stream(const std::string& path, const struct stat& st, const std::string& bytes)
{
    if (is_standard_output(st))
        return descriptor::failed(path, write_all(STDOUT_FILENO, bytes));
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return descriptor::failed(path, errno);
    int e = write_all(fd, bytes);
    if (::close(fd) != 0 && !e)
        e = errno;
    return descriptor::failed(path, e);
}

}  // namespace

std::string directory_of(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

failure resolve_output(const std::string& path, output_target& target)
{
    target = output_target{};
    target.path = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(target.path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return descriptor::failed(path, errno);
            // A new name: its directory must be there.
            struct stat dir;
            if (::stat(directory_of(target.path).c_str(), &dir) != 0)
                return descriptor::failed(path, errno);
            return S_ISDIR(dir.st_mode) ? failure{} : descriptor::failed(path, ENOTDIR);
        }
        if (S_ISLNK(st.st_mode)) {
            if (links == max_links)
                return descriptor::failed(path, ELOOP);
            if (const failure f = follow_link(target.path))
                return {path, f.reason};
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return descriptor::failed(path, EISDIR);
        if (S_ISBLK(st.st_mode))
            return descriptor::failed(path, descriptor::not_a_regular_file);
        target.kind = S_ISREG(st.st_mode) ? output_kind::regular : output_kind::stream;
        target.mode = st.st_mode & 07777;
        target.uid = st.st_uid;
        target.gid = st.st_gid;
        return {};
    }
}

failure adopt_mode(int fd, const output_target& target)
{
    if (target.kind != output_kind::regular)
        return {};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return descriptor::failed(target.path, errno);
    // The owner where the system allows it (root may give a file away);
    // when it cannot be kept, neither are the set-ID bits.
    mode_t mode = target.mode;
    if ((st.st_uid != target.uid || st.st_gid != target.gid) && ::fchown(fd, target.uid, target.gid) != 0)
        mode &= 0777;
    return ::fchmod(fd, mode) == 0 ? failure{} : descriptor::failed(target.path, errno);
}

namespace {

// Writes bytes to the output that target names, as write_output does once
// it has looked. Returns no failure, or what failed, named as it can be.
failure write_target(const output_target& target, const std::string& program, const std::string& bytes)
{
    struct stat st;
    if (target.kind == output_kind::stream)  // it became one since
        return ::stat(target.path.c_str(), &st) == 0 ? write_stream(target.path, st, bytes)
                                                     : descriptor::failed(target.path, errno);
    // Nothing else removes what a killed run of the program left there,
    // so each run clears its dead predecessors' before making its own; a
    // live writer's file is never touched, so no lock is needed for it.
    const std::string dir = directory_of(target.path);
    remove_stale_temporaries(dir, program);
    pending_file file;
    if (failure f = open_pending(dir, program, file))
        return f;
    if (failure f = adopt_mode(file.fd, target))
        return f;
    if (failure f = descriptor::failed(target.path, write_all(file.fd, bytes)))
        return f;
    return commit_pending(file, target.path);
}

}  // namespace

failure write_output(const std::string& path, const std::string& program, const std::string& bytes)
{
    // Through the kernel's own lookup first: /dev/stdout and its kin are
    // links that name a descriptor, not a path to follow by hand.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISBLK(st.st_mode) &&
        (!S_ISREG(st.st_mode) || is_standard_output(st)))
        return write_stream(path, st, bytes);
    output_target target;
    if (failure f = resolve_output(path, target))
        return f;
    // Named as the caller named it, whichever file on the way failed.
    return {path, write_target(target, program, bytes).reason};
}

}  // namespace file_output
