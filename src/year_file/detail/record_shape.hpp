// The layout of a year file record, learnt from one record to read the
// records after it that repeat it.
//
// moongen writes every field of a column at one width, so record after
// record has the same characters at the same places, except that digits
// change. Checked against a learnt layout 16 characters at a time, such a
// record is read with a few word operations a field instead of a branch a
// character, and it gives what the plain reader gives for it: the layout
// is learnt only from a record that reader took, and a record that repeats
// it has the same number shapes, followed by the same whitespace.
#pragma once

#include "number_text.hpp"
#include "sample.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace year_file {

struct record_shape {
    // 16 characters, a lane each: a record is checked a chunk at a time,
    // in vector registers where the machine has them.
    typedef unsigned char chunk __attribute__((vector_size(16)));
    typedef signed char signed_chunk __attribute__((vector_size(16)));
    static constexpr int max_chunks = 8;  // records of up to 127 characters and the whitespace after
    // One field: [sign] whole digits [. fraction digits], at most 8 of
    // each and 15 in all. Each part's digits: the 8 characters from
    // offset `at` of the record, each less '0', times `lift` leave the
    // part's digit values at the top of a word behind zeros, times
    // pair_step, the first step of their sum folded in (lift 2^(64 - 8 *
    // digits) * pair_step, a shift left that drops what follows the
    // digits; 0 for no digits). Each part is summed on its own: joining a
    // short field's two parts into one word saved less than the second
    // loop over the fields cost.
    struct field {
        std::uint64_t whole_lift, fraction_lift;
        std::uint64_t scale;  // 10^fraction_digits
        double divisor;       // scale, negated for a negative field (see decimal_quotient)
        std::uint8_t whole_at, fraction_at;
        std::uint8_t fraction_digits;
        bool negative;
        std::uint8_t index;  // a double's place among them, 0 T ... 5 LG
    };
    bool learnt;
    // Per lane of the record, the whitespace after it and whatever
    // follows to the end of the last chunk: text holds the character to
    // repeat, '0' over a digit, and limit how far above it a character may
    // lie (9 over a digit, 0 over the rest of the record, 255 past it),
    // each with its top bit flipped, so that one signed comparison a lane
    // finds a character past its limit.
    chunk text[max_chunks];
    signed_chunk limit[max_chunks];
    // YMD, HMS, then the doubles in the order read_shaped converts them
    // for the field set `planned` (none is all ones): first those asked
    // for, in file order, then the rest.
    field fields[8];
    int size;  // the record's characters, without the whitespace after it
    field_set planned;
    int converted_count;  // the doubles asked for
    // The 8 characters from YMD's first digit in the last record read, and
    // YMD there: a block's records share them, and a record whose
    // characters there are the same has the same YMD (0 after learning:
    // no checked record has a zero byte over a digit).
    std::uint64_t date_text;
    std::int32_t date;
};

// How many characters from a record's start read_shaped may look at.
constexpr long shape_reach = 16 * record_shape::max_chunks + 8;

// Learns the layout of the record at [first, last], from its first
// character to the whitespace after its last field, as the plain reader
// took it. A record of more than 16 * max_chunks - 1 characters, or with a
// field of more digits than a field above holds, leaves no layout (learnt false).
void learn_shape(record_shape& shape, const char* first, const char* last);

// Puts the doubles of `wanted` first, by their number of words, for
// read_shaped: what it keeps in the layout for `wanted`.
void plan_conversion(record_shape& shape, field_set wanted);

// The word steps of read_shaped, inline with it: it runs for every record.
namespace shape_steps {

// The eight characters at p as one word, the first in the lowest byte.
inline std::uint64_t load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// A part's digit values (0 to 9 a byte) at the top of the word, behind
// zeros, times pair_step as its lift folds that in.
inline std::uint64_t part_digits(const char* p, std::uint8_t at, std::uint64_t lift)
{
    return (load8(p + at) ^ 0x3030303030303030) * lift;
}

// The digit values of a word, the first in the lowest byte, are summed in
// pairs, fours and all eight, each step one multiplication that adds ten,
// a hundred or ten thousand times a lane to the lane above it (no lane
// carries into the next), then a shift and a mask that keep the sums.
constexpr std::uint64_t pair_step = 10 << 8 | 1;

// The number from the digit values of a word times pair_step.
inline std::uint64_t sum_paired(std::uint64_t v)
{
    v = v >> 8 & 0x00ff00ff00ff00ff;
    v = (v * (100 << 16 | 1)) >> 16 & 0x0000ffff0000ffff;
    return (v * (std::uint64_t(10000) << 32 | 1)) >> 32;
}

// The digits of a field at p as one integer, the point left out.
inline std::uint64_t field_value(const char* p, const record_shape::field& f)
{
    return sum_paired(part_digits(p, f.whole_at, f.whole_lift)) * f.scale +
           sum_paired(part_digits(p, f.fraction_at, f.fraction_lift));
}

// An integer field (whole digits alone) at p.
inline std::int32_t int_value(const char* p, const record_shape::field& f)
{
    const std::int32_t v = std::int32_t(sum_paired(part_digits(p, f.whole_at, f.whole_lift)));
    return f.negative ? -v : v;
}

// Stores v as the double of place `index` (0 T ... 5 LG) of s: they lie
// one after another, so the place is an offset, with no table to look up.
inline void put_double(sample& s, std::uint8_t index, double v)
{
    static_assert(offsetof(sample, LG) == offsetof(sample, T) + 5 * sizeof(double), "T ... LG lie one after another");
    std::memcpy(reinterpret_cast<unsigned char*>(&s) + offsetof(sample, T) + sizeof(double) * index, &v, sizeof v);
}

// Converts the planned doubles of the record at p into s, and with `keep`
// their digits into digits (for put_last). The same steps for every field
// of a list: no branch on a field's shape or on whether it is wanted.
template <bool keep>
inline void convert_doubles(const record_shape& shape, const char* p, sample& s, decimal digits[6])
{
    const record_shape::field* f = shape.fields + 2;
    for (const record_shape::field* const end = f + shape.converted_count; f < end; ++f) {
        const std::uint64_t m = field_value(p, *f);
        put_double(s, f->index, decimal_quotient(m, f->divisor));
        if (keep)
            digits[f->index] = {m, f->fraction_digits, f->negative};
    }
}

}  // namespace shape_steps

// Reads the record at p, at least shape_reach characters from the end of
// the data, when it repeats the learnt layout (every character checked):
// YMD and the fields in `wanted` into s and, when that is all fields, the
// doubles' digits into digits, and returns the end of the record (the
// whitespace after it). nullptr, with s and digits unspecified, for a
// record that does not repeat it, or when no layout is learnt. Keeps in
// shape what it worked out for `wanted` and the last YMD.
[[gnu::always_inline]] inline const char* read_shaped(record_shape& shape, const char* p, field_set wanted, sample& s, decimal digits[6])
{
    if (!shape.learnt)
        return nullptr;
    // A lane's distance above the text, 0 to 255 (a character below it
    // wraps round), less 128 as the flipped top bit of the text makes it,
    // is compared with the limit less 128: all lanes of all chunks at once,
    // whatever the record's length, with no branch.
    record_shape::signed_chunk over{};
    for (int i = 0; i < record_shape::max_chunks; ++i) {
        record_shape::chunk c;
        std::memcpy(&c, p + 16 * i, sizeof c);
        over |= record_shape::signed_chunk(c - shape.text[i]) > shape.limit[i];
    }
    std::uint64_t wrong[2];
    std::memcpy(wrong, &over, sizeof wrong);
    if ((wrong[0] | wrong[1]) != 0)
        return nullptr;
    // Every character is checked above; only the fields asked for are
    // converted. YMD is summed again only where its characters changed.
    const record_shape::field* const f = shape.fields;
    const std::uint64_t date_text = shape_steps::load8(p + f[0].whole_at);
    if (date_text != shape.date_text) {
        shape.date_text = date_text;
        shape.date = shape_steps::int_value(p, f[0]);
    }
    s.YMD = shape.date;
    if (wanted & field_HMS)
        s.HMS = shape_steps::int_value(p, f[1]);
    const field_set asked = wanted & all_fields;
    if (asked != shape.planned)
        plan_conversion(shape, asked);
    if (asked == all_fields)
        shape_steps::convert_doubles<true>(shape, p, s, digits);
    else
        shape_steps::convert_doubles<false>(shape, p, s, digits);
    return p + shape.size;
}

}  // namespace year_file
