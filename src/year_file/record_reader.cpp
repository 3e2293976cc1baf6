#include "record_reader.hpp"

#include "number_text.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ios>
#include <limits>
#include <new>
#include <streambuf>
#include <vector>

namespace year_file {
namespace {

using detail::reader;

enum class read_result { ok, end, bad };

// The most characters one number may have (see read_number).
constexpr std::size_t max_field = 4096;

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

// Reads one record that read_by_shape declined. Only whitespace before the
// end of the data is `end`; anything else that is not eight numbers is
// `bad`. Near the end of the data in the buffer the layout is tried here,
// after a refill; the plain path takes the rest of the common records, and
// teaches the layout; the general path judges everything else.
read_result read_sample(reader& r, sample& s)
{
    if (long(r.len - r.pos) <= shape_reach) {
        if (!skip_space(r))
            return read_result::end;
        ensure(r, shape_reach);
        if (long(r.len - r.pos) >= shape_reach) {
            const char* const first = r.buf.data() + r.pos;
            if (const char* const end = read_shaped(r.shape, first, r.wanted, s, r.digits)) {
                r.pos = std::size_t(end - r.buf.data());
                r.plain = true;
                return read_result::ok;
            }
        }
    }
    const char* const first = r.buf.data() + r.pos;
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

}  // namespace


namespace {

// Byte offset of the buffer's read position; unlike tellg it also answers
// at end of file; -1 where it cannot tell (a pipe).
std::int64_t position(std::streambuf& sb)
{
    return std::int64_t(sb.pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

read_status failed(const reader& r, read_failure kind, int system_error)
{
    return {record_step::error, {kind, offset(r), system_error}};
}

}  // namespace

record_reader::record_reader(std::streambuf& sb)
    : s_(new (storage_) state{{&sb, position(sb), std::vector<char>(1 << 16), 0, 0, false, false, false, false, all_fields, {}, {}}, false, 0})
{
    static_assert(sizeof(state) <= sizeof storage_ && alignof(state) <= 16, "record_reader::storage_ holds its state");
}

record_reader::~record_reader()
{
    s_->~state();
}

namespace {

// A record that read_by_shape declined, read by read_sample: its step, or
// record for one read.
read_status read_other(reader& r, sample& s)
{
    r.space_at_pos = false;  // the slow paths move pos on their own
    read_result got;
    try {
        got = read_sample(r, s);
    } catch (const std::ios_base::failure&) {
        // A file buffer reports a failed read(2) by throwing, errno set.
        return failed(r, read_failure::cannot_read, errno);
    }
    switch (got) {
    case read_result::end:
        return {record_step::end_of_data, {}};
    case read_result::bad:
        return failed(r, r.at_end ? read_failure::cut_short : read_failure::malformed, 0);
    case read_result::ok:
        break;
    }
    return {record_step::record, {}};
}

}  // namespace

read_status record_reader::next_other(sample& s)
{
    const read_status other = read_other(s_->r, s);
    return other.step == record_step::record ? block_step(*s_, s) : other;
}

void record_reader::convert_only(field_set wanted)
{
    s_->r.wanted = wanted | field_YMD;
}

int record_reader::seek(std::int64_t to)
{
    reader& r = s_->r;
    // A block that starts inside the data read ahead is already here:
    // the next block of a run of dates, read without a second read(2) of
    // what the last one read past its end. Only for a stream that told its
    // position (a pipe cannot seek, and says so below).
    if (r.base >= 0 && to >= r.base && to <= r.base + std::int64_t(r.len)) {
        r.pos = std::size_t(to - r.base);
        r.at_end = r.plain = r.space_at_pos = false;
        s_->in_block = false;
        return 0;
    }
    errno = 0;
    const bool moved = r.sb->pubseekpos(to, std::ios_base::in) == std::streampos(to);
    const int e = moved ? 0 : errno ? errno : EINVAL;
    if (!moved)
        return e;
    r.base = to;
    r.pos = r.len = 0;
    r.exhausted = r.at_end = r.plain = r.space_at_pos = false;
    s_->in_block = false;
    return 0;
}

std::int64_t record_reader::offset() const
{
    return year_file::offset(s_->r);
}

bool record_reader::data_ended() const
{
    return s_->r.at_end;
}

int record_reader::put_back()
{
    errno = 0;
    const std::int64_t at = offset();
    if (s_->r.sb->pubseekpos(at, std::ios_base::in) == std::streampos(at))
        return 0;
    return errno ? errno : EINVAL;
}

char* record_reader::put_last(char* p, const sample& s) const
{
    char* const end = p + record_text_max;
    const decimal* const digits = s_->r.plain ? s_->r.digits : nullptr;
    p = std::to_chars(p, end, s.YMD).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, s.HMS).ptr;
    const double fields[6] = {s.T, s.R, s.El, s.Az, s.FI, s.LG};
    for (int i = 0; i < 6; ++i) {
        *p++ = ' ';
        p = digits ? put_general6(p, fields[i], digits[i]) : put_general6(p, fields[i]);
    }
    return p;
}

}  // namespace year_file
