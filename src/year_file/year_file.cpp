#include "year_file.hpp"

#include "number_text.hpp"
#include "record_shape.hpp"

#include <charconv>
#include <cstring>
#include <ios>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace moonrise {
namespace {

enum class read_result { ok, end, bad };

// The most characters one number may have (see read_number).
constexpr std::size_t max_field = 4096;

// Byte offset of the read position; unlike tellg it also answers at end of file.
std::int64_t position(std::istream& file)
{
    return std::int64_t(file.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

// Reads the stream in large chunks into a buffer of its own and parses the
// numbers there, accepting and consuming exactly the characters that
// formatted extraction (std::num_get in the classic locale) would. When the
// scan ends the stream is put back where extraction would have left it, so
// values, failures and positions are those of operator>>, at a fraction of
// the cost.
struct reader {
    std::streambuf* sb;
    std::int64_t base;       // stream offset of buf[0]
    std::vector<char> buf;
    std::size_t pos, len;    // next character, end of the data in buf
    bool exhausted;          // the stream has no more data
    bool at_end;             // the data ended while reading
    bool plain;              // the last record took a fast path: its doubles' digits are in digits
    decimal digits[6];       // T, R, El, Az, FI, LG as written
    record_shape shape;      // the layout of the last record the plain path read
};

std::int64_t offset(const reader& r)
{
    return r.base + std::int64_t(r.pos);
}

// Makes `want` characters from pos on available in one piece, unless the
// data end first.
void ensure(reader& r, std::size_t want)
{
    if (r.len - r.pos >= want || r.exhausted)
        return;
    std::memmove(r.buf.data(), r.buf.data() + r.pos, r.len - r.pos);
    r.base += std::int64_t(r.pos);
    r.len -= r.pos;
    r.pos = 0;
    if (r.buf.size() < 2 * want)
        r.buf.resize(2 * want);
    while (r.len < want && !r.exhausted) {
        const std::streamsize n = r.sb->sgetn(r.buf.data() + r.len, std::streamsize(r.buf.size() - r.len));
        if (n > 0)
            r.len += std::size_t(n);
        else
            r.exhausted = true;
    }
}

// What a number's characters at [p, e) come to; `more` when they may go on
// past e, which is not the end of the data (last).
enum class parsed { ok, bad, more };

parsed parse_int(const char*& p, const char* e, bool last, std::int32_t& v)
{
    const bool negative = p < e && *p == '-';
    if (p < e && (*p == '-' || *p == '+'))
        ++p;
    const char* digits = p;
    std::int64_t n = 0;
    for (; p < e && is_digit(*p); ++p)
        if (n <= std::int64_t(1) << 31)  // past that it fails; the digits are still consumed
            n = n * 10 + (*p - '0');
    if (p == e && !last)
        return parsed::more;
    n = negative ? -n : n;
    if (p == digits || n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return parsed::bad;
    v = std::int32_t(n);
    return parsed::ok;
}

// [sign] digits [. digits] [e|E [sign] digits], with an exponent only after
// a digit: the characters num_get gathers for a double.
parsed parse_double(const char*& p, const char* e, bool last, double& v)
{
    const char* const first = p;
    if (p < e && (*p == '-' || *p == '+'))
        ++p;
    bool mantissa = false, point = false, exponent = false;
    while (p < e) {
        if (is_digit(*p)) {
            mantissa = true;
        } else if (*p == '.' && !point && !exponent) {
            point = true;
        } else if ((*p == 'e' || *p == 'E') && !exponent && mantissa) {
            exponent = true;
            if (++p < e && (*p == '+' || *p == '-'))
                ++p;
            continue;
        } else {
            break;
        }
        ++p;
    }
    if (p == e && !last)
        return parsed::more;
    return text_to_double(first, p, v) ? parsed::ok : parsed::bad;
}

// Skips whitespace; false when the data end first.
bool skip_space(reader& r)
{
    for (;;) {
        ensure(r, 1);
        const char* const begin = r.buf.data() + r.pos;
        const char* const e = r.buf.data() + r.len;
        const char* p = begin;
        while (p < e && is_space(*p))
            ++p;
        r.pos += std::size_t(p - begin);
        if (p < e)
            return true;
        if (r.exhausted) {
            r.at_end = true;
            return false;
        }
    }
}

// Reads one number, after whitespace, with parse; false when it fails. A
// field of more than max_field characters fails where it begins and is not
// taken: unlike plain formatted extraction, which would gather a run of
// digits of any length, the reader's memory stays small on any file.
template <typename T>
bool read_number(reader& r, T& v, parsed (*parse)(const char*&, const char*, bool, T&))
{
    if (!skip_space(r))
        return false;
    for (std::size_t want = 128;; want *= 2) {
        ensure(r, want);
        const char* const first = r.buf.data() + r.pos;
        const char* p = first;
        const char* const e = r.buf.data() + r.len;
        const parsed result = parse(p, e, r.exhausted, v);
        if (std::size_t(p - first) > max_field)
            return false;  // r.pos stays at the field's first character
        if (result == parsed::more)
            continue;  // the number may go on: look again with more of the data
        r.pos = std::size_t(p - r.buf.data());
        if (p == e)
            r.at_end = true;
        return result == parsed::ok;
    }
}

// [-] 1 to 9 digits followed by whitespace in [p, e): the end of the
// number with v set, or nullptr for any other text.
const char* plain_int(const char* p, const char* e, std::int32_t& v)
{
    const bool negative = p < e && *p == '-';
    p += negative;
    const char* const digits = p;
    std::int32_t n = 0;
    for (; p < e && p - digits < 9 && is_digit(*p); ++p)
        n = n * 10 + (*p - '0');
    if (p == digits || p == e || !is_space(*p))
        return nullptr;
    v = negative ? -n : n;
    return p;
}

// Whitespace from p on: where it ends, or e.
const char* after_space(const char* p, const char* e)
{
    while (p < e && is_space(*p))
        ++p;
    return p;
}

// The common record on a fast path: eight fields of plain_int and
// plain_decimal shape, each followed by whitespace, all within the data in
// the buffer. False, with the reader untouched, for anything else; the
// general path then reads the record and judges it. Both take the same
// characters and give the same values.
bool read_plain_sample(reader& r, sample& s)
{
    const char* p = r.buf.data() + r.pos;
    const char* const e = r.buf.data() + r.len;
    if (!(p = plain_int(p, e, s.YMD)) || !(p = plain_int(after_space(p, e), e, s.HMS)))
        return false;
    double* const fields[6] = {&s.T, &s.R, &s.El, &s.Az, &s.FI, &s.LG};
    for (int i = 0; i < 6; ++i)
        if (!(p = plain_decimal(after_space(p, e), e, *fields[i], r.digits[i])))
            return false;
    r.pos = std::size_t(p - r.buf.data());
    return true;
}

// Reads one record. Only whitespace before the end of the data is `end`;
// anything else that is not eight numbers is `bad`. A record that repeats
// the layout of the last plain one is read by that layout; the plain path
// takes the rest of the common records, and teaches the layout; the general
// path judges everything else.
read_result read_sample(reader& r, sample& s)
{
    if (!skip_space(r))
        return read_result::end;
    ensure(r, shape_reach);
    const char* const first = r.buf.data() + r.pos;
    if (long(r.len - r.pos) >= shape_reach) {
        if (const char* const end = read_shaped(r.shape, first, s, r.digits)) {
            r.pos = std::size_t(end - r.buf.data());
            r.plain = true;
            return read_result::ok;
        }
    }
    r.plain = read_plain_sample(r, s);
    if (r.plain) {
        learn_shape(r.shape, first, r.buf.data() + r.pos);
        return read_result::ok;
    }
    const bool ok = read_number(r, s.YMD, parse_int) && read_number(r, s.HMS, parse_int) &&
                    read_number(r, s.T, parse_double) && read_number(r, s.R, parse_double) &&
                    read_number(r, s.El, parse_double) && read_number(r, s.Az, parse_double) &&
                    read_number(r, s.FI, parse_double) && read_number(r, s.LG, parse_double);
    return ok ? read_result::ok : read_result::bad;
}

// The record as formatted insertion writes it: integers in decimal, doubles
// as printf's %.6g (the default general notation), from their digits as
// written when digits is given.
void echo(std::ostream& out, const sample& s, const decimal* digits)
{
    char line[8 * 32 + 16];
    char* p = line;
    char* const end = line + 8 * 32;
    p = std::to_chars(p, end, s.YMD).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, s.HMS).ptr;
    const double fields[6] = {s.T, s.R, s.El, s.Az, s.FI, s.LG};
    for (int i = 0; i < 6; ++i) {
        *p++ = ' ';
        p = digits ? put_general6(p, fields[i], digits[i]) : put_general6(p, fields[i]);
    }
    *p++ = '\n';
    // What out.write(...).flush() does, straight to the stream buffer: the
    // per-call sentries of the stream cost more than the line itself.
    std::streambuf* const sb = out.rdbuf();
    if (out && (sb->sputn(line, p - line) != p - line || sb->pubsync() != 0))
        out.setstate(std::ios_base::badbit);
}

day_info ended(scan_end end)
{
    day_info info{};
    info.end = end;
    return info;
}

day_info bad_record(const reader& r)
{
    day_info info = ended(scan_end::bad_record);
    info.cut_short = r.at_end;
    info.bad_offset = offset(r);
    return info;
}

// Echoes every record after the block's first two to echo, when given, and
// hands every record of the block to each, when given.
day_info scan(reader& rd, std::ostream* echo_to, const sample_sink* each)
{
    sample next{};
    switch (read_sample(rd, next)) {
    case read_result::ok: break;
    case read_result::end: return ended(scan_end::no_record);
    case read_result::bad: return bad_record(rd);
    }
    const std::int64_t headBytes = offset(rd);

    day_info info{};
    sample current = next;
    std::int32_t YMD = next.YMD;
    std::int32_t HMS = next.HMS;
    double El = next.El;
    // The block's first sample has no predecessor; NaN makes every
    // comparison with it false, so that sample is never a culmination.
    double prevEl = std::numeric_limits<double>::quiet_NaN();

    if (each)
        (*each)(current);
    read_result r = read_sample(rd, next);
    while (r == read_result::ok && next.YMD == YMD) {
        if (each)
            (*each)(next);
        if (El < 0 && next.El > 0) {
            info.rise = split_hms(next.HMS);
            info.rise_at = next;
        } else if (El > prevEl && El > next.El && El > 0 && next.El > 0 && prevEl > 0) {
            info.culmination = split_hms(HMS);
            info.culmination_at = current;
        } else if (El > 0 && next.El < 0) {
            info.setting = split_hms(next.HMS);
            info.setting_at = next;
        }

        current = next;
        YMD = next.YMD;
        HMS = next.HMS;
        prevEl = El;
        El = next.El;

        r = read_sample(rd, next);
        if (r == read_result::ok && echo_to)
            echo(*echo_to, next, rd.plain ? rd.digits : nullptr);
    }

    if (r == read_result::bad)
        return bad_record(rd);
    if (r == read_result::end) {
        info.end = scan_end::end_of_data;
        return info;
    }
    const std::int64_t size = offset(rd) - headBytes;
    info.end = size > std::numeric_limits<std::int32_t>::max() ? scan_end::too_long : scan_end::next_block;
    info.day_size = std::int32_t(info.end == scan_end::next_block ? size : 0);
    return info;
}

}  // namespace

time split_hms(std::int32_t hms)
{
    return {hms / 10000, hms / 100 % 100, hms % 100};
}

namespace {

day_info scan_stream(std::istream& file, std::ostream* echo_to, const sample_sink* each)
{
    reader rd{file.rdbuf(), position(file), std::vector<char>(1 << 16), 0, 0, false, false, false, {}, {}};
    day_info info{};
    try {
        info = scan(rd, echo_to, each);
    } catch (const std::ios_base::failure&) {
        // A file buffer reports a failed read(2) by throwing.
        info = ended(scan_end::read_error);
    }
    // Leave the stream where extraction would have: just past the last
    // character taken, and at end of file when the data ran out.
    rd.sb->pubseekpos(offset(rd), std::ios_base::in);
    if (rd.at_end)
        file.setstate(std::ios_base::eofbit);
    return info;
}

}  // namespace

day_info get_day_info(std::istream& file, std::ostream& out)
{
    return scan_stream(file, &out, nullptr);
}

day_info scan_day(std::istream& file, const sample_sink& each)
{
    return scan_stream(file, nullptr, each ? &each : nullptr);
}

}  // namespace moonrise
