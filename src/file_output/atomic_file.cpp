#include "atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace file_output {
namespace {

constexpr mode_t new_file_mode = 0666;  // less the umask, as open(2) applies it

// The signals after which a temporary is removed before the process ends.
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Hidden temporaries as the signal handler sees them. A handler can reach
// only static storage, so these few slots are the one piece of global
// state here: a writer fills one (state 1) and publishes it (state 2);
// the handler unlinks every published path.
struct temp_slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 a path to remove
    char path[PATH_MAX];
};
temp_slot temp_slots[8];

// Takes a slot for path; -1 when none is free or the path is too long, and
// then a signal leaves the file (as a kill would, for a later run to remove).
int publish_temp(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < int(sizeof temp_slots / sizeof temp_slots[0]); ++i) {
        int free = 0;
        if (temp_slots[i].state.compare_exchange_strong(free, 1)) {
            std::memcpy(temp_slots[i].path, path.c_str(), path.size() + 1);
            temp_slots[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void withdraw_temp(int& slot)
{
    if (slot >= 0)
        temp_slots[slot].state.store(0);
    slot = -1;
}

extern "C" void remove_temporaries_and_die(int sig)
{
    for (temp_slot& s : temp_slots)
        if (s.state.load() == 2)
            ::unlink(s.path);
    // SA_RESETHAND has put back the default action: the signal raised
    // again ends the process once this handler returns.
    ::raise(sig);
}

// The cleanup signals blocked in this thread while a temporary is created
// and published, so that none comes between the two.
struct signals_held {
    sigset_t old;
    signals_held()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : cleanup_signals)
            sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    ~signals_held() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;
};

// Whether a failed flock says that the file system has no such locks
// (NFS emulates flock by byte-range locks, which a read-only descriptor
// cannot take), rather than that another process holds one.
bool lock_unsupported(int e)
{
    return e == ENOLCK || e == EBADF || e == EOPNOTSUPP || e == EINVAL;
}

// Locks the temporary on fd, in dir, for as long as this process holds it,
// so that a later run can tell it is alive; where the file system has no
// locks, the PID in its name alone says so. Returns no failure, or dir's.
failure lock_temporary(int fd, const std::string& dir)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || lock_unsupported(errno) ? failure{} : descriptor::failed(dir, errno);
}

std::string fd_path(const std::string& fd_dir, int fd)
{
    return fd_dir + "/" + std::to_string(fd);
}

// "DIR/.PROGRAM.PID.": the start of every hidden name this process makes.
std::string temp_prefix(const pending_file& f)
{
    return f.dir + "/." + f.program + "." + std::to_string(::getpid()) + ".";
}

// A hidden, named temporary file in f.dir, the fallback for an unnamed
// one, locked for as long as this process holds it. Returns no failure, or
// f.dir's.
failure open_named(pending_file& f)
{
    std::string name = temp_prefix(f) + "XXXXXX";
    const signals_held held;
    f.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (f.fd < 0)
        return descriptor::failed(f.dir, errno);
    f.temp = name;
    f.signal_slot = publish_temp(name);
    if (failure locked = lock_temporary(f.fd, f.dir))
        return locked;
    // mkostemp makes the file 0600; give it the mode open(2) would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(f.fd, new_file_mode & ~mask) == 0 ? failure{} : descriptor::failed(f.dir, errno);
}

// Links the unnamed file at fd_dir/fd to a free hidden name in its
// directory. Returns no failure, or the directory's.
failure link_unnamed(pending_file& f, const std::string& fd_dir)
{
    const std::string from = fd_path(fd_dir, f.fd);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long tag = (unsigned long)now.tv_nsec ^ ((unsigned long)now.tv_sec << 20);
    for (int tries = 0; tries < 100; ++tries, tag = tag * 6364136223846793005UL + 1442695040888963407UL) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06lx", (tag >> 24) & 0xffffff);
        const std::string name = temp_prefix(f) + suffix;
        const signals_held held;
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            f.temp = name;
            f.signal_slot = publish_temp(name);
            return {};
        }
        if (errno != EEXIST)
            return descriptor::failed(f.dir, errno);
    }
    return descriptor::failed(f.dir, EEXIST);
}

// Flushes the directory dir, so that a rename in it survives a power
// loss. Returns no failure, or dir's.
failure sync_directory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return descriptor::failed(dir, errno);
    const failure f = ::fsync(fd) == 0 ? failure{} : descriptor::failed(dir, errno);
    ::close(fd);
    return f;
}

// The PID in a hidden name ".PROGRAM.PID.XXXXXX" of program, or -1.
long writer_pid(const char* name, const std::string& program)
{
    const std::string start = "." + program + ".";
    if (std::strncmp(name, start.c_str(), start.size()) != 0)
        return -1;
    const char* p = name + start.size();
    long pid = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9' && p - digits < 10; ++p)
        pid = pid * 10 + (*p - '0');
    return p > digits && *p == '.' && p[1] != '\0' ? pid : -1;
}

bool process_alive(long pid)
{
    return pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes dir/name when it is a regular file whose lock nobody holds.
bool remove_if_unlocked(int dir_fd, const char* name)
{
    const int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool removed = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlinkat(dir_fd, name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

pending_file::~pending_file()
{
    if (fd >= 0)
        ::close(fd);
    if (!temp.empty())
        ::unlink(temp.c_str());
    withdraw_temp(signal_slot);
}

failure open_pending(const std::string& dir, const std::string& program, pending_file& f, const std::string& fd_dir)
{
    f.dir = dir;
    f.program = program;
    f.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, new_file_mode);
    if (f.fd >= 0) {
        // Only a descriptor reachable by name can be linked in at the end.
        struct stat st;
        if (::stat(fd_path(fd_dir, f.fd).c_str(), &st) == 0)
            return lock_temporary(f.fd, dir);
        ::close(f.fd);
        f.fd = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return descriptor::failed(dir, errno);
    }
    return open_named(f);
}

failure commit_pending(pending_file& f, const std::string& target, const std::string& fd_dir)
{
    // The data first: a rename that reaches the disk before the data
    // would leave an empty file after a power loss.
    if (::fsync(f.fd) != 0)
        return descriptor::failed(target, errno);
    // An unnamed file can only be linked to a name that is free.
    if (f.temp.empty())
        if (const failure linked = link_unnamed(f, fd_dir))
            return {target, linked.reason};
    if (::rename(f.temp.c_str(), target.c_str()) != 0)
        return descriptor::failed(target, errno);  // the destructor removes the temporary
    f.temp.clear();
    withdraw_temp(f.signal_slot);
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0)
        return descriptor::failed(target, errno);
    return {target, sync_directory(f.dir).reason};
}

void remove_temporaries_on_signals()
{
    for (const int s : cleanup_signals) {
        struct sigaction old{};
        if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction act{};
        act.sa_handler = remove_temporaries_and_die;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESETHAND;
        ::sigaction(s, &act, nullptr);
    }
}

int remove_stale_temporaries(const std::string& dir, const std::string& program)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const long pid = writer_pid(e->d_name, program);
        if (pid > 0 && !process_alive(pid) && remove_if_unlocked(::dirfd(d), e->d_name))
            ++removed;
    }
    ::closedir(d);
    return removed;
}

failure lock_directory(const std::string& dir, held_lock& lock, const std::function<void()>& waiting)
{
    lock.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0)
        return descriptor::failed(dir, errno);
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0)
        return {};
    if (lock_unsupported(errno))
        return {};  // as before there were locks: runs do not wait
    if (errno != EWOULDBLOCK)
        return descriptor::failed(dir, errno);
    if (waiting)
        waiting();
    while (::flock(lock.fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return descriptor::failed(dir, errno);
    return {};
}

}  // namespace file_output
