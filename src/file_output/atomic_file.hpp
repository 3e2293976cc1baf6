// A file that appears under its name only once it is complete: written
// unnamed (O_TMPFILE) or under a hidden temporary name, then renamed over
// the target, so a failed or killed run never leaves a partial file there.
//
// Hidden names are DIR/.PROGRAM.PID.XXXXXX, PID the writer's process id;
// the writer holds an exclusive flock on the file until it closes it, so
// that a later run can tell a dead writer's leftover from a live one's.
#pragma once

#include "descriptor.hpp"

#include <sys/types.h>

#include <functional>
#include <string>

namespace file_output {

struct pending_file {
    int fd = -1;
    std::string dir;
    std::string program;  // names its hidden temporaries
    std::string temp;     // hidden name while one exists; empty for an unnamed file
    int signal_slot = -1; // where the signal handler finds `temp`, or -1
    pending_file() = default;
    pending_file(const pending_file&) = delete;
    pending_file& operator=(const pending_file&) = delete;
    ~pending_file();  // closes it and removes the temporary unless committed
};

// Where an unnamed file's descriptor can be reached by name, to link it.
constexpr const char* proc_fd_dir = "/proc/self/fd";

// What failed and why, as every routine here returns it.
using descriptor::failure;

// Opens a new file in dir, mode 0666 less the umask, for `program` (which
// names a hidden temporary). It is unnamed when the file system can make
// one and fd_dir/N reaches descriptor N (fd_dir is proc_fd_dir but for
// tests; without /proc it does not), else it has a hidden temporary name.
// Returns no failure, or dir's.
failure open_pending(const std::string& dir, const std::string& program, pending_file& f,
                 const std::string& fd_dir = proc_fd_dir);

// Flushes the file's data to disk, gives it the name target (in the same
// directory), replacing any file there, and flushes the directory so that
// the new name survives a power loss. Returns no failure, or target's; on
// failure no temporary name is left.
failure commit_pending(pending_file& f, const std::string& target, const std::string& fd_dir = proc_fd_dir);

// From now on, SIGINT, SIGTERM and SIGHUP (each unless ignored, as nohup
// ignores SIGHUP) remove the hidden temporaries of open pending files and
// then end the process by the same signal, so its parent sees it.
void remove_temporaries_on_signals();

// Removes from dir the hidden temporaries of `program` whose writer is no
// longer running: its PID names no live process and nothing holds the
// file's lock. A live writer's file is never removed. Returns how many
// were removed; a file that cannot be looked at is left.
int remove_stale_temporaries(const std::string& dir, const std::string& program);

// An exclusive flock, released when its descriptor is closed.
using held_lock = descriptor::held_fd;

// Takes an exclusive flock on the directory dir, a name that a rename in
// it never replaces, waiting while another process holds it; `waiting`
// (if set) is called once before the wait. Returns no failure, or dir's;
// none without a lock where the file system has no flock locks (some NFS).
failure lock_directory(const std::string& dir, held_lock& lock, const std::function<void()>& waiting = {});

}  // namespace file_output
