// A year file looked up by date: the header line, then block n (ordinal day
// n, block 0 being the last date of the previous year) at headsize + n *
// day_size, the block length measured on the file itself.
//
// Each step returns an empty string when it succeeds, or the reason it
// failed, for a "prog: path: reason" line.
#pragma once

#include "record_reader.hpp"
#include "day_scan.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace year_file {

struct year_table {
    std::string header;      // the first line, without its line feed
    std::int64_t headsize;   // byte offset just past the header's line feed
    std::int32_t day_size;   // byte length of one day block
};

// The longest header line, line feed not counted: a longer one is refused
// rather than read, so that no file can make it take much memory.
constexpr std::size_t max_header = 65536;

// Opens the year file at path into file: 0, or the errno of the failed
// open; ESPIPE for a FIFO, which is looked at without waiting
// first, since its open would wait for a writer and no seek to a date's
// block could follow it.
int open_year_stream(const std::string& path, std::ifstream& file);

// "cannot open: <the system's reason>" for an opener's errno, or "cannot
// seek: Illegal seek" for open_year_stream's ESPIPE.
std::string open_failure(int system_error);

// Reads the header line of a file that opened; the stream is left at
// block 0.
std::string read_header(std::istream& file, year_table& table);

// Takes day_size from the scan of block 0 (get_day_info's, or
// measure_block's).
std::string block_length(const day_info& first_day, year_table& table);

// Scans block 0 from the reader's position, as get_day_info does but
// without its trace, for block_length.
day_info measure_block(record_reader& reader);

// Puts the stream at the block of ordinal day `ordinal`.
std::string seek_block(std::istream& file, const year_table& table, std::int64_t ordinal);

// Puts the reader at the block of ordinal day `ordinal`.
std::string seek_block(record_reader& reader, const year_table& table, std::int64_t ordinal);

// Why a record could not be read: "malformed record at byte N", "record
// cut short at byte N", "cannot read: <reason>".
std::string read_error_text(const read_error& error);

// "no block for day N".
std::string no_block(std::int64_t ordinal);

// Why a block's first record, stamped ymd, is not of the date that block
// `ordinal` of year's file stands for ("block 356 is dated 20251222, not
// 20261222"); empty when it is.
std::string block_date_failure(std::int32_t year, std::int64_t ordinal, std::int64_t ymd);

// Why the scan of the block of ordinal day `ordinal` gave no answer; empty
// when it did (the end of the data after the block is an answer: the file's
// last block ends there).
std::string date_block_failure(const day_info& info, std::int64_t ordinal);

}  // namespace year_file
