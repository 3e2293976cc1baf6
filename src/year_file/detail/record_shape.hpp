// The layout of a year file record, learnt from one record to read the
// records after it that repeat it.
//
// moongen writes every field of a column at one width, so record after
// record has the same characters at the same places, except that digits
// change. Checked against a learnt layout 16 characters at a time, such a
// record is read two fields at a time in vector registers (SSE2, which
// every x86-64 has; elsewhere every record takes the plain path) instead
// of a branch a character, and it gives what the plain reader gives for
// it: the layout is learnt only from a record that reader took, and a
// record that repeats it has the same number shapes, followed by the same
// whitespace.
#pragma once

#include "number_text.hpp"
#include "sample.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace year_file {

struct record_shape {
    // 16 characters, a lane each: a record is checked a chunk at a time,
    // in vector registers where the machine has them.
    typedef unsigned char chunk __attribute__((vector_size(16)));
    typedef signed char signed_chunk __attribute__((vector_size(16)));
    typedef long long words __attribute__((vector_size(16)));  // two parts' characters
    typedef double doubles __attribute__((vector_size(16)));   // two fields' numbers
    static constexpr int max_chunks = 6;  // records of up to 95 characters and the whitespace after (moongen's are 84)
    // One field: [sign] whole digits [. fraction digits], at most 8 of
    // each and 15 in all. Each part is read as the 8 characters that end
    // with its last digit, from offset `from` of the record (the part's
    // digits at the top, whatever comes before them below), and `mask`
    // keeps the digits' values, 0x0f over each digit's character and 0
    // elsewhere (0 throughout for a part of no digits).
    struct field {
        std::uint64_t whole_mask, fraction_mask;
        double scale;  // 10^fraction_digits
        std::uint8_t whole_from, fraction_from;
        std::uint8_t fraction_digits;
        bool negative;
        std::uint8_t index;  // a double's place among them, 0 T ... 5 LG
    };
    // Two fields converted side by side, one in each lane of the vector
    // registers: their parts' masks, whole parts in one register and
    // fraction parts in another, their scales and divisors (the scale,
    // negated for a negative field), where their parts start, and where
    // their values go.
    struct field_pair {
        words whole_mask, fraction_mask;
        doubles scale, divisor;
        std::uint8_t whole_from[2], fraction_from[2];
        std::uint8_t index[2];  // a double's place (see field); in pairs[0], the first lane is HMS
        std::uint8_t fraction_digits[2];
        bool negative[2];
    };
    bool learnt;
    // 10 * 256 + 1 in each 16-bit lane, for the first step of the digits'
    // sums. Held here rather than written as a constant: from a constant
    // the compiler makes the product five shifts and additions.
    words ten;
    // Per lane of the record, the whitespace after it and whatever
    // follows to the end of the last chunk: text holds the character to
    // repeat, '0' over a digit, and limit how far above it a character may
    // lie (9 over a digit, 0 over the rest of the record, 255 past it),
    // each with its top bit flipped, so that one signed comparison a lane
    // finds a character past its limit.
    chunk text[max_chunks];
    signed_chunk limit[max_chunks];
    field fields[8];  // YMD, HMS, T, R, El, Az, FI, LG
    // The fields read_shaped converts for the field set `planned` (none
    // is all ones), two by two: HMS and the doubles asked for, in file
    // order (the last one twice where they are odd in number).
    field_pair pairs[4];
    int pair_count;
    field_pair date_pair;  // YMD in both lanes
    int size;  // the record's characters, without the whitespace after it
    field_set planned;
    // The 8 characters that end with YMD's last digit (its whole part's,
    // which hold all its digits) in the last record read, and YMD there: a
    // block's records share them, and a record whose characters there are
    // the same has the same YMD (0 after learning: no checked record has a
    // zero byte over a digit).
    std::uint64_t date_text;
    std::int32_t date;
};

// How many characters from a record's start read_shaped may look at.
constexpr long shape_reach = 16 * record_shape::max_chunks;

// Learns the layout of the record at [first, last], from its first
// character to the whitespace after its last field, as the plain reader
// took it. A record of more than 16 * max_chunks - 1 characters, with a
// field of more digits than a field above holds or a part that ends
// within its first 8 characters, leaves no layout (learnt false); so does
// every record on a machine without the vector steps below.
void learn_shape(record_shape& shape, const char* first, const char* last);

// Pairs HMS and the doubles of `wanted` for read_shaped: what it keeps in
// the layout for `wanted`.
void plan_conversion(record_shape& shape, field_set wanted);

#if defined(__SSE2__)

// The vector steps of read_shaped, inline with it: they run for every
// record.
namespace shape_steps {

// The numbers of the pair q of fields at p, [first, second], and in
// `mantissas` their digits as whole numbers, the point left out (exact:
// at most 15 digits); ten is record_shape::ten. A part's digit values, 0 to 9 a byte, are summed in
// pairs, fours and eights, each step one multiplication that adds ten, a
// hundred or ten thousand times a lane to the lane beside it; the whole
// parts are then scaled and the fractions added, and one correctly
// rounded division by the signed scale gives what decimal_quotient gives.
[[gnu::always_inline]] inline __m128d pair_values(const char* p, __m128i ten, const record_shape::field_pair& q,
                                                  __m128d& mantissas)
{
    const auto load = [p](std::uint8_t from) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + from)); };
    __m128i whole =
        _mm_and_si128(_mm_unpacklo_epi64(load(q.whole_from[0]), load(q.whole_from[1])), __m128i(q.whole_mask));
    __m128i fraction = _mm_and_si128(_mm_unpacklo_epi64(load(q.fraction_from[0]), load(q.fraction_from[1])),
                                     __m128i(q.fraction_mask));
    // Pairs: a 16-bit lane's first digit times ten plus its second, in
    // its top byte after a product with ten (10 * 256 + 1 a lane).
    whole = _mm_srli_epi16(_mm_mullo_epi16(whole, ten), 8);
    fraction = _mm_srli_epi16(_mm_mullo_epi16(fraction, ten), 8);
    // Fours, in 32-bit lanes, then eights: [first whole, second whole,
    // first fraction, second fraction].
    const __m128i hundred = _mm_set1_epi32(1 << 16 | 100);
    const __m128i fours = _mm_packs_epi32(_mm_madd_epi16(whole, hundred), _mm_madd_epi16(fraction, hundred));
    const __m128i eights = _mm_madd_epi16(fours, _mm_set1_epi32(1 << 16 | 10000));
    mantissas = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(eights), __m128d(q.scale)),
                           _mm_cvtepi32_pd(_mm_unpackhi_epi64(eights, eights)));
    return _mm_div_pd(mantissas, __m128d(q.divisor));
}

// Stores v as the double of place `index` (0 T ... 5 LG) of s: they lie
// one after another, so the place is an offset, with no table to look up.
inline void put_double(sample& s, std::uint8_t index, double v)
{
    static_assert(offsetof(sample, LG) == offsetof(sample, T) + 5 * sizeof(double), "T ... LG lie one after another");
    std::memcpy(reinterpret_cast<unsigned char*>(&s) + offsetof(sample, T) + sizeof(double) * index, &v, sizeof v);
}

// The second lane of v.
inline double high(__m128d v)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

// The digits of lane `lane` of a pair as read, for put_last.
inline decimal lane_digits(const record_shape::field_pair& q, int lane, double mantissa)
{
    return {std::uint64_t(std::int64_t(mantissa)), q.fraction_digits[lane], q.negative[lane]};
}

// Converts the pair q of doubles at p into s, and with `keep` their
// digits into digits; returns their values.
template <bool keep>
[[gnu::always_inline]] inline __m128d convert_pair(const char* p, __m128i ten, const record_shape::field_pair& q,
                                                   sample& s, decimal digits[6])
{
    __m128d m;
    const __m128d v = pair_values(p, ten, q, m);
    put_double(s, q.index[0], _mm_cvtsd_f64(v));
    put_double(s, q.index[1], high(v));
    if (keep) {
        digits[q.index[0]] = lane_digits(q, 0, _mm_cvtsd_f64(m));
        digits[q.index[1]] = lane_digits(q, 1, high(m));
    }
    return v;
}

// Converts HMS and the planned doubles of the record at p into s, and
// with `keep` the doubles' digits into digits (for put_last). The same
// steps for every pair: no branch on a field's shape or on whether it is
// wanted, and no loop (a jump to the pairs there are). HMS's lane is put
// in T's place too (an integer field's index is 0), which T, when asked
// for, fills again from the same pair's second lane.
template <bool keep>
[[gnu::always_inline]] inline void convert_fields(const record_shape& shape, const char* p, sample& s,
                                                 decimal digits[6])
{
    const record_shape::field_pair* const q = shape.pairs;
    const __m128i ten = __m128i(shape.ten);
    s.HMS = _mm_cvttsd_si32(convert_pair<keep>(p, ten, q[0], s, digits));
    switch (shape.pair_count) {
    case 4:
        convert_pair<keep>(p, ten, q[3], s, digits);
        [[fallthrough]];
    case 3:
        convert_pair<keep>(p, ten, q[2], s, digits);
        [[fallthrough]];
    case 2:
        convert_pair<keep>(p, ten, q[1], s, digits);
        break;
    default:
        break;
    }
}

// The eight characters at p as one word, the first in the lowest byte.
inline std::uint64_t load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace shape_steps

// Reads the record at p, at least shape_reach characters from the end of
// the data, when it repeats the learnt layout (every character checked):
// YMD, HMS and the fields in `wanted` into s and, when that is all fields,
// the doubles' digits into digits, and returns the end of the record (the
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
    // converted. YMD is converted again only where its characters changed.
    const std::uint64_t date_text = shape_steps::load8(p + shape.fields[0].whole_from);
    if (date_text != shape.date_text) {
        __m128d m;
        shape.date_text = date_text;
        shape.date = _mm_cvttsd_si32(shape_steps::pair_values(p, __m128i(shape.ten), shape.date_pair, m));
    }
    s.YMD = shape.date;
    const field_set asked = wanted & all_fields;
    if (asked != shape.planned)
        plan_conversion(shape, asked);
    if (asked == all_fields)
        shape_steps::convert_fields<true>(shape, p, s, digits);
    else
        shape_steps::convert_fields<false>(shape, p, s, digits);
    return p + shape.size;
}

#else

// Without the vector steps no layout is learnt, and every record takes
// the plain path.
inline const char* read_shaped(record_shape&, const char*, field_set, sample&, decimal*)
{
    return nullptr;
}

#endif

}  // namespace year_file
