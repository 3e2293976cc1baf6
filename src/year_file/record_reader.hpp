// The records of a year file, read one at a time, across blocks.
//
// A year file is one header line followed by day blocks of equal byte
// length; each block is the run of records that share a date stamp. A
// record is eight whitespace-separated numbers:
//   YMD HMS T R El Az FI LG
// read exactly as C++ formatted extraction (std::num_get, classic locale)
// reads two integers and six doubles, with one difference: a number of
// more than 4096 characters is malformed at its first character, so that
// no field's length can make the reader's memory grow.
//
// Contract of the reader: a record is read by one of three paths, the
// layout of the last plain record, the plain path (fixed-point fields
// followed by whitespace) or the general path (any text). Every path
// accepts exactly what the general path accepts, with the same values, the
// same failures and the same byte offsets; the faster paths only decline,
// leaving the record to the next one. Nothing here writes anywhere.
#pragma once

#include "sample.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace year_file {

// Why a record could not be read.
enum class read_failure {
    malformed,    // a field is not a number (or is longer than 4096 characters)
    cut_short,    // the data ended inside a record
    cannot_read,  // the system refused the read; system_error says why
};

struct read_error {
    read_failure kind;
    std::int64_t offset;  // byte offset where reading stopped
    int system_error;     // the errno of a failed read; 0 for the other kinds
};

// What next() found.
enum class record_step {
    record,        // a record of the block being read
    end_of_block,  // a record with another date stamp: the first of the next block
    end_of_data,   // only whitespace was left
    error,         // see read_status::error
};

struct read_status {
    record_step step;
    read_error error;  // set only when step is error
};

// The longest text put_last writes, line feed not counted.
constexpr std::size_t record_text_max = 8 * 32;

// Reads records from a stream buffer, from its position when made on. The
// buffer must outlive the reader; the reader reads ahead of the records it
// hands out (see put_back).
class record_reader {
public:
    explicit record_reader(std::streambuf& sb);
    ~record_reader();
    record_reader(const record_reader&) = delete;
    record_reader& operator=(const record_reader&) = delete;

    // Reads the next record into s. The first record after construction or
    // a seek begins a block; a record with another date stamp than the
    // block's ends it and begins the next (end_of_block, s holding it). On
    // end_of_data and error s holds nothing of use. Fields outside the
    // reader's field set (see convert_only) may hold any value.
    inline read_status next(sample& s);

    // From the next record on, converts only the fields in `wanted` (and
    // YMD, which marks where blocks end); the records accepted, the
    // failures and the offsets stay the same. A new reader converts all.
    void convert_only(field_set wanted);

    // Moves to byte `offset` of the stream; the next record begins a
    // block. What was read ahead is kept where the offset lies in it
    // (the stream is not asked again: a file changed meanwhile is not
    // seen there), else dropped. Returns 0, or the errno of the failed
    // seek.
    int seek(std::int64_t offset);

    // Byte offset just past the last character taken.
    std::int64_t offset() const;

    // The data ended while reading (what sets eofbit for formatted input).
    bool data_ended() const;

    // Puts the stream buffer at offset(), as formatted extraction would
    // have left it. Returns 0, or the errno of the failed seek.
    int put_back();

    // The record `last`, the last one next() gave, as formatted insertion
    // writes it: its fields separated by single spaces, integers in
    // decimal, doubles as %.6g (from their digits as read, where that is
    // faster), at p, which has room for record_text_max characters.
    // Returns the end. For a reader that converts all fields.
    char* put_last(char* p, const sample& last) const;

private:
    // The reader's buffer and parse state (detail/reader_state.hpp), held
    // in place (the query makes a reader per block it scans, and a heap
    // allocation there costs a measurable share of a query).
    struct state;
    state* s_;
    // next() for a record the layout path declined. Out of line: the
    // layout path is inline with next(), so that a record in the common
    // shape costs no call.
    read_status next_other(sample& s);
    // The step of a record read: a record of the block being read, or the
    // first of the next.
    static read_status block_step(state& st, const sample& s);
    alignas(16) unsigned char storage_[2048];
};

}  // namespace year_file

#include "detail/reader_state.hpp"
