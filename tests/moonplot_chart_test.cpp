// moonplot's month and year charts end to end: the built program on a year
// file of Paris in its civil time, each night's column checked against
// moontable's events and dark hours from the same file.
#include "lines.hpp"
#include "run_tool.hpp"
#include "svg_text.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace test_support;

namespace {


struct box {
    double x, y, w, h;
};

box box_at(const std::string& svg, std::size_t open)
{
    return {std::stod(attribute(svg, open, "x")), std::stod(attribute(svg, open, "y")),
            std::stod(attribute(svg, open, "width")), std::stod(attribute(svg, open, "height"))};
}

// The rectangles of a class within text, in the order written.
std::vector<box> rects_of(const std::string& text, const std::string& cls)
{
    std::vector<box> out;
    const std::string tag = "class=\"" + cls + "\"";
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        const std::size_t open = text.rfind('<', at);
        if (text.compare(open, 5, "<rect") == 0)
            out.push_back(box_at(text, open));
    }
    return out;
}

// Each night's group, by its date: the markup between its tags.
std::map<std::string, std::string> nights_of(const std::string& svg)
{
    std::map<std::string, std::string> out;
    const std::string tag = "<g id=\"night-";
    for (std::size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1))
        out[svg.substr(at + tag.size(), 10)] = svg.substr(at, svg.find("</g>", at) - at);
    return out;
}

// A rise or a set as moontable --events lists it: the night it belongs to
// (the date of its evening), and the clock's seconds past noon.
struct crossing {
    bool rise;
    std::string night;
    double since_noon;
};

std::string day_before(const std::string& date)
{
    std::tm tm{};
    tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(date.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(8, 2)) - 1;
    tm.tm_hour = 12;
    const time_t t = timegm(&tm);
    std::tm d{};
    gmtime_r(&t, &d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
    return buf;
}

std::vector<crossing> crossings_of(const std::string& events)
{
    std::vector<crossing> out;
    for (const std::string& l : lines_of(events)) {
        const std::vector<std::string> f = fields_of(l);
        if (f[1] != "rise" && f[1] != "set")
            continue;
        const double clock = std::stoi(f[0].substr(11, 2)) * 3600.0 + std::stoi(f[0].substr(14, 2)) * 60.0 +
                             std::stoi(f[0].substr(17, 2));
        const bool morning = clock < 43200;
        out.push_back({f[1] == "rise", morning ? day_before(f[0].substr(0, 10)) : f[0].substr(0, 10),
                       morning ? clock + 43200 : clock - 43200});
    }
    return out;
}

// The plot: its frame's top and height.
box frame_of(const std::string& svg)
{
    return box_at(svg, svg.rfind("<rect", svg.find("class=\"frame\"")));
}

// A year file of Paris, 2027, at five-minute samples, shared by the tests.
class chart_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new temp_dir;
        ASSERT_TRUE(generate(dir->path, {"--lat", "48.8566", "--lon", "2.3522", "--height", "35", "--tz", "Europe/Paris",
                                         "--step", "300", "2027"}));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static run_result plot(const std::vector<std::string>& args)
    {
        return run(MOONPLOT_BIN, args, dir->path, "");
    }
    static temp_dir* dir;
};

temp_dir* chart_test::dir = nullptr;

// Every end of every bar of the Moon is a rise or a set of moontable
// --events, at the clock time it shows (the same second), or the column's
// noon, or where the clocks change; and every rise and set ends a bar in
// its night's column. In March the clocks go forward in the night of the
// 27th (a bar breaks at 02:00 and goes on at 03:00), in October back in
// that of the 30th (02:00 to 03:00 twice, side by side).
TEST_F(chart_test, bars_end_at_moontables_rises_and_sets)
{
    for (const char* month : {"3", "10"}) {
        SCOPED_TRACE(month);
        const run_result r = plot({"2027", month});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const run_result events = run(MOONTABLE_BIN, {"--events", "2027", month}, dir->path, "");
        // The next month's first morning ends the last night.
        const run_result next =
            run(MOONTABLE_BIN, {"--events", "2027", std::to_string(std::stoi(month) + 1)}, dir->path, "");
        std::vector<crossing> crossings = crossings_of(events.out + next.out);
        const box f = frame_of(r.out);
        const auto y_of = [&](double s) { return f.y + f.h * s / 86400; };
        const std::map<std::string, std::string> nights = nights_of(r.out);
        ASSERT_EQ(nights.size(), 31u);
        const std::string change_night = std::string(month) == "3" ? "2027-03-27" : "2027-10-30";
        std::map<std::string, std::multiset<long>> tops, bottoms;  // of the bars, in hundredths of a unit
        for (const auto& [date, group] : nights)
            for (const box& b : rects_of(group, "moon")) {
                tops[date].insert(std::lround(b.y * 100));
                bottoms[date].insert(std::lround((b.y + b.h) * 100));
            }
        auto near = [](const std::multiset<long>& ends, double y) {
            const auto at = ends.lower_bound(std::lround(y * 100) - 2);
            return at != ends.end() && *at <= std::lround(y * 100) + 2;
        };
        std::map<std::string, std::multiset<long>> explained_tops, explained_bottoms;
        int checked = 0;
        for (const crossing& c : crossings) {
            if (!nights.count(c.night))
                continue;
            ++checked;
            const double y = y_of(c.since_noon);
            EXPECT_TRUE(near(c.rise ? tops[c.night] : bottoms[c.night], y))
                << (c.rise ? "rise" : "set") << " in the night of " << c.night << " at " << y;
            (c.rise ? explained_tops : explained_bottoms)[c.night].insert(std::lround(y * 100));
        }
        EXPECT_GT(checked, 40);
        // The other ends: the column's noons, and the change of the clocks.
        for (const auto& [date, group] : nights) {
            for (const long top : tops[date]) {
                const double y = double(top) / 100;
                const bool change = date == change_night && (near({std::lround(y_of(14 * 3600) * 100)}, y) ||
                                                             near({std::lround(y_of(15 * 3600) * 100)}, y));
                EXPECT_TRUE(near(explained_tops[date], y) || std::fabs(y - f.y) < 0.02 || change)
                    << "a bar begins at " << y << " in the night of " << date;
            }
            for (const long bottom : bottoms[date]) {
                const double y = double(bottom) / 100;
                const bool change = date == change_night && (near({std::lround(y_of(14 * 3600) * 100)}, y) ||
                                                             near({std::lround(y_of(15 * 3600) * 100)}, y));
                EXPECT_TRUE(near(explained_bottoms[date], y) || std::fabs(y - (f.y + f.h)) < 0.02 || change)
                    << "a bar ends at " << y << " in the night of " << date;
            }
        }
    }
}

// Where the clocks go forward, the hour they skip is left blank in the
// night's column; where they go back, the hour they show twice is split,
// its halves side by side; the other nights are whole columns from noon
// to noon.
TEST_F(chart_test, a_change_of_the_clocks_leaves_its_hour_blank_or_split)
{
    for (const char* month : {"3", "10"}) {
        SCOPED_TRACE(month);
        const run_result r = plot({"2027", month});
        ASSERT_EQ(r.status, 0) << r.err;
        const box f = frame_of(r.out);
        const double two = f.y + f.h * 14 / 24, three = f.y + f.h * 15 / 24;
        for (const auto& [date, group] : nights_of(r.out)) {
            SCOPED_TRACE(date);
            double covered = 0, widest = 0, narrowest = 1e9;
            for (const char* band : {"light-day", "light-civil", "light-nautical", "light-astronomical", "light-night"})
                for (const box& b : rects_of(group, band)) {
                    widest = std::max(widest, b.w);
                    const double in_hour = std::max(0.0, std::min(b.y + b.h, three) - std::max(b.y, two));
                    if (in_hour > 0.01)
                        narrowest = std::min(narrowest, b.w);
                    covered += in_hour * b.w;
                }
            const double column_hour = (three - two) * widest;
            if (date == "2027-03-27") {
                EXPECT_LT(covered, 0.01) << "the skipped hour is blank";
            } else if (date == "2027-10-30") {
                EXPECT_NEAR(covered, 2 * column_hour / 2, 0.5) << "both halves drawn";
                EXPECT_NEAR(narrowest, widest / 2, 0.011) << "each half as wide as half the column";
            } else {
                EXPECT_NEAR(covered, column_hour, 0.5);
                EXPECT_NEAR(narrowest, widest, 0.011);
            }
        }
    }
}

// The dark hours under each night of a month are moontable --tsv's, to a
// tenth of an hour; the darkest rectangles of a night add up to them.
TEST_F(chart_test, dark_hours_are_moontables)
{
    const run_result r = plot({"2027", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const run_result tsv = run(MOONTABLE_BIN, {"--tsv", "2027", "1"}, dir->path, "");
    std::map<std::string, double> hours;
    for (const std::string& l : lines_of(tsv.out)) {
        const std::vector<std::string> f = fields_of(l);
        if (f[0] != "date" && !f[f.size() - 5].empty() && !hours.count(f[0]))
            hours[f[0]] = std::stod(f[f.size() - 5]);
    }
    ASSERT_EQ(hours.size(), 31u);
    std::vector<double> shown;
    const std::string tag = "class=\"hours\">";
    for (std::size_t at = r.out.find(tag); at != std::string::npos; at = r.out.find(tag, at + 1)) {
        const std::string t = r.out.substr(at + tag.size(), r.out.find('<', at) - at - tag.size());
        if (t != "dark h")
            shown.push_back(std::stod(t));
    }
    ASSERT_EQ(shown.size(), 31u);
    const box f = frame_of(r.out);
    const std::map<std::string, std::string> nights = nights_of(r.out);
    std::size_t i = 0;
    for (const auto& [date, h] : hours) {
        SCOPED_TRACE(date);
        EXPECT_NEAR(shown[i++], h, 0.051);
        double height = 0;
        for (const box& b : rects_of(nights.at(date), "dark"))
            height += b.h;
        EXPECT_NEAR(height / f.h * 24, h, 0.006);
    }
}

// Each principal phase of moontable --events is a disc over the column of
// the night that holds it, with its time under it.
TEST_F(chart_test, phases_stand_over_their_nights)
{
    const run_result r = plot({"2027", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const run_result events = run(MOONTABLE_BIN, {"--events", "2027", "1"}, dir->path, "");
    const run_result february = run(MOONTABLE_BIN, {"--events", "2027", "2"}, dir->path, "");
    const box f = frame_of(r.out);
    const double column = f.w / 31;
    int n = 0;
    for (const std::string& l : lines_of(events.out + february.out)) {
        const std::vector<std::string> fields = fields_of(l);
        if (fields[1] != "new moon" && fields[1] != "first quarter" && fields[1] != "full moon" &&
            fields[1] != "last quarter")
            continue;
        const std::string date = fields[0].substr(0, 10), clock = fields[0].substr(11, 5);
        const std::string night = fields[0].substr(11, 2) < "12" ? day_before(date) : date;
        if (night.substr(0, 7) != "2027-01")
            continue;
        ++n;
        const std::string id = "phase-" + std::to_string(n);
        const std::size_t at = r.out.find("id=\"" + id + "\"");
        ASSERT_NE(at, std::string::npos) << id;
        const double cx = std::stod(attribute(r.out, r.out.rfind('<', at), "cx"));
        EXPECT_NEAR(cx, f.x + column * (std::stoi(night.substr(8, 2)) - 0.5), 0.011) << fields[1];
        const std::size_t time = r.out.find("id=\"" + id + "-time\"");
        ASSERT_NE(time, std::string::npos);
        // The time as the table rounds it, to the minute.
        const int seconds = std::stoi(fields[0].substr(11, 2)) * 3600 + std::stoi(fields[0].substr(14, 2)) * 60 +
                            std::stoi(fields[0].substr(17, 2)) + 30;
        char shown[8];
        std::snprintf(shown, sizeof shown, "%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60);
        EXPECT_EQ(r.out.substr(r.out.find('>', time) + 1, 5), shown) << clock;
    }
    EXPECT_EQ(n, 4);
    EXPECT_EQ(r.out.find("id=\"phase-5\""), std::string::npos);
}

// An eclipse's night carries a mark at its greatest, of its kind, as
// moontable --events gives it (20 February 2027, penumbral, whose greatest
// falls after midnight in Paris); no other night does.
TEST_F(chart_test, an_eclipse_marks_its_night)
{
    const run_result r = plot({"2027", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const run_result events = run(MOONTABLE_BIN, {"--events", "2027", "2"}, dir->path, "");
    std::string night;
    for (const std::string& l : lines_of(events.out)) {
        const std::vector<std::string> f = fields_of(l);
        if (f[1] == "greatest eclipse")
            night = f[0].substr(11, 2) < "12" ? day_before(f[0].substr(0, 10)) : f[0].substr(0, 10);
    }
    ASSERT_EQ(night, "2027-02-20");
    for (const auto& [date, markup] : nights_of(r.out)) {
        SCOPED_TRACE(date);
        EXPECT_EQ(markup.find("class=\"eclipse-penumbral\"") != std::string::npos, date == night);
    }
    EXPECT_NE(r.out.find("penumbral eclipse of the Moon, at its greatest"), std::string::npos) << "the legend says it";
}

// A year: a column of three units for each of its nights, the months
// under them, and the PNG as tall and as wide as the SVG says.
TEST_F(chart_test, a_year_has_a_column_for_each_night)
{
    const run_result r = plot({"2027"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "moonplot: note: events after 2027-12-31 23:55:00 (the last sample) cannot be decided: "
                     "Moon/moon2028.dat: cannot open: No such file or directory\n");
    const std::map<std::string, std::string> nights = nights_of(r.out);
    ASSERT_EQ(nights.size(), 365u);
    EXPECT_EQ(nights.begin()->first, "2027-01-01");
    EXPECT_EQ(nights.rbegin()->first, "2027-12-31");
    const box f = frame_of(r.out);
    EXPECT_NEAR(f.w, 3 * 365, 0.011);
    // The last night's morning, past the file's end, is undecided.
    EXPECT_FALSE(rects_of(nights.at("2027-12-31"), "undecided").empty());
    EXPECT_TRUE(rects_of(nights.at("2027-12-30"), "undecided").empty());
    int months = 0;
    for (std::size_t at = r.out.find("class=\"month\">"); at != std::string::npos; at = r.out.find("class=\"month\">", at + 1))
        ++months;
    EXPECT_EQ(months, 12);
    const run_result png = plot({"2027", "-o", "year.png"});
    ASSERT_EQ(png.status, 0) << png.err;
    const std::string bytes = slurp(dir->path / "year.png");
    ASSERT_GT(bytes.size(), 24u);
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), int(std::stod(attribute(r.out, r.out.find("<svg"), "width"))));
    EXPECT_EQ(be32(20), int(std::stod(attribute(r.out, r.out.find("<svg"), "height"))));
}

}  // namespace
