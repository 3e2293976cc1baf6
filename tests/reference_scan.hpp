// The day scan's reader against the plainest scan there is: operator>> on a
// string stream, the block walked as the README describes it. Both must
// give the same records, echo lines, events, end, failure offset and final
// stream position. The one deliberate difference is modelled here: a
// number of more than 4096 characters is a bad record where it begins, and
// the stream is left there.
#pragma once

#include "block_records.hpp"
#include "day_scan.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

constexpr std::streamoff max_field = 4096;

enum class got { ok, end, bad };

struct reference_result {
    std::vector<year_file::sample> block;  // the block's records
    std::string echo;
    std::optional<year_file::sample> rise, culmination, setting;
    year_file::scan_end end;
    std::int64_t bad_offset = 0, day_size = 0, position = 0;
    bool cut_short = false, eof = false;
};

inline std::streamoff where(std::istream& in)
{
    return in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

// One field by operator>>, with the length bound.
template <typename T>
inline bool field(std::istream& in, T& v)
{
    in >> std::ws;
    const std::streamoff start = where(in);
    const bool ok = bool(in >> v);
    if (where(in) - start > max_field) {
        in.clear();
        in.rdbuf()->pubseekpos(start, std::ios_base::in);
        return false;
    }
    return ok;
}

inline got record(std::istream& in, year_file::sample& s)
{
    in >> std::ws;
    if (in.eof())
        return got::end;
    const bool ok = field(in, s.YMD) && field(in, s.HMS) && field(in, s.T) && field(in, s.R) &&
                    field(in, s.El) && field(in, s.Az) && field(in, s.FI) && field(in, s.LG);
    return ok ? got::ok : got::bad;
}

inline void echo(std::ostream& out, const year_file::sample& s)
{
    out << s.YMD << ' ' << s.HMS << ' ' << s.T << ' ' << s.R << ' ' << s.El << ' ' << s.Az << ' ' << s.FI << ' '
        << s.LG << '\n';
}

inline reference_result reference_scan(const std::string& text)
{
    std::istringstream in(text);
    std::ostringstream out;
    reference_result r;
    year_file::sample s{};
    const auto finish = [&](year_file::scan_end end) {
        r.end = end;
        r.eof = in.eof();
        in.clear();
        r.position = where(in);
        r.echo = out.str();
        if (end == year_file::scan_end::bad_record) {
            r.bad_offset = r.position;
            r.cut_short = r.eof;
        }
        return r;
    };
    switch (record(in, s)) {
    case got::end: return finish(year_file::scan_end::no_record);
    case got::bad: return finish(year_file::scan_end::bad_record);
    case got::ok: break;
    }
    const std::streamoff head = where(in);
    r.block.push_back(s);
    for (;;) {
        const got g = record(in, s);
        if (g == got::end)
            return finish(year_file::scan_end::end_of_data);
        if (g == got::bad)
            return finish(year_file::scan_end::bad_record);
        if (r.block.size() >= 2)
            echo(out, s);
        if (s.YMD != r.block.front().YMD)
            break;
        const std::size_t n = r.block.size();
        const double before = r.block[n - 1].El, after = s.El;
        const double earlier = n >= 2 ? r.block[n - 2].El : std::numeric_limits<double>::quiet_NaN();
        if (before < 0 && after > 0)
            r.rise = s;
        else if (before > earlier && before > after && before > 0 && after > 0 && earlier > 0)
            r.culmination = r.block[n - 1];
        else if (before > 0 && after < 0)
            r.setting = s;
        r.block.push_back(s);
    }
    r.day_size = where(in) - head;
    return finish(year_file::scan_end::next_block);
}

inline bool same(const year_file::sample& a, const year_file::sample& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool same(const std::optional<year_file::time>& t, const std::optional<year_file::sample>& at,
          const year_file::sample& reported)
{
    if (!at)
        return !t;
    const year_file::time want = year_file::split_hms(at->HMS);
    return t && t->hours == want.hours && t->minutes == want.minutes && t->seconds == want.seconds &&
           same(reported, *at);
}


// What differs between the day scan of `in` (the same text as the
// reference's, in any pieces) and the reference: empty when nothing does,
// else the first difference's name.
inline std::string scan_mismatch(const reference_result& want, std::istream& in)
{
    std::ostringstream echo;
    const year_file::day_info info = year_file::get_day_info(in, echo);
    if (info.end != want.end)
        return "end";
    if (echo.str() != want.echo)
        return "echo";
    if (in.eof() != want.eof)
        return "end of file";
    in.clear();
    if (in.tellg() != want.position)
        return "position";
    switch (want.end) {
    case year_file::scan_end::bad_record:
        if (info.error.offset != want.bad_offset ||
            (info.error.kind == year_file::read_failure::cut_short) != want.cut_short)
            return "bad record";
        break;
    case year_file::scan_end::next_block:
        if (info.day_size != want.day_size)
            return "day size";
        [[fallthrough]];
    case year_file::scan_end::end_of_data:
        if (!same(info.rise, want.rise, info.rise_at) ||
            !same(info.culmination, want.culmination, info.culmination_at) ||
            !same(info.setting, want.setting, info.setting_at))
            return "events";
        break;
    default:
        break;
    }
    return {};
}

// The same for the records the record reader hands over for the block.
inline std::string sink_mismatch(const reference_result& want, std::istream& in)
{
    const block_records scanned = read_block_records(in);
    const std::vector<year_file::sample>& seen = scanned.samples;
    if (scanned.end != want.end)
        return "end";
    if (want.end == year_file::scan_end::next_block || want.end == year_file::scan_end::end_of_data) {
        if (seen.size() != want.block.size())
            return "records";
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (!same(seen[i], want.block[i]))
                return "record " + std::to_string(i);
    }
    return {};
}

}  // namespace test_support
