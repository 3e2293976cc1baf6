// moonplot's lunar eclipses: each phase shaded along the curve over its
// stretch of the plot's time, the greatest phase marked and labelled, the
// legend; nothing of it on a date without one.
#include "row_name.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// moongen's files for 2025 at Greenwich and for 2026 at New York, made
// once.
class PlotEclipses : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new temp_dir;
        std::filesystem::create_directory(dir->path / "greenwich");
        std::filesystem::create_directory(dir->path / "new_york");
        ASSERT_TRUE(generate(dir->path / "greenwich", {"--step", "600", "2025"}));
        ASSERT_TRUE(generate(dir->path / "new_york", {"--lat", "40.7128", "--lon", "-74.006", "--height", "10",
                                                       "--step", "600", "2026"}));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static run_result plot(const std::string& place, const std::vector<std::string>& args)
    {
        return run(MOONPLOT_BIN, args, dir->path / place, "");
    }
    static temp_dir* dir;
};

temp_dir* PlotEclipses::dir = nullptr;

// The value of attribute `name` in the element that starts at `at`.
double attribute(const std::string& svg, std::size_t at, const std::string& name)
{
    const std::size_t a = svg.find(" " + name + "=\"", at);
    EXPECT_NE(a, std::string::npos) << name;
    return a == std::string::npos ? 0 : std::atof(svg.c_str() + a + name.size() + 3);
}

// The across of an instant `s` seconds into the plot's span (the plot
// area runs from 80 to 870 user units).
double x_at(double s, double span_s)
{
    return 80 + 790 * s / span_s;
}

struct shade {
    double from_s, to_s;  // into the span
    const char* cls;
};

struct plot_case {
    const char* name;
    const char* place;
    std::vector<std::string> args;
    double span_s;
    std::vector<shade> shades;
    double greatest_s;  // < 0: none in the span
    const char* head;
    const char* detail;
};

const plot_case plot_cases[] = {
    // 7 September 2025, UTC: P1 15:28:20, U1 16:27:00, U4 19:56:27, P4
    // 20:55:01; the greatest 18:11:43.
    {"total_by_day",
     "greenwich",
     {"2025", "9", "7"},
     86400,
     {{55700, 59220, "eclipse-penumbral"}, {59220, 71787, "eclipse-umbral"}, {71787, 75301, "eclipse-penumbral"}},
     65503,
     "total eclipse",
     "greatest 18:12"},
    // The night of 13 to 14 March 2025, from noon: P1 03:57:23, U1
    // 05:09:31, U4 08:47:49, P4 10:00:02 on the 14th; greatest 06:58:40.
    {"total_by_night",
     "greenwich",
     {"--night", "2025", "3", "13"},
     86400,
     {{57443, 61771, "eclipse-penumbral"}, {61771, 74869, "eclipse-umbral"}, {74869, 79202, "eclipse-penumbral"}},
     68320,
     "total eclipse",
     "greatest 06:59"},
    // 28 August 2026 in New York (EDT): the eclipse began at 21:24:10 the
    // day before and its umbral phase at 22:34:02, so the penumbral phase
    // before it lies outside the plot and the umbral phase is cut at its
    // left edge; U4 01:52:11, P4 03:01:55, greatest 00:13:05.
    {"cut_at_midnight",
     "new_york",
     {"--tz", "America/New_York", "2026", "8", "28"},
     86400,
     {{0, 6731, "eclipse-umbral"}, {6731, 10915, "eclipse-penumbral"}},
     785,
     "partial eclipse",
     "greatest 00:13"},
};

class PlotEclipseMarks : public PlotEclipses, public ::testing::WithParamInterface<plot_case> {};

TEST_P(PlotEclipseMarks, ShadedAndMarked)
{
    const plot_case& c = GetParam();
    const run_result r = plot(c.place, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& svg = r.out;
    EXPECT_NE(svg.find(".eclipse-umbral {"), std::string::npos);
    // Each phase: a clip of its stretch, and the curve drawn wide through it
    // before the curve itself.
    const std::size_t curve_up = svg.find("<use xlink:href=\"#curve\" class=\"up\"");
    ASSERT_NE(curve_up, std::string::npos);
    for (std::size_t k = 0; k < c.shades.size(); ++k) {
        const shade& s = c.shades[k];
        const std::string id = "eclipse-" + std::to_string(k + 1);
        const std::size_t clip = svg.find("<clipPath id=\"" + id + "\"><rect");
        ASSERT_NE(clip, std::string::npos) << id;
        const double x0 = attribute(svg, clip, "x"), w = attribute(svg, clip, "width");
        EXPECT_NEAR(x0, x_at(s.from_s, c.span_s), 0.02) << id;
        EXPECT_NEAR(x0 + w, x_at(s.to_s, c.span_s), 0.02) << id;
        const std::size_t use = svg.find("class=\"" + std::string(s.cls) + "\" clip-path=\"url(#" + id + ")\"");
        EXPECT_NE(use, std::string::npos) << id;
        EXPECT_LT(use, curve_up) << id;
    }
    EXPECT_EQ(svg.find("<clipPath id=\"eclipse-" + std::to_string(c.shades.size() + 1) + "\""), std::string::npos);
    const std::size_t marker = svg.find("<circle id=\"greatest-eclipse\"");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_NEAR(attribute(svg, marker, "cx"), x_at(c.greatest_s, c.span_s), 0.02);
    EXPECT_NE(svg.find(std::string(">") + c.head + "</text>"), std::string::npos);
    EXPECT_NE(svg.find(std::string(">") + c.detail + "</text>"), std::string::npos);
    EXPECT_NE(svg.find(">penumbral</text>"), std::string::npos);
    EXPECT_NE(svg.find(">umbral</text>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlotEclipseMarks, ::testing::ValuesIn(plot_cases), test_support::row_name{});

// The date before has no eclipse: nothing of one, not even its style.
TEST_F(PlotEclipses, NoneOnOtherDates)
{
    const run_result r = plot("greenwich", {"2025", "9", "6"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("eclipse"), std::string::npos);
}

}  // namespace
