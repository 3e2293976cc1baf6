// The exit statuses of every program of the project, as README.md and the
// man pages list them.
#pragma once

namespace cli {

enum exit_status {
    exit_ok = 0,      // done
    exit_failed = 1,  // a year-file or I/O problem (or standard output could not be written)
    exit_usage = 2,   // bad arguments or input: one line saying which
};

}  // namespace cli
