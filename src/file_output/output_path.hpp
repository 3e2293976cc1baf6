// What a named output is, and writing it as tools that write a named
// output do: a regular file is replaced whole (keeping its mode), a
// symlink's target is what gets replaced, and a device, FIFO or socket is
// written to directly, never renamed over.
#pragma once

#include "descriptor.hpp"

#include <sys/types.h>

#include <string>

namespace file_output {

// What failed and why, as every routine here returns it.
using descriptor::failure;

enum class output_kind {
    new_file,  // nothing there yet (or a dangling symlink's target)
    regular,   // an existing regular file
    stream,    // a character device, a FIFO or a socket
};

struct output_target {
    std::string path;  // the name to write: symlinks followed
    output_kind kind = output_kind::new_file;
    mode_t mode = 0;   // an existing regular file's permission bits
    uid_t uid = 0;     // and its owner
    gid_t gid = 0;
};

// What path names, following symlinks (a relative link from the link's own
// directory). Returns no failure, or path's: the system's words for a
// directory (EISDIR), for a path whose directory does not exist (ENOENT,
// ENOTDIR), after 40 links (ELOOP), or lstat's; "not a regular file" for a
// block device, which is neither replaced nor written over.
failure resolve_output(const std::string& path, output_target& target);

// The directory that holds target.path ("." for a bare name).
std::string directory_of(const std::string& path);

// Gives the pending file on descriptor fd the mode, and where allowed the
// owner, of the regular file it is to replace; nothing for a new file.
// Returns no failure, or target.path's.
failure adopt_mode(int fd, const output_target& target);

// Writes bytes to the output named path for `program` (naming its hidden
// temporaries): whole or not at all to a new name or a regular file, in
// full to a stream; to standard output itself when path names the same
// file (so /dev/stdout works on a socket too). Before a file is made, the
// program's temporaries that dead runs left in its directory (SIGKILL, a
// power loss) are removed (remove_stale_temporaries). Returns no failure,
// or path's, whatever part of the writing failed.
failure write_output(const std::string& path, const std::string& program, const std::string& bytes);

}  // namespace file_output
