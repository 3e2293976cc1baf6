// Year file records and the scan of one day block.
//
// A year file is one header line followed by day blocks of equal byte
// length; each block is the run of sample records that share a date stamp.
// A record is eight whitespace-separated numbers:
//   YMD HMS T R El Az FI LG
// of which the scan uses YMD (date stamp, compared for equality), HMS (time
// of day packed as hh*10000 + mm*100 + ss) and El (elevation, > 0 above the
// horizon). The other fields are only echoed.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>

namespace moonrise {

// One record of a year file, the fields in file order.
struct sample {
    std::int32_t YMD, HMS;
    double T, R, El, Az, FI, LG;
};

struct time {
    std::int32_t hours;
    std::int32_t minutes;
    std::int32_t seconds;
};

// How a scan ended.
enum class scan_end {
    next_block,   // read the first record of the following block: day_size is measured
    end_of_data,  // only whitespace was left after the last complete record
    no_record,    // the block held no record at all
    bad_record,   // a field was not a number or a record was cut short
    too_long,     // the measured block length does not fit day_size
    read_error,   // the system failed to read the file (errno tells why)
};

struct day_info {
    std::optional<time> rise;         // first sample above the horizon after one below
    std::optional<time> culmination;  // strict local maximum above the horizon
    std::optional<time> setting;      // first sample below the horizon after one above
    std::int32_t day_size;            // block length in bytes, when end is next_block
    scan_end end;
    std::int64_t bad_offset;          // byte where reading failed, when end is bad_record
    bool cut_short;                   // bad_record: the data ended inside the record
    // The records whose times are reported: the sample of each event, where
    // the event was found.
    sample rise_at, culmination_at, setting_at;
};

// Called with every record of the scanned block, in file order; the next
// block's first record is not one of them.
using sample_sink = std::function<void(const sample&)>;

// Splits a packed hh*10000 + mm*100 + ss stamp (truncating division).
time split_hms(std::int32_t hms);

// Scans the day block that starts at the stream's position (leading
// whitespace allowed). Writes one echo line to out for every record read
// after the block's first two, then returns the last rise, culmination and
// setting found, and the block length measured from this block's first
// record to the next block's first record. On return the stream stands just
// past the first record of the next block. Numbers are read as formatted
// extraction reads them, with one difference: a number of more than 4096
// characters is a bad record at its first character, where the stream is
// left, so that no field's length can make the reader's memory grow.
day_info get_day_info(std::istream& file, std::ostream& out);

// The same scan without the echo, handing each record of the block to each.
day_info scan_day(std::istream& file, const sample_sink& each);

}  // namespace moonrise
