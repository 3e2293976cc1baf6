#include "record_shape.hpp"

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

// A part's digit values (0 to 9 a byte) at the top of the word, behind zeros.
inline std::uint64_t part_digits(const char* p, const record_shape::part& d)
{
    return ((load8(p + d.at) ^ 0x3030303030303030) << d.shift) & d.mask;
}

// The number that the digit values of a word make, the first digit in
// the lowest byte: summed in pairs, fours and all eight.
inline std::uint64_t sum_digits(std::uint64_t v)
{
    v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ff;
    v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffff;
    return (v * 10000 + (v >> 32)) & 0xffffffff;
}

// The field's digits at p as one integer, the point left out: where they
// fit, the whole digits moved down behind the fraction's and all summed
// at once.
inline std::uint64_t value(const char* p, const record_shape::field& f)
{
    const std::uint64_t whole = part_digits(p, f.whole), fraction = part_digits(p, f.fraction);
    if (f.one_word)
        return sum_digits(whole >> (8 * f.fraction_digits) | fraction);
    return sum_digits(whole) * f.scale + sum_digits(fraction);
}

// The part of n digits at offset `at`.
record_shape::part part_at(long at, long n)
{
    return {std::uint8_t(at), std::uint8_t(n == 0 ? 0 : 64 - 8 * n), n == 0 ? 0 : ~std::uint64_t(0)};
}

}  // namespace

void learn_shape(record_shape& shape, const char* first, const char* last)
{
    shape.words = 0;
    const long n = last - first + 1;
    if (n > 8 * record_shape::max_words)
        return;
    const char* p = first;
    for (record_shape::field& f : shape.fields) {
        while (p < last && is_space(*p))
            ++p;
        f.negative = *p == '-';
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
        f = {part_at(whole - first, whole_digits), part_at(fraction - first, fraction_digits),
             exact_pow10_int(int(fraction_digits)), std::uint8_t(fraction_digits), f.negative,
             whole_digits + fraction_digits <= 8 && fraction_digits < 8};
    }
    if (p != last)
        return;
    std::memset(shape.text, 0, sizeof shape.text);
    std::memset(shape.limit, 0, sizeof shape.limit);
    std::memset(shape.check, 0, sizeof shape.check);
    for (long k = 0; k < n; ++k) {
        const int bit = int(8 * (k % 8));
        const bool digit = is_digit(first[k]);
        const unsigned char c = digit ? '0' : static_cast<unsigned char>(first[k]);
        shape.text[k / 8] |= std::uint64_t(c) << bit;
        shape.limit[k / 8] |= std::uint64_t(digit ? 0x76 : 0x7f) << bit;
        shape.check[k / 8] |= std::uint64_t(0x80) << bit;
    }
    shape.size = int(n - 1);
    shape.words = int((n + 7) / 8);
}

const char* read_shaped(const record_shape& shape, const char* p, field_set wanted, sample& s, decimal digits[6])
{
    if (shape.words == 0)
        return nullptr;
    std::uint64_t wrong = 0;
    for (int i = 0; i < shape.words; ++i) {
        // A byte's difference from the text, 0 to 255: with the top bit
        // kept aside, adding the limit carries into no other byte.
        const std::uint64_t v = load8(p + 8 * i) ^ shape.text[i];
        wrong |= (((v & 0x7f7f7f7f7f7f7f7f) + shape.limit[i]) | v) & shape.check[i];
    }
    if (wrong != 0)
        return nullptr;
    // Every character is checked above; only the fields asked for are
    // converted, a branch each that goes the same way record after record.
    const record_shape::field* const f = shape.fields;
    if (wanted & field_YMD)
        s.YMD = std::int32_t(value(p, f[0])) * (f[0].negative ? -1 : 1);
    if (wanted & field_HMS)
        s.HMS = std::int32_t(value(p, f[1])) * (f[1].negative ? -1 : 1);
    static constexpr double sample::*fields[6] = {&sample::T, &sample::R, &sample::El,
                                                  &sample::Az, &sample::FI, &sample::LG};
    // The digits are kept for put_last, which only a reader of all fields
    // calls.
    const bool keep = wanted == all_fields;
    for (field_set left = (wanted & all_fields) >> 2; left != 0; left &= left - 1) {
        const int i = __builtin_ctz(left);
        const decimal d{value(p, f[i + 2]), f[i + 2].fraction_digits, f[i + 2].negative};
        s.*fields[i] = decimal_value(d);
        if (keep)
            digits[i] = d;
    }
    return p + shape.size;
}

}  // namespace year_file
