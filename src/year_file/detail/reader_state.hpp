// The record reader's state, and the layout path of next(), inline with
// its callers: it runs for every record.
//
// Included by record_reader.hpp, after the reader's declaration; nothing
// else includes it.
#pragma once

#include "record_reader.hpp"
#include "record_shape.hpp"
#include "number_text.hpp"

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <vector>

namespace year_file {
namespace detail {

// Reads the stream in large chunks into a buffer of its own and parses the
// numbers there, accepting and consuming exactly the characters that
// formatted extraction (std::num_get in the classic locale) would, so that
// values, failures and positions are those of operator>>, at a fraction of
// the cost.
struct reader {
    std::streambuf* sb;
    std::int64_t base;       // stream offset of buf[0]
    std::vector<char> buf;
    std::size_t pos, len;    // next character, end of the data in buf
    bool exhausted;          // the stream has no more data
    bool at_end;             // the data ended while reading
    bool plain;              // the last record took a fast path: its doubles' digits are in digits
    bool space_at_pos;       // the layout path read the last record: the character at pos is the whitespace after it
    field_set wanted;        // the fields the layout path converts (YMD always)
    decimal digits[6];       // T, R, El, Az, FI, LG as written
    record_shape shape;      // the layout of the last record the plain path read
};

}  // namespace detail

struct record_reader::state {
    detail::reader r;
    bool in_block;       // a block's first record has been read
    std::int32_t block_YMD;  // its date stamp
};

namespace detail {

// The common record, read by the layout of the last plain one: skips the
// whitespace before it within the buffer, up to a layout's reach from the
// end of the data there, and reads the record after it if it repeats the
// layout. False, with at most whitespace taken, for anything else, which
// read_sample then reads.
[[gnu::always_inline]] inline bool read_by_shape(reader& r, sample& s)
{
    // Here the whitespace is skipped without a refill's checks; anywhere
    // else skip_space and ensure see to it.
    // `room`: the index below which a layout's reach lies within the data.
    const char* const data = r.buf.data();
    const std::ptrdiff_t room = std::ptrdiff_t(r.len) - shape_reach;
    // After a record the layout read, the character at pos is the
    // whitespace after it, which the layout checked: taken without a look.
    std::ptrdiff_t i = std::ptrdiff_t(r.pos) + r.space_at_pos;
    while (i < room && is_space(data[i]))
        ++i;
    r.pos = std::size_t(i);
    if (i >= room)
        return false;
    const char* const end = read_shaped(r.shape, data + i, r.wanted, s, r.digits);
    if (!end)
        return false;
    r.pos = std::size_t(end - data);
    r.plain = r.space_at_pos = true;
    return true;
}

}  // namespace detail

inline read_status record_reader::block_step(state& st, const sample& s)
{
    if (st.in_block && s.YMD == st.block_YMD)
        return {record_step::record, {}};
    const bool first = !st.in_block;
    st.in_block = true;
    st.block_YMD = s.YMD;
    return {first ? record_step::record : record_step::end_of_block, {}};
}

[[gnu::always_inline]] inline read_status record_reader::next(sample& s)
{
    return detail::read_by_shape(s_->r, s) ? block_step(*s_, s) : next_other(s);
}

}  // namespace year_file
