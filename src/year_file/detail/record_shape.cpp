#include "record_shape.hpp"

#include <cstring>

namespace year_file {
namespace {

#if defined(__SSE2__)

// The mask of a part of n digits: 0x0f in its top n bytes.
std::uint64_t part_mask(long n)
{
    return n == 0 ? 0 : std::uint64_t(0x0f0f0f0f0f0f0f0f) << (64 - 8 * n);
}

// Where the 8 characters that end with the last of a part's n digits
// begin, from `at` of the record; 0 for no digits. Negative where they
// would begin before the record.
long part_from(long at, long n)
{
    return n == 0 ? 0 : at + n - 8;
}

#endif

// The pair of fields a and b.
record_shape::field_pair field_pair_of(const record_shape::field& a, const record_shape::field& b)
{
    const auto sign = [](const record_shape::field& f) { return f.negative ? -f.scale : f.scale; };
    record_shape::field_pair q{};
    const auto words = [](std::uint64_t x, std::uint64_t y) {
        return record_shape::words{static_cast<long long>(x), static_cast<long long>(y)};
    };
    q.whole_mask = words(a.whole_mask, b.whole_mask);
    q.fraction_mask = words(a.fraction_mask, b.fraction_mask);
    q.scale = record_shape::doubles{a.scale, b.scale};
    q.divisor = record_shape::doubles{sign(a), sign(b)};
    q.whole_from[0] = a.whole_from, q.whole_from[1] = b.whole_from;
    q.fraction_from[0] = a.fraction_from, q.fraction_from[1] = b.fraction_from;
    q.index[0] = a.index, q.index[1] = b.index;
    q.fraction_digits[0] = a.fraction_digits, q.fraction_digits[1] = b.fraction_digits;
    q.negative[0] = a.negative, q.negative[1] = b.negative;
    return q;
}

}  // namespace

void plan_conversion(record_shape& shape, field_set wanted)
{
    // HMS, then the doubles asked for in file order; with none asked, T
    // (any double serves as HMS's partner).
    const record_shape::field* lanes[8];
    int n = 0;
    lanes[n++] = &shape.fields[1];
    for (const record_shape::field* f = shape.fields + 2; f < shape.fields + 8; ++f)
        if (wanted & field_T << f->index)
            lanes[n++] = f;
    if (n == 1)
        lanes[n++] = &shape.fields[2];
    if (n % 2)
        lanes[n] = lanes[n - 1], ++n;
    for (int k = 0; k < n / 2; ++k)
        shape.pairs[k] = field_pair_of(*lanes[2 * k], *lanes[2 * k + 1]);
    shape.pair_count = n / 2;
    shape.planned = wanted;
}

void learn_shape(record_shape& shape, const char* first, const char* last)
{
    shape.learnt = false;
#if defined(__SSE2__)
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
        // A part's 8 characters lie within the record.
        const long whole_from = part_from(whole - first, whole_digits);
        const long fraction_from = part_from(fraction - first, fraction_digits);
        if (whole_digits + fraction_digits == 0 || whole_digits > 8 || fraction_digits > 8 ||
            whole_digits + fraction_digits > 15 || whole_from < 0 || fraction_from < 0)
            return;
        shape.fields[i] = {part_mask(whole_digits),
                           part_mask(fraction_digits),
                           exact_pow10[fraction_digits],
                           std::uint8_t(whole_from),
                           std::uint8_t(fraction_from),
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
    shape.ten = record_shape::words{} + (10 << 8 | 1) * 0x0001000100010001;
    shape.date_pair = field_pair_of(shape.fields[0], shape.fields[0]);
    shape.learnt = true;
    shape.planned = ~field_set(0);
    shape.date_text = 0;
#else
    (void)first, (void)last;
#endif
}

}  // namespace year_file
