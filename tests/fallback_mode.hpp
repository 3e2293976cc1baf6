// Running a program where /proc/self/fd cannot be reached, so that it
// writes its files under hidden temporary names rather than unnamed
// (O_TMPFILE): in a private mount namespace of its own, an empty
// directory is mounted over its /proc/PID/fd. Nothing outside the child's
// namespace changes. Needs root (CAP_SYS_ADMIN) and unshare(1).
#pragma once

#include "run_tool.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The command line that runs argv[0] with argv[1...] in that mode, the
// empty directory made under scratch; optionally as user and group 65534
// once the mount is made. A wrapper (strace and its options) runs inside
// the namespace, around the shell that mounts and then becomes argv[0], so
// that the mount hides the descriptors of argv[0]'s own process.
inline std::vector<std::string> without_proc_fd(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                                                bool as_nobody = false, const std::vector<std::string>& wrapper = {})
{
    std::filesystem::create_directories(scratch / "empty_fd");
    std::vector<std::string> cmd{"/usr/bin/unshare", "-m", "--propagation", "private"};
    cmd.insert(cmd.end(), wrapper.begin(), wrapper.end());
    cmd.insert(cmd.end(), {"/bin/sh", "-c",
                                 std::string("mount --bind \"$0\" /proc/$$/fd && exec ") +
                                     (as_nobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") + "\"$@\"",
                                 (scratch / "empty_fd").string()});
    cmd.insert(cmd.end(), argv.begin(), argv.end());
    return cmd;
}

// Why that mode cannot be had here, or "" when it can.
inline std::string why_no_fallback_mode()
{
    if (::geteuid() != 0)
        return "a private mount namespace needs root";
    if (!std::filesystem::exists("/usr/bin/unshare") || !std::filesystem::exists("/usr/bin/setpriv"))
        return "no unshare or setpriv";
    temp_dir dir;
    const std::vector<std::string> cmd = without_proc_fd({"/bin/sh", "-c", "test ! -e /proc/self/fd/0"}, dir.path);
    const run_result r = run(cmd[0], {cmd.begin() + 1, cmd.end()}, dir.path, "");
    return r.status == 0 ? "" : "cannot hide /proc/self/fd: " + r.err;
}

// Runs argv in that mode in dir.
inline run_result run_without_proc_fd(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                                      const std::filesystem::path& scratch, run_limits limits = {},
                                      const kill_condition& kill_when = {}, bool as_nobody = false)
{
    const std::vector<std::string> cmd = without_proc_fd(argv, scratch, as_nobody);
    return run(cmd[0], {cmd.begin() + 1, cmd.end()}, dir, "", limits, kill_when);
}

}  // namespace test_support
