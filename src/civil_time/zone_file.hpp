// The files of the system's tz database, checked before the date/tz library
// reads them. The library trusts what it reads: a compiled zone file cut
// short makes it throw at the zone's first use, one that is not a zone file
// stops the process on an assertion, and a FIFO in a file's place makes it
// wait for ever. Here each file is read once, without waiting, and checked
// against the format (TZif, RFC 8536) as far as the library relies on it.
#pragma once

#include <string>

namespace civil_time {

// The directory the library reads the database from, as it chooses it:
// /usr/share/zoneinfo/uclibc where that is a directory, else
// /usr/share/zoneinfo.
std::string zoneinfo_dir();

// What a compiled zone file gives beyond what the library reads from it,
// or why the file cannot be used.
struct tzif_reading {
    std::string error;   // empty when the library can read the file and trust what it reads
    std::string footer;  // the POSIX TZ string for times past the last listed change ("" if none)
};

// Checks the whole content of a compiled zone file: its headers, that it
// holds every byte its counts call for, that its changes run forward in
// time, that each refers to a type the file lists, that offsets stay
// within 25 hours of UTC and that abbreviations end within the file; from
// version 2 on, its closing TZ string on a line of its own.
tzif_reading check_tzif(const std::string& bytes);

// Reads and checks the compiled zone file at path: a regular file (a FIFO
// or a device is refused without being read) of at most 1 MiB.
tzif_reading read_zone_file(const std::string& path);

// Checks the files that the library reads when it first lists the
// database: the leap-second table and the version notes, where they
// exist, must be regular files, and the table's lines comments or Leap
// lines (any other line the library copies to standard error). Returns ""
// or "PATH: why".
std::string check_database_files(const std::string& dir);

}  // namespace civil_time
