// moonrise's day scan: the events of one day block as moonrise reports
// them, with the trace of the records it read.
//
// The scan reads the block through the record reader and decides the
// events with the event finder's within_block rule; it is the one place
// that writes the trace (an echo line for every record read after the
// block's first two, the next block's first record included).
#pragma once

#include "event_finder.hpp"
#include "record_reader.hpp"
#include "stamps.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>

namespace year_file {

// How a scan ended.
enum class scan_end {
    next_block,   // read the first record of the following block: day_size is measured
    end_of_data,  // only whitespace was left after the last complete record
    no_record,    // the block held no record at all
    bad_record,   // a field was not a number or a record was cut short: error says where
    too_long,     // the measured block length does not fit day_size
    read_error,   // the system failed to read the file: error says why
};

struct day_info {
    std::optional<time> rise;         // first sample above the horizon after one below
    std::optional<time> culmination;  // strict local maximum above the horizon
    std::optional<time> setting;      // first sample below the horizon after one above
    std::int32_t day_size;            // block length in bytes when end is next_block, else 0
    scan_end end;
    read_error error;                 // when end is bad_record or read_error; else zero
    // The records whose times are reported: the sample of each event, where
    // the event was found.
    sample rise_at, culmination_at, setting_at;
    std::int32_t first_YMD;  // the date stamp of the block's first record, when it had one; else 0
};

// How the scan of a block ended, from the reader's step r that ended it (any
// but a record): its failure, the end of the data, or the next block's
// first record, whose end at next_end less first_end (that of the block's
// own first record) is the block length. No events are set.
day_info block_end(const read_status& r, std::int64_t first_end, std::int64_t next_end);


// Scans the day block that starts at the stream's position (leading
// whitespace allowed). Writes one echo line to out (flushed) for every
// record read after the block's first two, then returns the last rise,
// culmination and setting found, and the block length measured from this
// block's first record to the next block's first record. On return the
// stream stands just past the last character taken (past the first record
// of the next block), at end of file when the data ran out.
day_info get_day_info(std::istream& file, std::ostream& out);

}  // namespace year_file
