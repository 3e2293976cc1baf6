#include "record_shape.hpp"

#include <algorithm>
#include <cstring>

namespace year_file {
namespace {

using shape_steps::pair_step;

// The lift of a part of n digits.
std::uint64_t lift(long n)
{
    return n == 0 ? 0 : (std::uint64_t(1) << (64 - 8 * n)) * pair_step;
}

}  // namespace

void plan_conversion(record_shape& shape, field_set wanted)
{
    const auto group = [wanted](const record_shape::field& f) {
        return !(wanted & field_T << f.index) ? 1 : 0;
    };
    std::sort(shape.fields + 2, shape.fields + 8, [&group](const record_shape::field& a, const record_shape::field& b) {
        return group(a) != group(b) ? group(a) < group(b) : a.index < b.index;
    });
    shape.planned = wanted;
    shape.converted_count = 0;
    for (const record_shape::field* f = shape.fields + 2; f < shape.fields + 8; ++f)
        shape.converted_count += group(*f) == 0;
}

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
        const double scale = exact_pow10[fraction_digits];
        shape.fields[i] = {lift(whole_digits),
                           lift(fraction_digits),
                           exact_pow10_int(int(fraction_digits)),
                           negative ? -scale : scale,
                           std::uint8_t(whole - first),
                           std::uint8_t(fraction - first),
                           std::uint8_t(fraction_digits),
                           negative,
                           std::uint8_t(i < 2 ? 0 : i - 2)};
    }
    if (p != last)
        return;
    // A chunk at a time, as read_shaped checks them: a record is learnt
    // again each time a field's sign or width changes (El's sign, some 700
    // times a year), and a lane at a time that was a tenth of the reading.
    // Lane k: past the record (k >= n) text 0, limit 255; over a digit '0'
    // and 9; else the character and 0; each less 128 (its top bit flipped).
    using chunk = record_shape::chunk;
    unsigned char record[16 * record_shape::max_chunks] = {};
    std::memcpy(record, first, std::size_t(n));
    const chunk iota = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < record_shape::max_chunks; ++i) {
        chunk c;
        std::memcpy(&c, record + 16 * i, sizeof c);
        const chunk inside = chunk(iota + static_cast<unsigned char>(16 * i) < static_cast<unsigned char>(n));
        const chunk digit = chunk(c >= '0') & chunk(c <= '9') & inside;
        const chunk text = ((digit & '0') | (~digit & c)) & inside;
        const chunk limit = (digit & 9) | ~inside;
        shape.text[i] = text ^ 0x80;
        shape.limit[i] = record_shape::signed_chunk(limit ^ 0x80);
    }
    shape.size = int(n - 1);
    shape.learnt = true;
    shape.planned = ~field_set(0);
    shape.date_text = 0;
}

}  // namespace year_file
