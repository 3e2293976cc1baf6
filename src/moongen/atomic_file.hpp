// A file that appears under its name only once it is complete: written
// unnamed (O_TMPFILE) or under a hidden temporary name, then renamed over
// the target, so a failed or killed run never leaves a partial file there.
#pragma once

#include <string>

namespace moongen {

struct pending_file {
    int fd = -1;
    std::string dir;
    std::string temp;  // hidden name while one exists; empty for an unnamed file
    pending_file() = default;
    pending_file(const pending_file&) = delete;
    pending_file& operator=(const pending_file&) = delete;
    ~pending_file();  // closes it and removes the temporary unless committed
};

// Opens a new file in dir. Returns 0 or the errno.
int open_pending(const std::string& dir, pending_file& f);

// Flushes the file to disk and gives it the name target (in the same
// directory), replacing any file there. Returns 0 or the errno.
int commit_pending(pending_file& f, const std::string& target);

}  // namespace moongen
