// A file that appears under its name only once it is complete: written
// unnamed (O_TMPFILE) or under a hidden temporary name, then renamed over
// the target, so a failed or killed run never leaves a partial file there.
#pragma once

#include <string>

namespace file_output {

struct pending_file {
    int fd = -1;
    std::string dir;
    std::string temp;  // hidden name while one exists; empty for an unnamed file
    pending_file() = default;
    pending_file(const pending_file&) = delete;
    pending_file& operator=(const pending_file&) = delete;
    ~pending_file();  // closes it and removes the temporary unless committed
};

// Where an unnamed file's descriptor can be reached by name, to link it.
constexpr const char* proc_fd_dir = "/proc/self/fd";

// Opens a new file in dir, mode 0666 less the umask. It is unnamed when the
// file system can make one and fd_dir/N reaches descriptor N (fd_dir is
// proc_fd_dir but for tests; without /proc it does not), else it has a
// hidden temporary name. Returns 0 or the errno.
int open_pending(const std::string& dir, pending_file& f, const std::string& fd_dir = proc_fd_dir);

// Flushes the file to disk, gives it the name target (in the same
// directory), replacing any file there, and flushes the directory so that
// the new name survives a power loss. Returns 0 or the errno.
int commit_pending(pending_file& f, const std::string& target, const std::string& fd_dir = proc_fd_dir);

// Reads the first line of the file at path, without its line feed, and at
// most 64 KiB of it. Returns 0, or the errno (ENOENT: there is no file).
int read_first_line(const std::string& path, std::string& line);

}  // namespace file_output
