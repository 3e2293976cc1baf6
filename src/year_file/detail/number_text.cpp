#include "number_text.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace year_file {
namespace {

// The six significant digits of a > 0 and its decimal exponent, when they
// can be had from one correctly rounded multiplication: a * 10^k carries
// an error under 1e-10 at this size, so unless it lies within 1e-9 of a
// rounding tie, rounding it gives the digits that printf's exact
// conversion gives.
bool six_digits(double a, long& digits, int& exponent)
{
    // floor(log10(a)), or one below, from the binary exponent b of a normal
    // double: floor(b * log10(2)), with 78913 / 2^18 ~ log10(2) and the
    // arithmetic shift rounding down for negative b too.
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    int e = ((int(bits >> 52 & 0x7ff) - 1023) * 78913) >> 18;
    for (int tries = 0; tries < 4; ++tries) {
        const int k = 5 - e;
        if (k < -22 || k > 22)
            return false;
        const double s = k >= 0 ? a * exact_pow10[k] : a / exact_pow10[-k];
        if (s < 100000) {
            --e;
        } else if (s >= 1000000) {
            ++e;
        } else if (std::fabs(s - double(long(s)) - 0.5) < 1e-9) {  // long(s) is its floor
            return false;
        } else {
            // Rounding up to 10^6 carries into the exponent: 9.999995 is 10.
            digits = long(s + 0.5);
            exponent = digits == 1000000 ? e + 1 : e;
            digits = digits == 1000000 ? 100000 : digits;
            return true;
        }
    }
    return false;
}

// Writes the %.6g text of a value whose six significant digits (100000 to
// 999999) and decimal exponent are known, sign first when negative; returns
// the end.
char* layout6(char* p, bool negative, long digits, int e)
{
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (negative)
        *p++ = '-';
    char d[6];
    std::memcpy(d, pairs + 2 * (digits / 10000), 2);
    std::memcpy(d + 2, pairs + 2 * (digits / 100 % 100), 2);
    std::memcpy(d + 4, pairs + 2 * (digits % 100), 2);
    int last = 5;  // trailing zeros are dropped
    while (last > 0 && d[last] == '0')
        --last;
    if (e < -4 || e >= 6) {
        *p++ = d[0];
        if (last > 0) {
            *p++ = '.';
            std::memcpy(p, d + 1, std::size_t(last));
            p += last;
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        const int ae = std::abs(e);
        if (ae >= 100)
            *p++ = char('0' + ae / 100);
        std::memcpy(p, pairs + 2 * (ae % 100), 2);
        return p + 2;
    }
    if (e >= 0) {
        std::memcpy(p, d, std::size_t(e + 1));
        p += e + 1;
        if (last > e) {
            *p++ = '.';
            std::memcpy(p, d + e + 1, std::size_t(last - e));
            p += last - e;
        }
        return p;
    }
    std::memcpy(p, "0.000", std::size_t(1 - e));  // "0." and -e - 1 zeros
    p += 1 - e;
    std::memcpy(p, d, std::size_t(last + 1));
    return p + last + 1;
}

}  // namespace

char* put_general6(char* p, double x)
{
    long digits;
    int e;
    const double a = std::fabs(x);
    if (!(a >= 1e-300 && a < 1e300) || !six_digits(a, digits, e))
        return std::to_chars(p, p + 32, x, std::chars_format::general, 6).ptr;
    return layout6(p, std::signbit(x), digits, e);
}

char* put_general6(char* p, double x, const decimal& text)
{
    // Rounding the decimal to six digits rounds x the same way: with fewer
    // than 16 digits the decimal lies further from any rounding boundary
    // than the 2^-53 relative error that separates it from x. At an exact
    // decimal tie x itself decides, on the general path.
    constexpr std::uint64_t limit = 1000000000000000;  // 10^15
    if (text.mantissa == 0 || text.mantissa >= limit)
        return put_general6(p, x);
    int n = 1;  // the mantissa's digits
    std::uint64_t unit = 1;
    while (n < 15 && text.mantissa >= unit * 10)
        unit *= 10, ++n;
    const int e = n - 1 - text.scale;
    if (n <= 6)
        return layout6(p, text.negative, long(text.mantissa * exact_pow10_int(6 - n)), e);
    const std::uint64_t divisor = exact_pow10_int(n - 6);
    const std::uint64_t q = text.mantissa / divisor, r = text.mantissa % divisor, half = divisor / 2;
    if (r == half)
        return put_general6(p, x);
    const std::uint64_t rounded = q + (r > half ? 1 : 0);
    // Rounding up to 10^6 carries into the exponent: 9999995 is 1e+07.
    return rounded == 1000000 ? layout6(p, text.negative, 100000, e + 1) : layout6(p, text.negative, long(rounded), e);
}

bool text_to_double(const char* first, const char* last, double& v)
{
    // Fast path: at most 19 digits making at most 2^53, and a power of ten
    // that a double holds exactly: one correctly rounded operation.
    const char* c = first;
    const bool negative = c < last && *c == '-';
    if (c < last && (*c == '-' || *c == '+'))
        ++c;
    std::uint64_t m = 0;
    const char* const digits = c;
    for (; c < last && is_digit(*c); ++c)
        m = m * 10 + unsigned(*c - '0');
    long n = c - digits, scale = 0;
    if (c < last && *c == '.') {
        const char* const fraction = ++c;
        for (; c < last && is_digit(*c); ++c)
            m = m * 10 + unsigned(*c - '0');
        scale = fraction - c;
        n -= scale;
    }
    long exponent = 0;
    bool exponent_digits = true;
    if (c < last && (*c == 'e' || *c == 'E')) {
        ++c;
        const bool minus = c < last && *c == '-';
        if (c < last && (*c == '-' || *c == '+'))
            ++c;
        exponent_digits = c < last;
        for (; c < last && is_digit(*c); ++c)
            exponent = exponent < 100000 ? exponent * 10 + (*c - '0') : exponent;
        exponent = minus ? -exponent : exponent;
    }
    const long k = scale + exponent;
    if (n > 0 && n <= 19 && exponent_digits && c == last && m <= (std::uint64_t(1) << 53) &&
        (m == 0 || (k >= -22 && k <= 22))) {
        double d = double(m);
        d = m == 0 ? 0.0 : k >= 0 ? d * exact_pow10[k] : d / exact_pow10[-k];
        v = negative ? -d : d;
        return true;
    }
    // As num_get decides: strtod must take every character, and overflow
    // to infinity fails. errno is left as it was: strtod sets it on
    // underflow and overflow, and a failed write's errno, from before the
    // scan read this field, is the reason moonrise reports.
    const std::string text(first, last);
    char* end;
    const int saved_errno = errno;
    v = std::strtod(text.c_str(), &end);
    errno = saved_errno;
    return end != text.c_str() && *end == '\0' && std::isfinite(v);
}

const char* plain_decimal(const char* p, const char* e, double& v, decimal& text)
{
    // The same scan as text_to_double's fast path, written again: this one
    // runs six times a record, and sharing one helper with the general path
    // measured 1-2 % slower for a whole query.
    const bool negative = p < e && *p == '-';
    if (p < e && (*p == '-' || *p == '+'))
        ++p;
    std::uint64_t m = 0;
    const char* const digits = p;
    for (; p < e && is_digit(*p); ++p)
        m = m * 10 + unsigned(*p - '0');
    long n = p - digits, scale = 0;
    if (p < e && *p == '.') {
        const char* const fraction = ++p;
        for (; p < e && is_digit(*p); ++p)
            m = m * 10 + unsigned(*p - '0');
        scale = p - fraction;
        n += scale;
    }
    // Only whitespace may follow: an exponent, a second point or any other
    // character is for the general path to judge.
    if (p == e || !is_space(*p) || n == 0 || n > 19 ||
        m > (std::uint64_t(1) << 53))
        return nullptr;
    text = {m, int(scale), negative};
    v = decimal_value(text);
    return p;
}

}  // namespace year_file
