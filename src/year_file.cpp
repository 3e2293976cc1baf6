#include "year_file.hpp"

#include <istream>
#include <limits>
#include <ostream>

namespace moonrise {
namespace {

struct sample {
    std::int32_t YMD, HMS;
    double T, R, El, Az, FI, LG;
};

enum class read_result { ok, end, bad };

// Byte offset of the read position; unlike tellg it also answers at end of file.
std::int64_t position(std::istream& file)
{
    return std::int64_t(file.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

// Reads one record by formatted extraction. Only whitespace before the end
// of the data is `end`; anything else that is not eight numbers is `bad`.
read_result read_sample(std::istream& file, sample& s)
{
    if ((file >> std::ws).eof())
        return read_result::end;
    file >> s.YMD >> s.HMS >> s.T >> s.R >> s.El >> s.Az >> s.FI >> s.LG;
    return file ? read_result::ok : read_result::bad;
}

void echo(std::ostream& out, const sample& s)
{
    out << s.YMD << ' ' << s.HMS << ' ' << s.T << ' ' << s.R << ' ' << s.El << ' ' << s.Az
        << ' ' << s.FI << ' ' << s.LG << '\n' << std::flush;
}

day_info bad_record(std::istream& file)
{
    day_info info{};
    info.end = file.bad() ? scan_end::read_error : scan_end::bad_record;
    info.cut_short = file.eof();
    file.clear();
    info.bad_offset = position(file);
    return info;
}

}  // namespace

time split_hms(std::int32_t hms)
{
    return {hms / 10000, hms / 100 % 100, hms % 100};
}

day_info get_day_info(std::istream& file, std::ostream& out)
{
    sample next{};
    switch (read_sample(file, next)) {
    case read_result::ok: break;
    case read_result::end: return day_info{{}, {}, {}, 0, scan_end::no_record, 0, false};
    case read_result::bad: return bad_record(file);
    }
    const std::int64_t headBytes = position(file);

    day_info info{};
    std::int32_t YMD = next.YMD;
    std::int32_t HMS = next.HMS;
    double El = next.El;
    // The block's first sample has no predecessor; NaN makes every
    // comparison with it false, so that sample is never a culmination.
    double prevEl = std::numeric_limits<double>::quiet_NaN();

    read_result r = read_sample(file, next);
    while (r == read_result::ok && next.YMD == YMD) {
        if (El < 0 && next.El > 0)
            info.rise = split_hms(next.HMS);
        else if (El > prevEl && El > next.El && El > 0 && next.El > 0 && prevEl > 0)
            info.culmination = split_hms(HMS);
        else if (El > 0 && next.El < 0)
            info.setting = split_hms(next.HMS);

        YMD = next.YMD;
        HMS = next.HMS;
        prevEl = El;
        El = next.El;

        r = read_sample(file, next);
        if (r == read_result::ok)
            echo(out, next);
    }

    if (r == read_result::bad)
        return bad_record(file);
    if (r == read_result::end) {
        info.end = scan_end::end_of_data;
        return info;
    }
    const std::int64_t size = position(file) - headBytes;
    info.end = size > std::numeric_limits<std::int32_t>::max() ? scan_end::too_long : scan_end::next_block;
    info.day_size = std::int32_t(info.end == scan_end::next_block ? size : 0);
    return info;
}

}  // namespace moonrise
