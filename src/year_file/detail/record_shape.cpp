#include "record_shape.hpp"

#include <algorithm>
#include <cstring>

namespace year_file {
namespace {

// The eight characters at p as one word, the first in the lowest byte.
std::uint64_t load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// A part's digit values (0 to 9 a byte) at the top of the word, behind
// zeros, times pair_step where its lift folds that in.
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

// The digits of a field of one word at p as one integer, the point left
// out: the whole digits moved down behind the fraction's, all summed at
// once.
inline std::uint64_t one_word_value(const char* p, const record_shape::field& f)
{
    const std::uint64_t v =
        part_digits(p, f.whole_at, f.whole_lift) >> f.whole_shift | part_digits(p, f.fraction_at, f.fraction_lift);
    return sum_paired(v * pair_step);
}

// The same for a field of two words, each part summed on its own.
inline std::uint64_t two_word_value(const char* p, const record_shape::field& f)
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

// The lift of a part of n digits, times pair_step where `paired`.
std::uint64_t lift(long n, bool paired)
{
    return n == 0 ? 0 : (std::uint64_t(1) << (64 - 8 * n)) * (paired ? pair_step : 1);
}

// Puts the doubles of `wanted` first, by their number of words, for
// read_shaped.
void plan(record_shape& shape, field_set wanted)
{
    const auto group = [wanted](const record_shape::field& f) {
        return !(wanted & field_T << f.index) ? 2 : f.one_word ? 0 : 1;
    };
    std::sort(shape.fields + 2, shape.fields + 8, [&group](const record_shape::field& a, const record_shape::field& b) {
        return group(a) != group(b) ? group(a) < group(b) : a.index < b.index;
    });
    shape.planned = wanted;
    shape.one_word_count = shape.two_word_count = 0;
    for (const record_shape::field* f = shape.fields + 2; f < shape.fields + 8; ++f) {
        shape.one_word_count += group(*f) == 0;
        shape.two_word_count += group(*f) == 1;
    }
}

// The members of sample that hold T ... LG.
constexpr double sample::*doubles[6] = {&sample::T, &sample::R, &sample::El, &sample::Az, &sample::FI, &sample::LG};

// Converts the planned doubles of the record at p into s, and with `keep`
// their digits into digits (for put_last). The same steps for every field
// of a list: no branch on a field's shape or on whether it is wanted.
template <bool keep>
void convert_doubles(const record_shape& shape, const char* p, sample& s, decimal digits[6])
{
    const record_shape::field* f = shape.fields + 2;
    for (const record_shape::field* const end = f + shape.one_word_count; f < end; ++f) {
        const std::uint64_t m = one_word_value(p, *f);
        s.*doubles[f->index] = decimal_quotient(m, f->divisor);
        if (keep)
            digits[f->index] = {m, f->fraction_digits, f->negative};
    }
    for (const record_shape::field* const end = f + shape.two_word_count; f < end; ++f) {
        const std::uint64_t m = two_word_value(p, *f);
        s.*doubles[f->index] = decimal_quotient(m, f->divisor);
        if (keep)
            digits[f->index] = {m, f->fraction_digits, f->negative};
    }
}

}  // namespace

void learn_shape(record_shape& shape, const char* first, const char* last)
{
    shape.learnt = false;
    const long n = last - first + 1;
    if (n > 16 * record_shape::max_chunks)
        return;
    const char* p = first;
    for (int i = 0; i < 8; ++i) {
        while (p < last && is_space(*p))
            ++p;
        const bool negative = *p == '-';
        p += *p == '-' || *p == '+';
        const char* const whole = p;
        while (is_digit(*p))
            ++p;
        const long whole_digits = p - whole;
        const char* fraction = p;
        if (*p == '.')
            for (fraction = ++p; is_digit(*p);)
                ++p;
        const long fraction_digits = p - fraction;
        if (whole_digits + fraction_digits == 0 || whole_digits > 8 || fraction_digits > 8 ||
            whole_digits + fraction_digits > 15)
            return;
        const bool one_word = i >= 2 && whole_digits + fraction_digits <= 8 && fraction_digits < 8;
        const double scale = exact_pow10[fraction_digits];
        shape.fields[i] = {lift(whole_digits, !one_word),
                           lift(fraction_digits, !one_word),
                           exact_pow10_int(int(fraction_digits)),
                           negative ? -scale : scale,
                           std::uint8_t(whole - first),
                           std::uint8_t(fraction - first),
                           std::uint8_t(fraction_digits),
                           std::uint8_t(8 * fraction_digits),
                           negative,
                           one_word,
                           std::uint8_t(i < 2 ? 0 : i - 2)};
    }
    if (p != last)
        return;
    for (long k = 0; k < 16 * record_shape::max_chunks; ++k) {
        const bool digit = k < n && is_digit(first[k]);
        const int text = k >= n ? 0 : digit ? '0' : static_cast<unsigned char>(first[k]);
        const int limit = k >= n ? 255 : digit ? 9 : 0;
        shape.text[k / 16][k % 16] = static_cast<unsigned char>(text ^ 0x80);
        shape.limit[k / 16][k % 16] = static_cast<signed char>(limit - 128);
    }
    shape.size = int(n - 1);
    shape.learnt = true;
    shape.planned = ~field_set(0);
    shape.date_text = 0;
}

const char* read_shaped(record_shape& shape, const char* p, field_set wanted, sample& s, decimal digits[6])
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
    const std::uint64_t date_text = load8(p + f[0].whole_at);
    if (date_text != shape.date_text) {
        shape.date_text = date_text;
        shape.date = int_value(p, f[0]);
    }
    s.YMD = shape.date;
    if (wanted & field_HMS)
        s.HMS = int_value(p, f[1]);
    const field_set asked = wanted & all_fields;
    if (asked != shape.planned)
        plan(shape, asked);
    if (asked == all_fields)
        convert_doubles<true>(shape, p, s, digits);
    else
        convert_doubles<false>(shape, p, s, digits);
    return p + shape.size;
}

}  // namespace year_file
