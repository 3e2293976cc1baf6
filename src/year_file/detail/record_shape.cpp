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

// 0x80 in each byte of w that is not a digit: once '0' is taken away, its
// value is over 9. No byte carries into the next.
std::uint64_t not_digits(std::uint64_t w)
{
    const std::uint64_t v = w ^ 0x3030303030303030;
    return (((v & 0x7f7f7f7f7f7f7f7f) + 0x7676767676767676) | v) & 0x8080808080808080;
}

// The number that the n digits at p make, for n from 0 to 8: the digits
// go to the top of the word, behind 8 - n zeros, and are then summed in
// pairs, fours and all eight.
std::uint64_t digits_at(const char* p, int n)
{
    if (n == 0)
        return 0;
    std::uint64_t v = (load8(p) ^ 0x3030303030303030) << (64 - 8 * n);
    v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ff;
    v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffff;
    return (v * 10000 + (v >> 32)) & 0xffffffff;
}

// The field's digits at p as one integer, the point left out.
std::uint64_t value(const char* p, const record_shape::field& f)
{
    static constexpr std::uint64_t scale[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    return digits_at(p + f.whole, f.whole_digits) * scale[f.fraction_digits] +
           digits_at(p + f.fraction, f.fraction_digits);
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
        f = {std::uint8_t(whole - first), std::uint8_t(whole_digits), std::uint8_t(fraction - first),
             std::uint8_t(fraction_digits), f.negative};
    }
    if (p != last)
        return;
    std::memset(shape.text, 0, sizeof shape.text);
    std::memset(shape.fixed, 0, sizeof shape.fixed);
    std::memset(shape.digit, 0, sizeof shape.digit);
    for (long k = 0; k < n; ++k) {
        const int bit = int(8 * (k % 8));
        if (is_digit(first[k])) {
            shape.digit[k / 8] |= std::uint64_t(0x80) << bit;
        } else {
            shape.text[k / 8] |= std::uint64_t(static_cast<unsigned char>(first[k])) << bit;
            shape.fixed[k / 8] |= std::uint64_t(0xff) << bit;
        }
    }
    shape.size = int(n - 1);
    shape.words = int((n + 7) / 8);
}

const char* read_shaped(const record_shape& shape, const char* p, sample& s, decimal digits[6])
{
    if (shape.words == 0)
        return nullptr;
    std::uint64_t wrong = 0;
    for (int i = 0; i < shape.words; ++i) {
        const std::uint64_t w = load8(p + 8 * i);
        wrong |= ((w ^ shape.text[i]) & shape.fixed[i]) | (not_digits(w) & shape.digit[i]);
    }
    if (wrong != 0)
        return nullptr;
    std::uint64_t m[8];
    for (int i = 0; i < 8; ++i)
        m[i] = value(p, shape.fields[i]);
    const record_shape::field* const f = shape.fields;
    s.YMD = std::int32_t(m[0]) * (f[0].negative ? -1 : 1);
    s.HMS = std::int32_t(m[1]) * (f[1].negative ? -1 : 1);
    double* const fields[6] = {&s.T, &s.R, &s.El, &s.Az, &s.FI, &s.LG};
    for (int i = 0; i < 6; ++i) {
        digits[i] = {m[i + 2], f[i + 2].fraction_digits, f[i + 2].negative};
        *fields[i] = decimal_value(digits[i]);
    }
    return p + shape.size;
}

}  // namespace year_file
