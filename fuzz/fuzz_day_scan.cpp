// The day scan over arbitrary bytes, read in pieces of varying size. Checks that every reported time is the
// split of a time stamp that the scan read, that a measured block length is
// positive and that a failure's offset lies inside the data.
#include "day_scan.hpp"

#include "piecewise_buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

bool same(const year_file::time& a, const year_file::time& b)
{
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds;
}

// The HMS stamps of the records at the start of text, read the same way.
std::vector<year_file::time> stamps(const std::string& text)
{
    std::istringstream in(text);
    std::vector<year_file::time> out;
    std::int32_t ymd, hms;
    double x;
    while (in >> ymd >> hms >> x >> x >> x >> x >> x >> x)
        out.push_back(year_file::split_hms(hms));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz_support::piecewise_stream in(text, fuzz_support::seed_of(text));
    std::ostringstream echo;
    const year_file::day_info info = year_file::get_day_info(in, echo);

    const std::vector<year_file::time> read = stamps(text);
    for (const auto* t : {&info.rise, &info.culmination, &info.setting}) {
        if (!*t)
            continue;
        bool found = false;
        for (const year_file::time& s : read)
            found = found || same(s, **t);
        require(found);
    }
    switch (info.end) {
    case year_file::scan_end::next_block:
        require(info.day_size > 0 && std::size_t(info.day_size) <= size);
        break;
    case year_file::scan_end::bad_record:
        require(info.error.offset >= 0 && std::size_t(info.error.offset) <= size);
        break;
    case year_file::scan_end::no_record:
        require(echo.str().empty() && !info.rise && !info.culmination && !info.setting);
        break;
    default:
        break;
    }
    // One echo line per record read after the first two.
    std::size_t lines = 0;
    for (char c : echo.str())
        lines += c == '\n';
    require(lines == 0 || lines + 2 <= read.size());
    return 0;
}
