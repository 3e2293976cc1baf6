// moonplot's picture and moontable's title over arbitrary bytes: the first
// line is the header, the rest a day block. Checks that the header's
// clauses lie in their ranges, and that the SVG is valid UTF-8 without
// control characters, with its text elements closed, and one curve point
// per sample of the block (whose times are later than the one before).
#include "block_records.hpp"
#include "calendar.hpp"
#include "date_view.hpp"
#include "moon_days.hpp"
#include "plot_points.hpp"
#include "svg_plot.hpp"
#include "year_header.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

// Whether s is well-formed UTF-8 (RFC 3629) holding no C0 control but the line feed.
bool clean_utf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        std::size_t n = c < 0x80 ? 1 : c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (c < 0x20 && c != '\n'))
            return false;
        std::uint32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char d = s[i + k];
            if ((d & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3f);
        }
        const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000))
            return false;
        i += n;
    }
    return true;
}

std::size_t count(const std::string& s, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = text.find('\n');
    const std::string header = text.substr(0, eol);
    const year_file::year_header h = year_file::parse_header(header);
    require(!h.step_s || (*h.step_s >= 1 && *h.step_s <= 86400));
    require(!h.utc_offset_min || std::abs(*h.utc_offset_min) <= 99 * 60 + 59);
    const std::string title = date_view::header_title(header, h);

    std::istringstream block(eol == std::string::npos ? std::string() : text.substr(eol + 1));
    moonplot::plot_input in{};
    const test_support::block_records read = test_support::read_block_records(block);
    if (read.samples.empty())
        return 0;
    // The block's samples as one date of 1970 at UTC, through the almanac.
    moonplot::plot_points kept;
    kept.start = 0;
    kept.end = 86400;
    almanac::finder finder;
    for (const year_file::sample& s : read.samples) {
        const almanac::point p{double(date_view::second_of_day(s.HMS)), s.El, s.Az, s.FI};
        moonplot::add_point(kept, p);
        almanac::feed(finder, p);
    }
    const almanac::found found = almanac::finish(finder);
    in.events = found.events;
    in.samples = moonplot::points_to_draw(kept);
    in.zone = civil_time::fixed_zone(0);
    in.start = 0;
    in.end = 86400;
    in.sky = size % 3 == 0 ? almanac::all_day::up : size % 3 == 1 ? almanac::all_day::down : almanac::all_day::crosses;
    in.place = title;
    in.date = year_file::long_date_text({2026, 1 + int(size % 12), 1 + int(size % 31)});
    in.time_scale = h.utc_offset_min ? year_file::offset_text(*h.utc_offset_min) : "";
    in.fraction = read.samples.front().FI;
    // The Moon's phase of the date from the same samples, whatever their
    // longitudes and distances.
    std::vector<sky::moon_sample> moon;
    for (const year_file::sample& s : read.samples)
        moon.push_back({2440587.5 + date_view::second_of_day(s.HMS) / 86400.0, s.LG, s.R, s.FI});
    const std::vector<sky::moon_day> days = sky::moon_days(moon, {{0, 86400, 43200}});
    require(days.size() == 1 && days[0].age_days >= 0 && days[0].age_days < 31);
    require(days[0].elongation_deg >= 0 && days[0].elongation_deg < 360);
    in.phase = sky::phase_name(days[0].phase);
    const std::string svg = moonplot::plot_svg(in);
    require(clean_utf8(svg));
    require(count(svg, "<text") == count(svg, "</text>"));
    const std::size_t points = svg.find("points=\"");
    require(points != std::string::npos);
    const std::string curve = svg.substr(points + 8, svg.find('"', points + 8) - points - 8);
    require(std::size_t(std::count(curve.begin(), curve.end(), ',')) == in.samples.size());
    return 0;
}
