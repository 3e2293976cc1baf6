// moonplot end to end: the built program in a temporary working directory,
// its picture checked against the day scan of the same file.
#include "calendar.hpp"
#include "shown.hpp"
#include "lines.hpp"
#include "run_tool.hpp"
#include "svg_text.hpp"
#include "sun.hpp"
#include "svg_parts.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// Days from 1970-01-01 to a civil date (Gregorian).
long days_since_1970(int y, int m, int d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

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

// The events of a date as `moontable --events` lists them: kind, "hh:mm"
// rounded as the table and the picture show it, and the instant.
struct listed_event {
    std::string kind;  // rise, set, culmination, transit
    std::string clock;
    double t;          // UTC seconds from 1970
};

std::vector<listed_event> events_of(const temp_dir& dir, const std::string& date)
{
    const run_result r = run(MOONTABLE_BIN, {"--events", date.substr(0, 4), date.substr(5, 2)}, dir.path, "");
    std::vector<listed_event> out;
    for (const std::string& l : lines_of(r.out)) {
        if (l.rfind(date, 0) != 0)
            continue;
        std::tm tm{};
        tm.tm_year = std::stoi(l.substr(0, 4)) - 1900;
        tm.tm_mon = std::stoi(l.substr(5, 2)) - 1;
        tm.tm_mday = std::stoi(l.substr(8, 2));
        const int h = std::stoi(l.substr(11, 2)), m = std::stoi(l.substr(14, 2)), s = std::stoi(l.substr(17, 2));
        const int offset = (l[19] == '-' ? -1 : 1) * (std::stoi(l.substr(20, 2)) * 3600 + std::stoi(l.substr(23, 2)) * 60);
        const double t = double(timegm(&tm)) + h * 3600 + m * 60 + s - offset;
        const int minute = (h * 3600 + m * 60 + s + 30) / 60 % (25 * 60);
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d", minute / 60, minute % 60);
        const std::string kind = l.substr(26, l.find('\t', 26) - 26);
        // The Moon's phases, perigee and apogee are in the title, not marked.
        if (kind == "rise" || kind == "set" || kind == "culmination" || kind == "transit")
            out.push_back({kind, clock, t});
    }
    return out;
}

// A label's text box as the picture lays it out (the font's advances at
// 12 px, its first line bold; from 10 over the first baseline to 2 under
// the last), with the id of the marker it labels.
struct text_box {
    double x0, y0, x1, y1;
    std::string id;
};

std::vector<text_box> label_boxes(const std::string& svg)
{
    std::vector<text_box> boxes;
    for (std::size_t at = svg.find("-label\""); at != std::string::npos; at = svg.find("-label\"", at + 1)) {
        const std::size_t open = svg.rfind("<text", at);
        const std::string id = attribute(svg, open, "id");
        if (id == "horizon-label" || id == "sunrise-label" || id == "sunset-label" || id == "principal-phase-label")
            continue;  // a word on a line, or the strip over the plot
        const double x = std::stod(attribute(svg, open, "x")), y = std::stod(attribute(svg, open, "y"));
        const std::string anchor = attribute(svg, open, "text-anchor");
        const std::size_t first = svg.find('>', open) + 1;
        double w = moonplot::svg::text_width(svg.substr(first, svg.find('<', first) - first), 12, true);
        const std::size_t next = svg.find("<text", first);
        // The second line of a two-line label follows it, without an id.
        const bool two_lines = attribute(svg, next, "id").empty() && attribute(svg, next, "class") == "halo";
        if (two_lines) {
            const std::size_t second = svg.find('>', next) + 1;
            w = std::max(w, moonplot::svg::text_width(svg.substr(second, svg.find('<', second) - second), 12, false));
        }
        const double x0 = anchor == "start" ? x : anchor == "end" ? x - w : x - w / 2;
        boxes.push_back({x0, y - 10, x0 + w, y + (two_lines ? 17 : 2), id.substr(0, id.size() - 6)});
    }
    return boxes;
}

// Whether the segment from a to b crosses the box, by sampling it finely.
bool crosses(const point& a, const point& b, const text_box& box)
{
    const double ax = std::stod(a.first), ay = std::stod(a.second), bx = std::stod(b.first), by = std::stod(b.second);
    for (int k = 0; k <= 50; ++k) {
        const double x = ax + (bx - ax) * k / 50, y = ay + (by - ay) * k / 50;
        if (x > box.x0 && x < box.x1 && y > box.y0 && y < box.y1)
            return true;
    }
    return false;
}

// No label on another, and each beside its marker: its text within a few
// units of the marker's circle, as a row under or over the horizon
// stands, not a row or two farther off.
void expect_labels_by_their_markers(const std::string& svg, double most)
{
    const std::vector<text_box> boxes = label_boxes(svg);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const text_box& a = boxes[i];
            const text_box& b = boxes[j];
            EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) << a.id << " on " << b.id;
        }
        const std::optional<point> m = marker(svg, boxes[i].id);
        ASSERT_TRUE(m) << boxes[i].id;
        const double x = std::stod(m->first), y = std::stod(m->second);
        const double dx = std::max({boxes[i].x0 - x, 0.0, x - boxes[i].x1});
        const double dy = std::max({boxes[i].y0 - y, 0.0, y - boxes[i].y1});
        EXPECT_LE(std::hypot(dx, dy), most) << boxes[i].id;
    }
}

void expect_no_label_on_the_curve(const std::string& svg)
{
    const std::vector<point> curve = curve_points(svg);
    for (const text_box& b : label_boxes(svg))
        for (std::size_t i = 1; i < curve.size(); ++i)
            ASSERT_FALSE(crosses(curve[i - 1], curve[i], b))
                << "the curve runs through the label at " << b.x0 << "," << b.y0 << " near point " << i;
}

// Every date of December above the Arctic circle at a 600 s step: days with
// all the events, days with some, the polar night and days when the Moon
// stays up. Each event of moontable --events has its marker where its
// instant falls on the axis and its label with moontable's time; the
// curve runs through no label.
TEST(moonplot_cli, markers_match_the_almanac_for_a_month_at_tromso)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "69.65", "--lon", "18.96", "--step", "600", "2026", "2027"}));
    std::vector<std::string> files;
    int all_day = 0, partial = 0, labels = 0;
    for (int d = 1; d <= 31; ++d) {
        char date[16];
        std::snprintf(date, sizeof date, "2026-12-%02d", d);
        SCOPED_TRACE(date);
        const std::string name = "dec" + std::to_string(d) + ".svg";
        const run_result r = plot(dir, {"2026", "12", std::to_string(d), "-o", name});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        files.push_back(name);
        const std::string svg = slurp(dir.path / name);
        const std::vector<point> curve = curve_points(svg);
        // The date's 144 samples and one on either side.
        EXPECT_EQ(curve.size(), 146u);
        for (std::size_t i = 1; i < curve.size(); ++i)
            EXPECT_GT(std::stod(curve[i].first), std::stod(curve[i - 1].first));
        const double start = double(timegm(std::unique_ptr<std::tm>(new std::tm{0, 0, 0, d, 11, 126, 0, 0, 0, 0, nullptr}).get()));
        std::map<std::string, int> seen;
        bool rise = false, set = false;
        for (const listed_event& e : events_of(dir, date)) {
            const std::string kind = e.kind == "set" ? "setting" : e.kind;
            const int n = ++seen[kind];
            const std::string id = kind + (n > 1 ? "-" + std::to_string(n) : "");
            const std::optional<point> m = marker(svg, id);
            ASSERT_TRUE(m) << id;
            EXPECT_NEAR(std::stod(m->first), 80 + 790 * (e.t - start) / 86400, 0.011) << id;
            if (kind != "transit") {
                EXPECT_EQ(text_of(svg, id + "-label"), (e.kind == "set" ? "set" : kind) + " " + e.clock);
                ++labels;
            }
            rise = rise || kind == "rise";
            set = set || kind == "setting";
        }
        for (const char* kind : {"rise", "setting", "culmination", "transit"})
            EXPECT_FALSE(marker(svg, kind + std::string("-") + std::to_string(seen[kind] + 1))) << kind;
        if (!seen["rise"]) {
            EXPECT_FALSE(marker(svg, "rise"));
        }
        EXPECT_EQ(!rise && !set, !text_of(svg, "all-day").empty());
        all_day += !rise && !set;
        partial += rise != set;
        expect_no_label_on_the_curve(svg);
        expect_labels_by_their_markers(svg, 16);
    }
    EXPECT_GE(all_day, 5);   // the polar night, and days the Moon stays up
    EXPECT_GE(partial, 1);   // a rise without a setting, or a setting without a rise
    EXPECT_GT(labels, 50);
    EXPECT_TRUE(all_parse_as_xml(dir, files));
}

// The plot's frame: x, y, width and height of the rectangle of class "frame".
struct plot_frame {
    double x, y, w, h;
};

plot_frame frame_of(const std::string& svg)
{
    const std::size_t at = svg.rfind("<rect", svg.find("class=\"frame\""));
    return {std::stod(attribute(svg, at, "x")), std::stod(attribute(svg, at, "y")), std::stod(attribute(svg, at, "width")),
            std::stod(attribute(svg, at, "height"))};
}

// The texts of a class ("tick", "tick change-time") that are clock times,
// with their x, in the order written.
std::vector<std::pair<double, std::string>> clock_labels(const std::string& svg, const std::string& cls)
{
    std::vector<std::pair<double, std::string>> out;
    const std::string tag = "class=\"" + cls + "\">";
    for (std::size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1)) {
        const std::string t = svg.substr(at + tag.size(), 5);
        if (std::isdigit(static_cast<unsigned char>(t[0])) && t[2] == ':')
            out.push_back({std::stod(attribute(svg, svg.rfind("<text", at), "x")), t});
    }
    return out;
}

// The x of every vertical line of a class, in the order written.
std::vector<double> vertical_lines(const std::string& svg, const std::string& cls)
{
    std::vector<double> out;
    const std::string tag = "class=\"" + cls + "\"/>";
    for (std::size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1)) {
        const std::size_t open = svg.rfind("<line", at);
        if (attribute(svg, open, "x1") == attribute(svg, open, "x2"))
            out.push_back(std::stod(attribute(svg, open, "x1")));
    }
    return out;
}

// --tz spans the civil date: 25 hours on the 5 April 2026 in Sydney, 23 on
// 4 October; --night runs from noon to the next date's noon and shows
// both dates, across a change of the clocks too: 25 hours from noon on
// 4 April (+11:00) to noon on the 5th (+10:00), 23 from 3 to 4 October,
// whose noons are not 86400 s apart and whose offsets differ from those in
// force at their midnights. The axis is linear in time, every whole hour
// of the clock one real hour after the one before; a change of the
// clocks is a dashed line at its instant with the clock times either side
// of it (Sydney's go back from 03:00 to 02:00 on 5 April, forward from
// 02:00 to 03:00 on 4 October), in place of an
// hour's label it would touch; a night's midnight names its date. In
// Paris on 28 March 2027 the rise at 01:47 stands left of the change, by
// its 02:00, not by the 03:00 after it.
TEST(moonplot_cli, the_axis_spans_the_civil_date_or_the_night)
{
    struct row {
        const char* name;
        const char* place;
        std::vector<std::string> args;
        int hours;               // whole hours of the clock along the axis, both ends included
        const char* first_tick;  // the axis's first label
        const char* last_tick;   // and its last, at the span's end
        const char* date;        // in the title
        const char* midnight;    // under the midnight of a night, or ""
        int change_hour;         // hours from the span's start to the clocks' change, or -1
        std::vector<std::string> change;  // the clock times either side of it
        const char* words;       // in the axis's title
    };
    const std::vector<row> rows = {
        {"ordinary", "sydney", {"--tz", "Australia/Sydney", "2026", "6", "1"}, 25, "00:00", "00:00", "1 June 2026", "",
         -1, {}, "time of day, Australia/Sydney<"},
        {"end_of_summer_time", "sydney", {"--tz", "Australia/Sydney", "2026", "4", "5"}, 26, "00:00", "00:00",
         "5 April 2026", "", 3, {"03:00", "02:00"}, "the clocks go back an hour, from 03:00 to 02:00"},
        {"start_of_summer_time", "sydney", {"--tz", "Australia/Sydney", "2026", "10", "4"}, 24, "00:00", "00:00",
         "4 October 2026", "", 2, {"02:00", "03:00"}, "the clocks go forward an hour, from 02:00 to 03:00"},
        {"night", "sydney", {"--tz", "Australia/Sydney", "--night", "2026", "6", "1"}, 25, "12:00", "12:00",
         "night of 1 to 2 June 2026", "Tuesday 2 June", -1, {}, "time of day, Australia/Sydney<"},
        {"night_across_the_end_of_summer_time", "sydney", {"--tz", "Australia/Sydney", "--night", "2026", "4", "4"}, 26,
         "12:00", "12:00", "night of 4 to 5 April 2026", "Sunday 5 April", 15, {"03:00", "02:00"},
         "from 03:00 to 02:00"},
        {"night_across_the_start_of_summer_time", "sydney", {"--tz", "Australia/Sydney", "--night", "2026", "10", "3"},
         24, "12:00", "12:00", "night of 3 to 4 October 2026", "Sunday 4 October", 14, {"02:00", "03:00"},
         "from 02:00 to 03:00"},
        {"night_at_the_year_end", "sydney", {"--night", "2026", "12", "31"}, 25, "12:00", "12:00",
         "night of 31 December 2026 to 1 January 2027", "Friday 1 January", -1, {}, "time of day, UTC+10:00<"},
        {"night_at_a_month_end", "sydney", {"--night", "2026", "9", "30"}, 25, "12:00", "12:00",
         "night of 30 September to 1 October 2026", "Thursday 1 October", -1, {}, "time of day, UTC+10:00<"},
        {"paris_23_hours", "paris", {"--tz", "Europe/Paris", "2027", "3", "28"}, 24, "00:00", "00:00", "28 March 2027",
         "", 2, {"02:00", "03:00"}, "the clocks go forward an hour, from 02:00 to 03:00"},
    };
    temp_dir sydney, paris;
    ASSERT_TRUE(generate(sydney.path, {"--lat", "-33.8688", "--lon", "151.2093", "--step", "600", "--utc-offset", "+10:00",
                                       "2026", "2027"}));
    ASSERT_TRUE(generate(paris.path, {"--lat", "48.8566", "--lon", "2.3522", "--step", "600", "--utc-offset", "+01:00",
                                      "2027"}));
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const run_result r = plot(std::string(t.place) == "paris" ? paris : sydney, t.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const plot_frame f = frame_of(r.out);
        // Every hour has a tick: a grid line with a label every third hour,
        // a short mark otherwise; one real hour apart, across a change too.
        std::vector<double> ticks = vertical_lines(r.out, "grid");
        std::sort(ticks.begin(), ticks.end());
        ASSERT_EQ(int(ticks.size()), t.hours);
        const double hour = f.w / (t.hours - 1);
        for (std::size_t k = 1; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k] - ticks[k - 1], hour, 0.011) << k;
        const std::vector<std::pair<double, std::string>> labels = clock_labels(r.out, "tick");
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front().second, t.first_tick);
        EXPECT_EQ(labels.back().second, t.last_tick);
        EXPECT_NEAR(labels.front().first, f.x, 0.011);
        EXPECT_NEAR(labels.back().first, f.x + f.w, 0.011);
        EXPECT_NE(r.out.find(t.date), std::string::npos);
        EXPECT_EQ(text_of(r.out, "midnight-date"), t.midnight);
        EXPECT_NE(r.out.find(t.words), std::string::npos);
        const std::vector<double> change = vertical_lines(r.out, "clock-change");
        const std::vector<std::pair<double, std::string>> change_labels = clock_labels(r.out, "tick change-time");
        if (t.change_hour < 0) {
            EXPECT_TRUE(change.empty());
            EXPECT_TRUE(change_labels.empty());
        } else {
            // The changes here fall on a whole hour, and so on a tick.
            ASSERT_EQ(change.size(), 1u);
            EXPECT_NEAR(change[0], ticks[std::size_t(t.change_hour)], 0.011);
            ASSERT_EQ(change_labels.size(), 2u);
            EXPECT_EQ(change_labels[0].second, t.change[0]);
            EXPECT_EQ(change_labels[1].second, t.change[1]);
            EXPECT_LT(change_labels[0].first, change[0]);
            EXPECT_GT(change_labels[1].first, change[0]);
            // No hour's label stands by the change's.
            for (const auto& [x, words] : labels)
                EXPECT_GT(std::fabs(x - change[0]), 40) << words;
        }
        if (std::string(t.place) == "paris") {
            const std::optional<point> rise = marker(r.out, "rise");
            ASSERT_TRUE(rise);
            EXPECT_EQ(text_of(r.out, "rise-label"), "rise 01:47");
            EXPECT_LT(std::stod(rise->first), change.at(0));
            EXPECT_GT(std::stod(rise->first), change.at(0) - hour / 2);
        }
        expect_no_label_on_the_curve(r.out);
    }
}

// Samoa skipped 30 December 2011 (Pacific/Apia went from 23:59:59 at
// -10:00 on the 29th to 00:00:00 at +14:00 on the 31st): the night of the
// 29th runs to noon on the 31st, the next that exists, 24 hours on, with
// the evening's culmination and the set 6 s before midnight; the skipped
// date itself is refused.
TEST(moonplot_cli, the_night_before_a_skipped_date_runs_to_the_next_noon)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "-13.83", "--lon", "-171.76", "--step", "600", "--utc-offset", "-11:00",
                                    "2011", "2012"}));
    const run_result r = plot(dir, {"--tz", "Pacific/Apia", "--night", "2011", "12", "29"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("night of 29 to 31 December 2011"), std::string::npos);
    EXPECT_NE(r.out.find("culmination 17:49"), std::string::npos);
    EXPECT_NE(r.out.find("set 24:00"), std::string::npos);
    int hours = 0;
    for (std::size_t at = r.out.find("class=\"tick\">"); at != std::string::npos; at = r.out.find("class=\"tick\">", at + 1))
        hours += std::isdigit(static_cast<unsigned char>(r.out[at + 13])) && r.out[at + 15] == ':';
    EXPECT_EQ(hours, 9);  // 12:00 to 12:00, every third hour labelled
    EXPECT_EQ(vertical_lines(r.out, "clock-change").size(), 1u);
    EXPECT_NE(r.out.find("time of day, Pacific/Apia; the clocks go forward a day, skipping 30 December<"),
              std::string::npos);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--tz", "Pacific/Apia", "2011", "12", "30"},
                                                 {"--tz", "Pacific/Apia", "--night", "2011", "12", "30"}}) {
        SCOPED_TRACE(bracketed(args));
        const run_result skipped = plot(dir, args);
        EXPECT_EQ(skipped.status, 2);
        EXPECT_EQ(skipped.out, "");
        EXPECT_EQ(skipped.err, "moonplot: 30 December 2011 is not a date in Pacific/Apia: its clocks skipped it\n");
    }
}

// The texts of a class, in the order written.
std::vector<std::string> texts_of(const std::string& svg, const std::string& cls)
{
    std::vector<std::string> out;
    const std::string tag = "class=\"" + cls + "\">";
    for (std::size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1))
        out.push_back(svg.substr(at + tag.size(), svg.find("</text>", at) - at - tag.size()));
    return out;
}

// The title and the line of events wrap between their phrases, never
// inside one: every event of the night stands whole, "rise 03:11 (100°)",
// no line is wider than the plot and nothing is cut short (the nights
// that lost their last events to an ellipsis before, Sydney's of 3 April
// and 22 January 2027, among them). The principal phase of the span
// stands over the plot at its time.
TEST(moonplot_cli, titles_wrap_and_keep_every_event)
{
    temp_dir sydney, paris;
    ASSERT_TRUE(generate(sydney.path, {"--lat", "-33.8688", "--lon", "151.2093", "--step", "600", "--tz",
                                       "Australia/Sydney", "2027"}));
    ASSERT_TRUE(generate(paris.path, {"--lat", "48.8566", "--lon", "2.3522", "--step", "600", "--tz", "Europe/Paris",
                                      "2027"}));
    struct row {
        const char* name;
        const temp_dir& dir;
        std::vector<std::string> args;
        const char* phase;  // over the plot, or ""
    };
    const std::vector<row> rows = {
        {"sydney_3_april", sydney, {"--night", "2027", "4", "3"}, ""},
        {"sydney_22_january", sydney, {"--night", "2027", "1", "22"}, "full moon 23:17"},
        {"paris_22_january", paris, {"--night", "2027", "1", "22"}, "full moon 13:17"},
        {"paris_day", paris, {"2027", "1", "22"}, "full moon 13:17"},
        {"paris_across_the_clocks", paris, {"--night", "2027", "3", "27"}, ""},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const run_result r = plot(t.dir, t.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> title = texts_of(r.out, "title"), subtitle = texts_of(r.out, "subtitle");
        ASSERT_FALSE(title.empty());
        ASSERT_FALSE(subtitle.empty());
        std::string events;
        for (const std::string& l : subtitle) {
            EXPECT_LE(moonplot::svg::text_width(l, 13, false), 790) << l;
            EXPECT_EQ(l.find("\u2026"), std::string::npos) << l;
            events += (events.empty() ? "" : "  \u00b7  ") + l;
        }
        for (const std::string& l : title) {
            EXPECT_LE(moonplot::svg::text_width(l, 16, true), 790) << l;
            EXPECT_EQ(l.find("\u2026"), std::string::npos) << l;
        }
        // The span's events from the almanac, each whole on the lines: its
        // kind, its time to the minute and its angle.
        const bool night = t.args[0] == "--night";
        const std::string date = t.args[t.args.size() - 3] + "-" + (t.args[t.args.size() - 2].size() == 1 ? "0" : "") +
                                 t.args[t.args.size() - 2] + "-" + (t.args.back().size() == 1 ? "0" : "") + t.args.back();
        const run_result listed =
            run(MOONTABLE_BIN, {"--events", "2027", t.args[t.args.size() - 2]}, t.dir.path, "");
        const run_result next = run(MOONTABLE_BIN, {"--events", "2027", std::to_string(std::stoi(t.args[t.args.size() - 2]) + 1)},
                                    t.dir.path, "");
        // The date after (none of these is a month's last).
        char after[16];
        std::snprintf(after, sizeof after, "%s%02d", date.substr(0, 8).c_str(), std::stoi(date.substr(8)) + 1);
        int found = 0;
        for (const std::string& l : lines_of(listed.out + next.out)) {
            const std::vector<std::string> f = fields_of(l);
            const std::string day = f[0].substr(0, 10), clock = f[0].substr(11, 8);
            // The night: from noon of the date to the next noon.
            const bool in_span = night ? (day == date && clock >= "12:00:00") || (day == after && clock < "12:00:00")
                                       : day == date;
            if (!in_span || (f[1] != "rise" && f[1] != "set" && f[1] != "culmination" && f[1] != "transit"))
                continue;
            const int s = std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 +
                          std::stoi(clock.substr(6, 2)) + 30;
            char shown[32];
            std::snprintf(shown, sizeof shown, "%s %02d:%02d (", f[1].c_str(), s / 3600, s / 60 % 60);
            EXPECT_NE(events.find(shown), std::string::npos) << shown << " in " << events;
            ++found;
        }
        EXPECT_EQ(found, int(std::count(events.begin(), events.end(), '(')));
        EXPECT_GE(found, 4);
        EXPECT_EQ(text_of(r.out, "principal-phase-label"), t.phase);
    }
}

// A night past the last year file's end is drawn as far as the samples
// go, and standard error says what cannot be decided and why; with the
// next year's file there, nothing is said.
TEST(moonplot_cli, a_night_past_the_last_file_says_what_cannot_be_decided)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "2026"}));
    run_result r = plot(dir, {"--night", "2026", "12", "31"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "moonplot: note: events after 2026-12-31 23:00:00 (the last sample) cannot be decided: "
                     "Moon/moon2027.dat: cannot open: No such file or directory\n");
    const std::string none_held = "no rise, culmination, transit or setting in the samples the file holds";
    EXPECT_NE(r.out.find(none_held), std::string::npos);
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "2027"}));
    r = plot(dir, {"--night", "2026", "12", "31"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find(none_held), std::string::npos);
    EXPECT_NE(r.out.find("rise 02:"), std::string::npos);
}

// Reykjavik, 26 June 2026: two settings, the second at 23:31, both marked;
// and the elevation axis fitted to a day the Moon spends mostly below the
// horizon (not -90 to +90).
TEST(moonplot_cli, a_second_setting_is_marked_and_the_axis_fits_the_day)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "64.1466", "--lon", "-21.9426", "--step", "600", "2026"}));
    const run_result r = plot(dir, {"2026", "6", "26"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_of(r.out, "setting-label"), "set 00:17");
    EXPECT_EQ(text_of(r.out, "setting-2-label"), "set 23:31");
    EXPECT_EQ(text_of(r.out, "rise-label"), "rise 22:27");
    EXPECT_NE(r.out.find(">+10\u00b0<"), std::string::npos);
    EXPECT_EQ(r.out.find(">+30\u00b0<"), std::string::npos);
    EXPECT_EQ(r.out.find(">\u221290\u00b0<"), std::string::npos);
    expect_no_label_on_the_curve(r.out);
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
    EXPECT_EQ(text_of(out.out, "rise-label"), "rise 13:49");
}

// A culmination near the zenith leaves no room over the peak: its label
// goes under it, inside the plot, and not onto the subtitle above.
TEST(moonplot_cli, culmination_near_the_zenith_keeps_its_label_in_the_plot)
{
    temp_dir dir;
    std::vector<fixture_sample> day;
    for (int k = 0; k < 24; ++k)
        day.push_back({89.5 - 14.0 * std::abs(k - 12), 90, 0.5});
    write_file(dir.path / "Moon/moon2026.dat",
               dated_year_file(moongen_header("lat +1.350000 lon +103.820000 deg height 15.0 m", 3600, "+08:00"),
                               std::vector<std::vector<fixture_sample>>(3, day), 3600, 2026, 480));
    const run_result r = plot(dir, {"2026", "1", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.out.find("<text id=\"culmination-label\"");
    ASSERT_NE(at, std::string::npos);
    const std::optional<point> peak = marker(r.out, "culmination");
    ASSERT_TRUE(peak);
    const double label_y = std::stod(attribute(r.out, at, "y")), peak_y = std::stod(peak->second);
    EXPECT_GT(label_y, peak_y) << "under the peak";
    EXPECT_GE(label_y - 12, frame_of(r.out).y) << "the top of its text inside the plot";
}

// A header that is not moongen's, with XML's special characters, shown as
// it is; samples 90 s apart: the events interpolated between them and
// shown to the minute.
// The Sun's light behind the curve: bands in the order the day brings
// them, edge to edge across the plot, each boundary where the Sun's centre
// crosses its threshold at the file's observer (sun.hpp, against PyEphem
// in sky_tests), in the date's own time; the sunrise and the sunset marked
// over the plot at theirs, the legend giving each band's times; the title
// names the phase.
TEST(moonplot_cli, light_bands_follow_the_sun)
{
    struct row {
        const char* name;
        std::vector<std::string> moongen;
        std::vector<std::string> date;
        double lat, lon, height;
        int offset_s;
        std::vector<std::string> bands;
        const char* title_end;
        const char* sunrise;  // the strip's words, or ""
        const char* sunset;
        const char* legend;   // the Sun's legend, entry by entry
    };
    const std::vector<row> rows = {
        {"greenwich_december", {"2026"}, {"2026", "12", "22"}, 51.4769, -0.0005, 46, 0,
         {"night", "astronomical", "nautical", "civil", "day", "civil", "nautical", "astronomical", "night"},
         "waxing gibbous, 98% lit", "sunrise 08:04", "sunset 15:54",
         "day 08:04\u201315:54 | civil twilight 07:23\u201308:04, 15:54\u201316:34 | nautical twilight "
         "06:40\u201307:23, 16:34\u201317:17 | astronomical twilight 05:59\u201306:40, 17:17\u201317:58 | "
         "night 00:00\u201305:59, 17:58\u201324:00"},
        {"tromso_polar_night", {"--lat", "69.6496", "--lon", "18.9560", "--height", "10", "--utc-offset", "+01:00", "2026"},
         {"2026", "12", "21"}, 69.6496, 18.956, 10, 3600,
         {"night", "astronomical", "nautical", "civil", "nautical", "astronomical", "night"}, "waxing gibbous, 93% lit",
         "", "",
         "civil twilight 09:31\u201313:53 | nautical twilight 07:47\u201309:31, 13:53\u201315:38 | astronomical "
         "twilight 06:28\u201307:47, 15:38\u201316:56 | night 00:00\u201306:28, 16:56\u201324:00"},
        {"tromso_midnight_sun", {"--lat", "69.6496", "--lon", "18.9560", "--height", "10", "--utc-offset", "+01:00", "2026"},
         {"2026", "6", "21"}, 69.6496, 18.956, 10, 3600, {"day"}, "% lit", "", "", "day 00:00\u201324:00"},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        temp_dir dir;
        ASSERT_TRUE(generate(dir.path, t.moongen));
        std::vector<std::string> args = t.date;
        args.insert(args.end(), {"-o", "p.svg"});
        ASSERT_EQ(plot(dir, args).status, 0);
        const std::string svg = slurp(dir.path / "p.svg");
        std::vector<std::string> bands;
        std::vector<double> edges;
        const std::string top = attribute(svg, svg.rfind("<rect", svg.find("class=\"frame\"")), "y");
        for (std::size_t at = svg.find("class=\"light-"); at != std::string::npos; at = svg.find("class=\"light-", at + 1)) {
            const std::size_t open = svg.rfind("<rect", at);
            if (attribute(svg, open, "y") != top)
                continue;  // a swatch of the legend, under the plot
            bands.push_back(svg.substr(at + 13, svg.find('"', at + 13) - at - 13));
            const double x = std::stod(attribute(svg, open, "x")), w = std::stod(attribute(svg, open, "width"));
            if (edges.empty())
                edges.push_back(x);
            EXPECT_NEAR(x, edges.back(), 0.011) << "contiguous";
            edges.push_back(x + w);
        }
        EXPECT_EQ(bands, t.bands);
        ASSERT_FALSE(edges.empty());
        EXPECT_NEAR(edges.front(), 80, 0.011);
        EXPECT_NEAR(edges.back(), 870, 0.011);
        const int y = std::stoi(t.date[0]), m = std::stoi(t.date[1]), d = std::stoi(t.date[2]);
        const double day0 = 2440587.5 + (double(days_since_1970(y, m, d)) * 86400 - t.offset_s) / 86400;
        const sky::sun_day sun = sky::sun_crossings(sky::make_site({t.lat, t.lon, t.height}), day0, day0 + 1);
        ASSERT_EQ(sun.crossings.size() + 1, bands.size());
        std::vector<double> sun_ticks;  // the sunrise's and the sunset's, over the plot
        for (std::size_t i = 0; i < sun.crossings.size(); ++i) {
            EXPECT_NEAR(edges[i + 1], 80 + 790 * (sun.crossings[i].utc - day0), 0.011) << i;
            if (sun.crossings[i].threshold_deg == sky::sunrise_deg)
                sun_ticks.push_back(edges[i + 1]);
        }
        const std::vector<double> drawn = vertical_lines(svg, "sun-tick");
        ASSERT_EQ(drawn.size(), sun_ticks.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i], sun_ticks[i], 0.011);
        EXPECT_EQ(text_of(svg, "sunrise-label"), t.sunrise);
        EXPECT_EQ(text_of(svg, "sunset-label"), t.sunset);
        // Each band's times in the legend: the legend's entries in order.
        std::string legend;
        for (std::size_t at = svg.find("class=\"tick\">", svg.find(">Sun:<")); at != std::string::npos;
             at = svg.find("class=\"tick\">", at + 1))
            legend += (legend.empty() ? "" : " | ") + svg.substr(at + 13, svg.find('<', at) - at - 13);
        EXPECT_EQ(legend, t.legend);
        std::string title;  // its lines, joined
        for (std::size_t at = svg.find("class=\"title\">"); at != std::string::npos; at = svg.find("class=\"title\">", at + 1))
            title += svg.substr(at + 15, svg.find("</text>", at) - at - 15);
        EXPECT_EQ(title.substr(title.size() - std::string(t.title_end).size()), t.title_end);
    }
}

TEST(moonplot_cli, foreign_header_and_interpolated_times)
{
    temp_dir dir;
    const std::vector<fixture_sample> day{{-2, 100, 0.1}, {1, 101, 0.1}, {3, 102, 0.2}, {2, 103, 0.3}, {-1, 104, 0.4}};
    write_file(dir.path / "Moon/moon2026.dat",
               dated_year_file("Tom & Jerry's <file>", std::vector<std::vector<fixture_sample>>(4, day), 90, 2026));
    const run_result r = plot(dir, {"2026", "1", "2", "-o", "p.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir.path / "p.svg");
    // The fixture's LG stays at 90 deg: the elongation at noon says waxing
    // gibbous (90 deg less the Sun's 281).
    EXPECT_NE(svg.find("Tom &amp; Jerry's &lt;file&gt; \u2014 2 January 2026 \u2014 waxing gibbous, 20% lit"),
              std::string::npos);
    // A header without a place: no Sun, and the note that says why.
    EXPECT_EQ(text_of(svg, "light-note"), "no day or twilight shown: the header names no place for the Sun");
    EXPECT_EQ(svg.find("class=\"light-"), std::string::npos);
    EXPECT_EQ(text_of(svg, "rise-label"), "rise 00:01");
    EXPECT_EQ(text_of(svg, "culmination-label"), "culmination 00:03");
    EXPECT_EQ(text_of(svg, "setting-label"), "set 00:06");
    EXPECT_TRUE(all_parse_as_xml(dir, {"p.svg"}));
}

// Bytes that XML cannot hold, and a header too long for the title.
TEST(moonplot_cli, hostile_header_still_makes_well_formed_xml)
{
    temp_dir dir;
    const std::vector<fixture_sample> day{{-2, 100, 0.1}, {1, 101, 0.1}, {-1, 104, 0.4}};
    const std::string header = "bad \x01 bytes \xff\xc3 \xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd " + std::string(100, 'x');
    write_file(dir.path / "Moon/moon2026.dat", dated_year_file(header, std::vector<std::vector<fixture_sample>>(3, day), 60, 2026));
    const run_result r = plot(dir, {"2026", "1", "1", "-o", "p.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = slurp(dir.path / "p.svg");
    // U+FFFE and U+FFFF are well-formed UTF-8 but not XML characters. The
    // header is cut to the title's first line, the date on the next.
    EXPECT_NE(svg.find("bad \ufffd bytes \ufffd\ufffd \ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd xxx"), std::string::npos);
    EXPECT_NE(svg.find("x\u2026</text>\n<text x=\"80.00\" y=\"48.00\" text-anchor=\"start\" class=\"title\">1 January 2026"),
              std::string::npos);
    EXPECT_TRUE(all_parse_as_xml(dir, {"p.svg"}));
}

TEST(moonplot_cli, bad_arguments_and_year_file_problems)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2025.dat", "header\n");
    expect_failures(MOONPLOT_BIN, dir, {
        {{"2026", "12", "1", "1"}, "moonplot: expected YEAR MONTH DAY, YEAR MONTH or YEAR (try --help)\n", 2},
        {{"2026", "13"}, "moonplot: month 13 is not 1 to 12\n", 2},
        {{"20x6"}, "moonplot: '20x6' is not a year (try --help)\n", 2},
        {{"--night", "2026", "12"},
         "moonplot: --night is for one date: a chart of a month or a year shows each of its nights (try --help)\n", 2},
        {{"2026", "--night"},
         "moonplot: --night is for one date: a chart of a month or a year shows each of its nights (try --help)\n", 2},
        {{"2026", "12"}, "moonplot: Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen 2026 in this directory, or see moongen(1))\n", 1},
        {{"2025"}, "moonplot: Moon/moon2025.dat: fewer than two day blocks\n", 1},
        {{"2026", "2", "29"}, "moonplot: day 29 is not 1 to 28\n", 2},
        {{"2026", "4", "0"}, "moonplot: day 0 is not 1 to 30\n", 2},
        {{"2026", "13", "1"}, "moonplot: month 13 is not 1 to 12\n", 2},
        {{"99999", "1", "1"}, "moonplot: year 99999 is not 0 to 9999\n", 2},
        {{"2026", "1", "1x"}, "moonplot: '1x' is not a day (try --help)\n", 2},
        {{"2026", "1", "1", "-o"}, "moonplot: -o needs a file\n", 2},
        {{"--png", "2026", "1", "1"}, "moonplot: unknown option --png (try --help)\n", 2},
        {{"--tz", "Mars/Olympus", "2026", "1", "1"}, "moonplot: --tz Mars/Olympus: unknown time zone\n", 2},
        {{"--tz", "sydney", "2026", "1", "1"},
         "moonplot: --tz sydney: unknown time zone; did you mean Australia/Sydney?\n",
         2},
        {{"2026", "1", "1", "--tz"}, "moonplot: --tz needs a time zone, such as Europe/London\n", 2},
        {{"2026", "1", "1"}, "moonplot: Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen 2026 in this directory, or see moongen(1))\n", 1},
        {{"--dir", "x", "2026", "1", "1"},
         "moonplot: x/Moon/moon2026.dat: cannot open: No such file or directory (write it with mkdir -p x && moongen --dir x 2026, or see moongen(1))\n", 1},
        {{"--dir", "-x", "2101", "1", "1"},
         "moonplot: -x/Moon/moon2101.dat: cannot open: No such file or directory (moongen writes the years 1960 to 2100; see moongen(1))\n", 1},
        {{"--dir=-x", "2026", "1", "1"},
         "moonplot: -x/Moon/moon2026.dat: cannot open: No such file or directory (write it with mkdir -p -- '-x' && moongen --dir '-x' 2026, or see moongen(1))\n", 1},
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
    EXPECT_EQ(r.out.rfind("usage: moonplot [--dir DIR] [--tz ZONE | --file-offset] [--night] [-o FILE]\n"
                          "                [YEAR MONTH DAY | YEAR MONTH | YEAR]\n",
                          0),
              0u);
    EXPECT_EQ(r.status, 0);
    r = plot(dir, {"--version"});
    EXPECT_EQ(r.out, std::string("moonplot ") + PROJECT_VERSION + "\n");
    EXPECT_EQ(r.status, 0);
}

}  // namespace

namespace {

// A time in the hour the clocks show twice carries the table's mark in the
// picture too, and the line under the title says what the mark means.
TEST(moonplot_cli, a_time_shown_twice_is_marked)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "-33.8688", "--lon", "151.2093", "--height", "58", "--tz",
                                    "Australia/Sydney", "--step", "600", "2026"}));
    const run_result r = run(MOONPLOT_BIN, {"--night", "2026", "4", "4"}, dir.path, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_of(r.out, "culmination-label"), "culmination 02:44\u00b9");
    EXPECT_NE(r.out.find("\u00b9 \u00b2: the first, the second time the clocks show it"), std::string::npos);
    const run_result table = run(MOONTABLE_BIN, {"2026", "4"}, dir.path, "");
    EXPECT_NE(table.out.find("02:44\u00b9"), std::string::npos) << "the table's mark for the same time";
}

}  // namespace
