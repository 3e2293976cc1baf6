// Number text as C++ formatted I/O produces and accepts it in the classic
// locale, without the cost of the stream machinery.
#pragma once

#include <cstdint>

namespace year_file {

// The whitespace that formatted extraction skips in the classic locale.
inline bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// 10^k for k in 0..22, the powers of ten that a double holds exactly.
inline constexpr double exact_pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^k for k in 0..19 as an integer.
inline std::uint64_t exact_pow10_int(int k)
{
    std::uint64_t v = 1;
    while (k-- > 0)
        v *= 10;
    return v;
}

// A decimal as a year file writes it: (negative ? -1 : 1) * mantissa /
// 10^scale.
struct decimal {
    std::uint64_t mantissa;
    int scale;
    bool negative;
};

// The double nearest to mantissa / divisor, for a mantissa of at most 2^53
// and a divisor of +-10^k, k 0 to 22 (exact_pow10[k] or its negation): one
// correctly rounded division, whose sign is the divisor's (-0 for a
// mantissa of 0 and a negative divisor), as text_to_double's fast path
// rounds and signs it; the layout path divides its exact mantissas in
// the same way, two at a time.
inline double decimal_quotient(std::uint64_t mantissa, double divisor)
{
    return double(std::int64_t(mantissa)) / divisor;
}

// The double nearest to the decimal, for a mantissa of at most 2^53 and a
// scale of 0 to 22: what text_to_double gives for its text.
inline double decimal_value(const decimal& d)
{
    return decimal_quotient(d.mantissa, d.negative ? -exact_pow10[d.scale] : exact_pow10[d.scale]);
}

// Writes x exactly as printf("%.6g", x) does (the default general notation
// of an output stream) at p, which has room for 32 characters; returns the
// end. Common magnitudes take an exact fast path; the rest go to
// std::to_chars.
char* put_general6(char* p, double x);

// The same text for an x that plain_decimal read from `text`, rounded from
// the decimal digits where that gives the same result, which is faster.
char* put_general6(char* p, double x, const decimal& text);

// Converts the characters that formatted extraction of a double collected
// ([sign] digits [. digits] [e|E [sign] digits], as std::num_get gathers
// them; leading zeros may repeat) as num_get does: false where it would
// fail (no digits, a dangling exponent, overflow), the correctly rounded
// value otherwise. Leaves errno unchanged.
bool text_to_double(const char* first, const char* last, double& v);

// The common shape of a year file's doubles on a fast path: [sign] digits
// [. digits] in [p, e), at most 19 digits making at most 2^53, followed
// by whitespace before e. Returns the end of
// the number (the whitespace) with v as text_to_double gives it and its
// digits in text, or nullptr for any other text, which then takes the
// general path.
const char* plain_decimal(const char* p, const char* e, double& v, decimal& text);

}  // namespace year_file
