// What every program's main shares: one line on standard error for a
// failure, standard output written whole, and a run that never ends
// without a word for want of a resource.
#pragma once

#include "descriptor.hpp"

#include <string>

namespace cli {

// Writes "program: text" on standard error: what a program says of its
// run (what it took, what it wrote), which is no failure.
void say(const char* program, const std::string& text);

// Writes "program: what" on standard error; returns status.
int fail(const char* program, const std::string& what, int status);

// Writes "program: path: reason" on standard error; returns status.
int fail(const char* program, const descriptor::failure& failed, int status);

// Writes "program: note: text" on standard error: what the output leaves
// open, which is no failure.
void note(const char* program, const std::string& text);

// Writes text to standard output whole: exit_ok, or exit_failed after
// saying why not.
int put_out(const char* program, const std::string& text);

// Runs body(argc, argv) and returns its status, with SIGXFSZ ignored (past
// a file-size limit write() fails with EFBIG, reported as any failed
// write, instead of the signal ending the process) and a failed
// allocation reported as "program: out of memory", exit_failed.
int run_main(const char* program, int argc, char** argv, int (*body)(int, char**));

}  // namespace cli
