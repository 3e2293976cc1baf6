// The day scan's reader against the plainest scan there is: operator>> on a
// string stream, the block walked as the README describes it. Over any
// bytes (fed to the reader in pieces of varying size, so that it refills
// inside numbers), both must give the same records, echo lines, events,
// end, failure offset and final stream position. The one deliberate
// difference is modelled here: a number of more than 4096 characters is a
// bad record where it begins, and the stream is left there.
#include "year_file.hpp"

#include "piecewise_buffer.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr std::streamoff max_field = 4096;

enum class got { ok, end, bad };

struct reference_result {
    std::vector<moonrise::sample> block;  // the block's records
    std::string echo;
    std::optional<moonrise::sample> rise, culmination, setting;
    moonrise::scan_end end;
    std::int64_t bad_offset = 0, day_size = 0, position = 0;
    bool cut_short = false, eof = false;
};

std::streamoff where(std::istream& in)
{
    return in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

// One field by operator>>, with the length bound.
template <typename T>
bool field(std::istream& in, T& v)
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

got record(std::istream& in, moonrise::sample& s)
{
    in >> std::ws;
    if (in.eof())
        return got::end;
    const bool ok = field(in, s.YMD) && field(in, s.HMS) && field(in, s.T) && field(in, s.R) &&
                    field(in, s.El) && field(in, s.Az) && field(in, s.FI) && field(in, s.LG);
    return ok ? got::ok : got::bad;
}

void echo(std::ostream& out, const moonrise::sample& s)
{
    out << s.YMD << ' ' << s.HMS << ' ' << s.T << ' ' << s.R << ' ' << s.El << ' ' << s.Az << ' ' << s.FI << ' '
        << s.LG << '\n';
}

reference_result reference_scan(const std::string& text)
{
    std::istringstream in(text);
    std::ostringstream out;
    reference_result r;
    moonrise::sample s{};
    const auto finish = [&](moonrise::scan_end end) {
        r.end = end;
        r.eof = in.eof();
        in.clear();
        r.position = where(in);
        r.echo = out.str();
        if (end == moonrise::scan_end::bad_record) {
            r.bad_offset = r.position;
            r.cut_short = r.eof;
        }
        return r;
    };
    switch (record(in, s)) {
    case got::end: return finish(moonrise::scan_end::no_record);
    case got::bad: return finish(moonrise::scan_end::bad_record);
    case got::ok: break;
    }
    const std::streamoff head = where(in);
    r.block.push_back(s);
    for (;;) {
        const got g = record(in, s);
        if (g == got::end)
            return finish(moonrise::scan_end::end_of_data);
        if (g == got::bad)
            return finish(moonrise::scan_end::bad_record);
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
    return finish(moonrise::scan_end::next_block);
}

bool same(const moonrise::sample& a, const moonrise::sample& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(const std::optional<moonrise::time>& t, const std::optional<moonrise::sample>& at,
          const moonrise::sample& reported)
{
    if (!at)
        return !t;
    const moonrise::time want = moonrise::split_hms(at->HMS);
    return t && t->hours == want.hours && t->minutes == want.minutes && t->seconds == want.seconds &&
           same(reported, *at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const reference_result want = reference_scan(text);

    fuzz_support::piecewise_stream in(text, fuzz_support::seed_of(text));
    std::ostringstream echo;
    const moonrise::day_info info = moonrise::get_day_info(in, echo);
    require(info.end == want.end);
    require(echo.str() == want.echo);
    require(in.eof() == want.eof);
    in.clear();
    require(in.tellg() == want.position);
    switch (want.end) {
    case moonrise::scan_end::bad_record:
        require(info.bad_offset == want.bad_offset && info.cut_short == want.cut_short);
        break;
    case moonrise::scan_end::next_block:
        require(info.day_size == want.day_size);
        [[fallthrough]];
    case moonrise::scan_end::end_of_data:
        require(same(info.rise, want.rise, info.rise_at));
        require(same(info.culmination, want.culmination, info.culmination_at));
        require(same(info.setting, want.setting, info.setting_at));
        break;
    default:
        break;
    }

    // The sink sees exactly the block's records, read the same way.
    fuzz_support::piecewise_stream again(text, fuzz_support::seed_of(text) + 1);
    std::vector<moonrise::sample> seen;
    const moonrise::day_info scanned = moonrise::scan_day(again, [&](const moonrise::sample& s) { seen.push_back(s); });
    require(scanned.end == want.end);
    if (want.end == moonrise::scan_end::next_block || want.end == moonrise::scan_end::end_of_data) {
        require(seen.size() == want.block.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            require(same(seen[i], want.block[i]));
    }
    return 0;
}
