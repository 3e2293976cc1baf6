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
#include "day_scan.hpp"

#include <cstdint>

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
    // part's digit values at the top of a word behind zeros (lift 2^(64 -
    // 8 * digits), a shift left that drops what follows the digits; 0 for
    // no digits), or, for a field not joined into one word, leave them
    // times pair_step, the first step of their sum folded in.
    struct field {
        std::uint64_t whole_lift, fraction_lift;
        std::uint64_t scale;  // 10^fraction_digits
        double divisor;       // scale, negated for a negative field (see decimal_quotient)
        std::uint8_t whole_at, fraction_at;
        std::uint8_t fraction_digits;
        std::uint8_t whole_shift;  // 8 * fraction_digits: puts the whole digits behind the fraction's
        bool negative;
        bool one_word;  // a double of at most 8 digits, fewer than 8 after the point: its parts joined into one word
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
    // for of one word, then those of two, each in file order, then the
    // rest.
    field fields[8];
    int size;  // the record's characters, without the whitespace after it
    field_set planned;
    int one_word_count, two_word_count;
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

// Reads the record at p, at least shape_reach characters from the end of
// the data, when it repeats the learnt layout (every character checked):
// YMD and the fields in `wanted` into s and, when that is all fields, the
// doubles' digits into digits, and returns the end of the record (the
// whitespace after it). nullptr, with s and digits unspecified, for a
// record that does not repeat it, or when no layout is learnt. Keeps in
// shape what it worked out for `wanted` and the last YMD.
const char* read_shaped(record_shape& shape, const char* p, field_set wanted, sample& s, decimal digits[6]);

}  // namespace year_file
