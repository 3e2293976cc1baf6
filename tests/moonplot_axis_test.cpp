// moonplot's elevation axis for every date of a year near the equator, where
// the Moon's daily range is widest: the grid step is the finest of 5, 10, 15
// and 30 degrees that spans the samples with their 5-degree margins in at
// most ten intervals.
#include "lines.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// The elevation labels of a picture, in degrees, top to bottom as written.
std::vector<int> elevation_labels(const std::string& svg)
{
    std::vector<int> out;
    const std::string tag = "class=\"tick\">", degree = "\u00b0<", minus = "\u2212";
    for (std::size_t at = 0; (at = svg.find(tag, at)) != std::string::npos;) {
        at += tag.size();
        const std::size_t end = svg.find('<', at);
        std::string label = svg.substr(at, end - at + 1);
        if (label.size() < degree.size() || label.compare(label.size() - degree.size(), degree.size(), degree) != 0)
            continue;
        label.resize(label.size() - degree.size());
        const bool negative = label.rfind(minus, 0) == 0;
        if (negative)
            label.erase(0, minus.size());
        out.push_back((negative ? -1 : 1) * std::stoi(label));
    }
    return out;
}

// The grid step that the samples of one date call for.
int expected_step(const std::vector<double>& el)
{
    const double lo = std::max(-90.0, std::min(0.0, *std::min_element(el.begin(), el.end())));
    const double hi = std::min(90.0, std::max(0.0, *std::max_element(el.begin(), el.end())));
    for (const int step : {5, 10, 15})
        if ((hi - lo + 10) / step <= 10)
            return step;
    return 30;
}

TEST(moonplot_axis, grid_step_with_its_margins_at_singapore_for_a_year)
{
    temp_dir dir;
    const run_result gen = run(MOONGEN_BIN,
                               {"--lat", "1.3521", "--lon", "103.8198", "--height", "15", "--step", "600",
                                "--utc-offset", "+08:00", "2026"},
                               dir.path, "");
    ASSERT_EQ(gen.status, 0) << gen.err;
    std::map<long, std::vector<double>> el_of_date;
    const std::vector<std::string> lines = lines_of(slurp(dir.path / "Moon/moon2026.dat"));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream f(lines[i]);
        long ymd, hms;
        double T, R, El;
        f >> ymd >> hms >> T >> R >> El;
        el_of_date[ymd].push_back(El);
    }
    int dates = 0;
    for (const auto& [ymd, el] : el_of_date) {
        if (ymd / 10000 != 2026)
            continue;
        ++dates;
        SCOPED_TRACE(std::to_string(ymd));
        const run_result r =
            run(MOONPLOT_BIN, {"2026", std::to_string(ymd / 100 % 100), std::to_string(ymd % 100)}, dir.path, "");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<int> labels = elevation_labels(r.out);
        ASSERT_GE(labels.size(), 2u);
        const int step = expected_step(el);
        for (std::size_t k = 1; k < labels.size(); ++k)
            ASSERT_EQ(labels[k] - labels[k - 1], step);
    }
    EXPECT_EQ(dates, 365);
}

// One date pinned whole: its samples span 148 degrees, 158 with the
// margins, so the grid is of 30 degrees (15 would need 11 intervals).
TEST(moonplot_axis, thirty_degree_grid_on_6_january)
{
    temp_dir dir;
    ASSERT_EQ(run(MOONGEN_BIN,
                  {"--lat", "1.3521", "--lon", "103.8198", "--height", "15", "--step", "600", "--utc-offset", "+08:00",
                   "2026"},
                  dir.path, "")
                  .status,
              0);
    const run_result r = run(MOONPLOT_BIN, {"2026", "1", "6"}, dir.path, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(elevation_labels(r.out), (std::vector<int>{-90, -60, -30, 0, 30, 60, 90}));
}

}  // namespace
