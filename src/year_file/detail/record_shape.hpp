// The layout of a year file record, learnt from one record to read the
// records after it that repeat it.
//
// moongen writes every field of a column at one width, so record after
// record has the same characters at the same places, except that digits
// change. Checked against a learnt layout a word at a time, such a record
// is read with a few word operations a field instead of a branch a
// character, and it gives what the plain reader gives for it: the layout
// is learnt only from a record that reader took, and a record that repeats
// it has the same number shapes, followed by the same whitespace.
#pragma once

#include "number_text.hpp"
#include "day_scan.hpp"

#include <cstdint>

namespace year_file {

struct record_shape {
    static constexpr int max_words = 16;  // records of up to 127 characters and the whitespace after
    // The digits of one part of a field, at most 8: the 8 characters from
    // offset `at` of the record, shifted left by `shift` bits and masked,
    // leave the part's digits at the top of a word (no digits: mask 0).
    struct part {
        std::uint8_t at, shift;
        std::uint64_t mask;
    };
    // One field: [sign] whole digits [. fraction digits], at most 8 of
    // each and 15 in all.
    struct field {
        part whole, fraction;
        std::uint64_t scale;  // 10^fraction_digits
        std::uint8_t fraction_digits;
        bool negative;
        bool one_word;  // at most 8 digits in all, fewer than 8 after the point: summed as one word
    };
    int words;  // 0: no layout learnt; else the 8-character words the record spans
    // Per word of the record and the whitespace after it, a byte each:
    // text holds the character to repeat, '0' over a digit; added to the
    // character's difference from it, `limit` sets the top bit where the
    // difference is too large (over 9 for a digit, over 0 for the rest);
    // `check` has 0x80 over every character of the record.
    std::uint64_t text[max_words], limit[max_words], check[max_words];
    field fields[8];  // YMD HMS T R El Az FI LG
    int size;         // the record's characters, without the whitespace after it
};

// How many characters from a record's start read_shaped may look at.
constexpr long shape_reach = 8 * record_shape::max_words + 8;

// Learns the layout of the record at [first, last], from its first
// character to the whitespace after its last field, as the plain reader
// took it. A record of more than 8 * max_words - 1 characters, or with a
// field of more digits than a field above holds, leaves no layout (words 0).
void learn_shape(record_shape& shape, const char* first, const char* last);

// Reads the record at p, at least shape_reach characters from the end of
// the data, when it repeats the learnt layout (every character checked):
// the fields in `wanted` into s and, when that is all fields, the
// doubles' digits into digits, and returns the end of the record (the
// whitespace after it). nullptr, with s and digits unspecified, for a
// record that does not repeat it, or when no layout is learnt.
const char* read_shaped(const record_shape& shape, const char* p, field_set wanted, sample& s, decimal digits[6]);

}  // namespace year_file
