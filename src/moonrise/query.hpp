// The date query: from a date on standard input to rise, culmination and
// setting read from that year's file, Moon/moonYYYY.dat.
#pragma once

#include "exit_status.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace moonrise {

// A year file as an opener gives it: the stream, or the errno of the
// failed open (and then no stream).
struct opened_file {
    std::unique_ptr<std::istream> stream;
    int error;
};

// Opens a year file for reading by its path.
using year_file_opener = std::function<opened_file(const std::string& path)>;

// The year file in the file system, the path relative to the working
// directory.
opened_file open_year_file(const std::string& path);

// Runs one query: reads "year month day" from in, reads that year's file
// as open gives it, writes the trace and the three times to out (one
// flushed line each) and any failure as one line to err. Returns the exit
// status (cli::exit_status).
int run_query(std::istream& in, std::ostream& out, std::ostream& err, const year_file_opener& open);

}  // namespace moonrise
