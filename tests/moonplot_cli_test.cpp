// moonplot end to end: the built program in a temporary working directory,
// its picture checked against the day scan of the same file.
#include "calendar.hpp"
#include "date_view.hpp"
#include "lines.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace test_support;

namespace {

run_result plot(const temp_dir& dir, const std::vector<std::string>& args, run_limits limits = {})
{
    return run(MOONPLOT_BIN, args, dir.path, "", limits);
}

// Whether every file parses as XML (Python's expat-based parser).
bool all_parse_as_xml(const temp_dir& dir, const std::vector<std::string>& files)
{
    std::vector<std::string> args{"-c", "import sys, xml.etree.ElementTree as E\nfor f in sys.argv[1:]: E.parse(f)"};
    args.insert(args.end(), files.begin(), files.end());
    const run_result r = run("/usr/bin/python3", args, dir.path, "");
    EXPECT_EQ(r.err, "");
    return r.status == 0;
}

using point = std::pair<std::string, std::string>;  // x and y as the picture writes them

// The value of the attribute `name` in the element that starts at `from`.
std::string attribute(const std::string& svg, std::size_t from, const std::string& name)
{
    const std::size_t close = svg.find('>', from);
    const std::size_t at = svg.find(" " + name + "=\"", from);
    if (at == std::string::npos || at > close)
        return {};
    const std::size_t first = at + name.size() + 3;
    return svg.substr(first, svg.find('"', first) - first);
}

std::vector<point> curve_points(const std::string& svg)
{
    std::vector<point> points;
    const std::size_t at = svg.find("<polyline id=\"curve\"");
    if (at == std::string::npos)
        return points;
    std::istringstream all(attribute(svg, at, "points"));
    for (std::string xy; all >> xy;)
        points.push_back({xy.substr(0, xy.find(',')), xy.substr(xy.find(',') + 1)});
    return points;
}

// The centre of the circle with that id, or nothing.
std::optional<point> marker(const std::string& svg, const std::string& id)
{
    const std::size_t at = svg.find("<circle id=\"" + id + "\"");
    if (at == std::string::npos)
        return std::nullopt;
    return point{attribute(svg, at, "cx"), attribute(svg, at, "cy")};
}

std::string text_of(const std::string& svg, const std::string& id)
{
    const std::size_t at = svg.find("<text id=\"" + id + "\"");
    if (at == std::string::npos)
        return {};
    const std::size_t first = svg.find('>', at) + 1;
    return svg.substr(first, svg.find("</text>", first) - first);
}

std::size_t index_of(const std::vector<year_file::sample>& samples, std::int32_t hms)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i].HMS == hms)
            return i;
    return samples.size();
}

// The event's marker sits on the curve's point of the sample the scan
// reports, labelled with its time; a missing event has no marker.
void expect_marker(const std::string& svg, const std::vector<point>& curve, const std::vector<year_file::sample>& samples,
                   const std::string& id, const std::optional<year_file::sample>& event, const std::string& word)
{
    SCOPED_TRACE(id);
    const std::optional<point> m = marker(svg, id);
    ASSERT_EQ(m.has_value(), event.has_value());
    if (!event)
        return;
    const year_file::sample& at = *event;
    const std::size_t i = index_of(samples, at.HMS);
    ASSERT_LT(i, curve.size());
    EXPECT_EQ(*m, curve[i]);
    EXPECT_EQ(text_of(svg, id + "-label"), word + " " + date_view::clock_text(at.HMS, false));
}

// Larger elevations are drawn higher and later samples further right.
void expect_curve_follows_samples(const std::vector<point>& curve, const std::vector<year_file::sample>& samples)
{
    ASSERT_EQ(curve.size(), samples.size());
    for (std::size_t i = 1; i < curve.size(); ++i) {
        EXPECT_GT(std::stod(curve[i].first), std::stod(curve[i - 1].first));
        const double y = std::stod(curve[i].second), y_before = std::stod(curve[i - 1].second);
        if (samples[i].El > samples[i - 1].El) {
            EXPECT_LE(y, y_before);
        } else {
            EXPECT_GE(y, y_before);
        }
    }
}

// Every date of December above the Arctic circle at a 600 s step: days with
// all three events, days with one or two, the polar night and days when the
// Moon stays up.
TEST(moonplot_cli, markers_and_curve_match_the_scan_for_a_month_at_tromso)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "69.65", "--lon", "18.96", "--step", "600", "2026"}));
    date_view::dated_file file;
    ASSERT_EQ(date_view::open_dated((dir.path / "Moon/moon2026.dat").string(), file), "");
    std::vector<std::string> files;
    int all_day = 0, partial = 0;
    for (int d = 1; d <= 31; ++d) {
        SCOPED_TRACE("2026-12-" + std::to_string(d));
        std::vector<year_file::sample> samples;
        date_view::date_summary day;
        ASSERT_EQ(date_view::read_block(file, year_file::countDays(2026, 12, d),
                                        [&](const year_file::sample& s) {
                                            samples.push_back(s);
                                            add(day, s);
                                        }),
                  "");
        const std::string name = "dec" + std::to_string(d) + ".svg";
        const run_result r = plot(dir, {"2026", "12", std::to_string(d), "-o", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        files.push_back(name);
        const std::string svg = slurp(dir.path / name);
        const std::vector<point> curve = curve_points(svg);
        expect_curve_follows_samples(curve, samples);
        const year_file::last_events& i = day.events;
        expect_marker(svg, curve, samples, "rise", i.rise, "rise");
        expect_marker(svg, curve, samples, "culmination", i.culmination, "culmination");
        expect_marker(svg, curve, samples, "setting", i.setting, "set");
        const bool none = !i.rise && !i.setting;
        EXPECT_EQ(none, !text_of(svg, "all-day").empty());
        all_day += none;
        partial += bool(i.rise) != bool(i.setting);
    }
    EXPECT_GE(all_day, 5);   // the polar night, and days the Moon stays up
    EXPECT_GE(partial, 1);   // a rise without a setting, or a setting without a rise
    EXPECT_TRUE(all_parse_as_xml(dir, files));
}

TEST(moonplot_cli, standard_output_and_file_hold_the_same_picture)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "2026"}));
    const run_result out = plot(dir, {"2026", "12", "22"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out.rfind("<?xml", 0), 0u);
    const run_result file = plot(dir, {"-o", "./pic.svg", "2026", "12", "22"});
    EXPECT_EQ(file.out + file.err, "");
    EXPECT_EQ(slurp(dir.path / "pic.svg"), out.out);
    EXPECT_EQ(text_of(out.out, "rise-label").size(), std::string("rise hh:mm").size());
}

// A header that is not moongen's, with XML's special characters, shown as
// it is; samples 90 s apart with no step in the header: times in seconds.
// A culmination near the zenith leaves no room over the peak: its label
// goes under it, inside the plot, and not onto the subtitle above.
TEST(moonplot_cli, culmination_near_the_zenith_keeps_its_label_in_the_plot)
{
    temp_dir dir;
    std::vector<fixture_sample> day;
    for (int k = 0; k < 24; ++k)
        day.push_back({89.5 - 15.0 * std::abs(k - 12), 90, 0.5});
    write_file(dir.path / "Moon/moon2026.dat",
               full_year_file(moongen_header("lat +1.350000 lon +103.820000 deg height 15.0 m", 3600, "+08:00"),
                              std::vector<std::vector<fixture_sample>>(3, day), 3600));
    const run_result r = plot(dir, {"2026", "1", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.out.find("<text id=\"culmination-label\"");
    ASSERT_NE(at, std::string::npos);
    const std::optional<point> peak = marker(r.out, "culmination");
    ASSERT_TRUE(peak);
    const double label_y = std::stod(attribute(r.out, at, "y")), peak_y = std::stod(peak->second);
    EXPECT_GT(label_y, peak_y) << "under the peak";
    EXPECT_GE(label_y - 12, 78.0) << "the top of its text inside the plot, which starts at y = 78";
}

TEST(moonplot_cli, foreign_header_and_seconds)
{
    temp_dir dir;
    const std::vector<fixture_sample> day{{-2, 100, 0.1}, {1, 101, 0.1}, {3, 102, 0.2}, {2, 103, 0.3}, {-1, 104, 0.4}};
    write_file(dir.path / "Moon/moon2026.dat",
               full_year_file("Tom & Jerry's <file>", std::vector<std::vector<fixture_sample>>(4, day), 90));
    const run_result r = plot(dir, {"2026", "1", "2", "-o", "p.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir.path / "p.svg");
    EXPECT_NE(svg.find("Tom &amp; Jerry's &lt;file&gt; \u2014 2 January 2026 \u2014 20% illuminated"), std::string::npos);
    EXPECT_EQ(text_of(svg, "rise-label"), "rise 00:01:30");
    EXPECT_EQ(text_of(svg, "culmination-label"), "culmination 00:03:00");
    EXPECT_EQ(text_of(svg, "setting-label"), "set 00:06:00");
    EXPECT_TRUE(all_parse_as_xml(dir, {"p.svg"}));
}

// Bytes that XML cannot hold, and a header too long for the title.
TEST(moonplot_cli, hostile_header_still_makes_well_formed_xml)
{
    temp_dir dir;
    const std::vector<fixture_sample> day{{-2, 100, 0.1}, {1, 101, 0.1}, {-1, 104, 0.4}};
    const std::string header = "bad \x01 bytes \xff\xc3 \xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd " + std::string(100, 'x');
    write_file(dir.path / "Moon/moon2026.dat", full_year_file(header, std::vector<std::vector<fixture_sample>>(3, day), 60));
    const run_result r = plot(dir, {"2026", "1", "1", "-o", "p.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir.path / "p.svg");
    // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters.
    EXPECT_NE(svg.find("bad \ufffd bytes \ufffd\ufffd \ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd xxx"), std::string::npos);
    EXPECT_NE(svg.find("x\u2026 \u2014 1 January 2026"), std::string::npos);
    EXPECT_TRUE(all_parse_as_xml(dir, {"p.svg"}));
}

TEST(moonplot_cli, bad_arguments_and_year_file_problems)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2025.dat", "header\n");
    expect_failures(MOONPLOT_BIN, dir, {
        {{}, "moonplot: expected YEAR MONTH DAY (try --help)\n", 2},
        {{"2026", "12"}, "moonplot: expected YEAR MONTH DAY (try --help)\n", 2},
        {{"2026", "2", "29"}, "moonplot: day 29 is not 1 to 28\n", 2},
        {{"2026", "4", "0"}, "moonplot: day 0 is not 1 to 30\n", 2},
        {{"2026", "13", "1"}, "moonplot: month 13 is not 1 to 12\n", 2},
        {{"99999", "1", "1"}, "moonplot: year 99999 is not 0 to 9999\n", 2},
        {{"2026", "1", "1x"}, "moonplot: '1x' is not a day (try --help)\n", 2},
        {{"2026", "1", "1", "-o"}, "moonplot: -o needs a file\n", 2},
        {{"--png", "2026", "1", "1"}, "moonplot: unknown option --png (try --help)\n", 2},
        {{"2026", "1", "1"}, "moonplot: Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen 2026 in this directory, or see moongen(1))\n", 1},
        {{"--dir", "x", "2026", "1", "1"},
         "moonplot: x/Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen --dir x 2026, or see moongen(1))\n", 1},
        {{"--dir", "-x", "2101", "1", "1"},
         "moonplot: -x/Moon/moon2101.dat: cannot open: No such file or directory (moongen writes the years 1960 to 2100; see moongen(1))\n", 1},
        {{"--dir=-x", "2026", "1", "1"},
         "moonplot: -x/Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen --dir '-x' 2026, or see moongen(1))\n", 1},
        {{"2025", "1", "1"}, "moonplot: Moon/moon2025.dat: fewer than two day blocks\n", 1},
    });
}

// A failed write is exit 1 with the reason, and leaves the file that was
// there as it was and no part of the new one.
TEST(moonplot_cli, failed_writes_leave_no_partial_picture)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "2026"}));
    write_file(dir.path / "pic.svg", "old");
    run_limits small;
    small.file_size = 1000;
    run_result r = plot(dir, {"2026", "12", "22", "-o", "pic.svg"}, small);
    EXPECT_EQ(r.err, "moonplot: pic.svg: File too large\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(slurp(dir.path / "pic.svg"), "old");
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        entries += e.path().filename() != "Moon";
    EXPECT_EQ(entries, 1u);

    r = plot(dir, {"2026", "12", "22", "-o", "missing/pic.svg"});
    EXPECT_EQ(r.err, "moonplot: missing/pic.svg: No such file or directory\n");
    EXPECT_EQ(r.status, 1);

    run_limits full;
    full.stdout_full = true;
    r = plot(dir, {"2026", "12", "22"}, full);
    EXPECT_EQ(r.err, "moonplot: standard output: cannot write: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

TEST(moonplot_cli, help_and_version)
{
    temp_dir dir;
    run_result r = plot(dir, {"--help"});
    EXPECT_EQ(r.out.rfind("usage: moonplot [--dir DIR] [-o FILE.svg|FILE.png] YEAR MONTH DAY\n", 0), 0u);
    EXPECT_EQ(r.status, 0);
    r = plot(dir, {"--version"});
    EXPECT_EQ(r.out, std::string("moonplot ") + PROJECT_VERSION + "\n");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
