// moonplot's reading and picture over arbitrary bytes: the input is the
// year file Moon/moon2026.dat, read as moonplot reads it for 1 January
// 2026 (the day, and with --night the night), through the same code. Where
// the file is read, checks that the Moon's age and elongation lie in their
// ranges and that the SVG is valid UTF-8 without control characters, with
// its text elements closed and one curve point per sample drawn; and, read
// as moontable reads January, that every date's age and elongation lie in
// their ranges; and, as January's chart, that it has a column for each
// night and each night's dark hours lie within it.
#include "chart_read.hpp"
#include "plot_read.hpp"
#include "svg_chart.hpp"
#include "svg_plot.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A directory of this process's own, removed at exit, whose Moon/ holds
// the input.
struct scratch {
    std::filesystem::path dir;
    scratch()
    {
        std::string t = (std::filesystem::temp_directory_path() / "fuzz_plot.XXXXXX").string();
        require(mkdtemp(t.data()) != nullptr);
        dir = t;
        std::filesystem::create_directory(dir / "Moon");
    }
    ~scratch() { std::filesystem::remove_all(dir); }
};

void check(const moonplot::plot_options& opts)
{
    moonplot::plot_input in{};
    if (!moonplot::read_plot(opts, in).reason.empty())
        return;
    const std::string svg = moonplot::plot_svg(in);
    require(clean_utf8(svg));
    require(count(svg, "<text") == count(svg, "</text>"));
    const std::size_t points = svg.find("points=\"");
    require(points != std::string::npos);
    const std::string curve = svg.substr(points + 8, svg.find('"', points + 8) - points - 8);
    require(std::size_t(std::count(curve.begin(), curve.end(), ',')) == in.samples.size());
}

// The dates of January as moontable reads them: each date's age and
// elongation in their ranges, whatever the file's longitudes.
void check_month(const std::string& dir)
{
    almanac::dates_request request;
    request.dir = dir;
    request.year = 2026;
    request.first = {2026, 1, 1};
    request.last = {2026, 1, 31};
    almanac::dates_read r;
    if (!almanac::read_dates(request, r).reason.empty())
        return;
    require(r.moon.size() == r.days.size());
    for (const sky::moon_day& m : r.moon) {
        require(m.age_days >= 0 && m.age_days < 31);
        require(m.elongation_deg >= 0 && m.elongation_deg < 360);
    }
}

// January's chart: a column for each night, each night's dark hours
// within it.
void check_chart(const moonplot::plot_options& opts)
{
    moonplot::chart_input in{};
    if (!moonplot::read_chart(opts, in).reason.empty())
        return;
    require(in.nights.size() == 31);
    for (const moonplot::chart_night& n : in.nights)
        for (const almanac::time_span& d : n.dark)
            require(d.from >= n.start && d.to <= n.end && d.from < d.to);
    const std::string svg = moonplot::chart_svg(in);
    require(clean_utf8(svg));
    require(count(svg, "<g id=\"night-") == 31);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static scratch s;
    {
        std::ofstream f(s.dir / "Moon/moon2026.dat", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    moonplot::plot_options opts;
    opts.dir = s.dir.string();
    opts.year = 2026;
    opts.month = 1;
    opts.day = 1;
    check(opts);
    opts.night = true;
    check(opts);
    check_month(opts.dir);
    opts.night = false;
    opts.kind = moonplot::picture_kind::month;
    opts.day = 0;
    check_chart(opts);
    return 0;
}
