// The first line of a file that should be a year file, read without ever
// waiting on what is not one: how moongen's replace check and its reading
// of the Moon directory look at a header before any record is wanted.
#pragma once

#include <string>

namespace year_file {

// Reads the first line of the file at path, without its line feed, and at
// most 64 KiB of it, opening it without waiting (a FIFO never blocks).
// Returns 0, descriptor::not_a_regular_file (a FIFO, a device, a socket;
// descriptor::reason words it), or the errno (ENOENT: there is no file;
// EISDIR: a directory).
int read_first_line(const std::string& path, std::string& line);

}  // namespace year_file
