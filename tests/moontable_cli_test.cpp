// moontable end to end: the built program in a temporary working directory.
#include "lines.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

using namespace test_support;

namespace {

run_result table(const temp_dir& dir, const std::vector<std::string>& args, run_limits limits = {})
{
    return run(MOONTABLE_BIN, args, dir.path, "", limits);
}

// January 2026 at three-hour samples: the 1st rises, culminates and sets,
// the 2nd is up all day, the 3rd only rises, the rest stay down.
std::string january_file(const std::string& header)
{
    const std::vector<fixture_sample> quiet(8, {-10, 180, 0.5});
    std::vector<std::vector<fixture_sample>> blocks(32, quiet);
    blocks[1] = {{-5, 70, 0.7},  {10, 80.4, 0.71}, {30, 90, 0.72},  {40, 100, 0.75},
                 {20, 110, 0.8}, {-3, 280, 0.81},  {-10, 290, 0.82}, {-20, 300, 0.83}};
    blocks[2] = {{5, 0, 0.4}, {10, 0, 0.4}, {20, 0, 0.4}, {30, 0, 0.4}, {40, 0, 0.42}, {50, 0, 0.4}, {60, 0, 0.4},
                 {70, 0, 0.4}};
    blocks[3] = {{-10, 0, 0.3}, {-5, 0, 0.3}, {-1, 0, 0.3}, {3, 95.4, 0.3}, {8, 0, 0.334}, {12, 0, 0.3},
                 {15, 0, 0.3},  {18, 0, 0.3}};
    return full_year_file(header, blocks, 10800);
}

const std::string polar_header = moongen_header("lat +69.650000 lon -18.960000 deg height 12.5 m", 10800, "-03:30");

TEST(moontable_cli, month_layout_golden)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", january_file(polar_header));
    const run_result r = table(dir, {"2026", "1"});
    std::string expected =
        "Moon at 69.65\u00b0 N, 18.96\u00b0 W, 12.5 m; times UTC-03:30; step 10800 s\n"
        "date        rise    az  culm.    el  set     az  illum\n"
        "2026-01-01  03:00  80\u00b0  09:00 40.0\u00b0  15:00 280\u00b0   0.75\n"
        "2026-01-02  \u2014           \u2014            \u2014            0.42\n"
        "2026-01-03  09:00  95\u00b0  \u2014            \u2014            0.33\n";
    for (int d = 4; d <= 31; ++d)
        expected += "2026-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d) +
                    "  \u2014           \u2014            \u2014            0.50\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(moontable_cli, tsv_golden)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", january_file(polar_header));
    const run_result r = table(dir, {"--tsv", "2026", "1"});
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "date\trise\trise_az\tculmination\tculmination_el\tset\tset_az\tilluminated");
    EXPECT_EQ(lines[1], "2026-01-01\t03:00\t80\t09:00\t40.0\t15:00\t280\t0.75");
    EXPECT_EQ(lines[2], "2026-01-02\t\t\t\t\t\t\t0.42");
    EXPECT_EQ(lines[3], "2026-01-03\t09:00\t95\t\t\t\t\t0.33");
    EXPECT_EQ(lines[31], "2026-01-31\t\t\t\t\t\t\t0.50");
    EXPECT_EQ(r.status, 0);
}

// hh:mm when the step is whole minutes, hh:mm:ss otherwise: the header's
// step, or the samples' spacing when the header gives none.
struct seconds_row {
    const char* name;
    std::string header;
    int spacing_s;
    const char* title;
    const char* rise;
};

void PrintTo(const seconds_row& r, std::ostream* os) { *os << r.name; }

class seconds_shown : public testing::TestWithParam<seconds_row> {};

TEST_P(seconds_shown, when_the_step_needs_them)
{
    const seconds_row& t = GetParam();
    temp_dir dir;
    const std::vector<fixture_sample> up_down{{-1, 10, 0.5}, {1, 20, 0.5}, {-1, 30, 0.5}};
    write_file(dir.path / "Moon/moon2026.dat", full_year_file(t.header, std::vector<std::vector<fixture_sample>>(32, up_down), t.spacing_s));
    const run_result text = table(dir, {"2026", "1"});
    EXPECT_EQ(lines_of(text.out).at(0), t.title);
    const run_result tsv = table(dir, {"--tsv", "2026", "1"});
    const std::vector<std::string> f = fields_of(lines_of(tsv.out).at(1));
    EXPECT_EQ(f.at(1), t.rise);
    EXPECT_EQ(f.at(5).size(), std::string(t.rise).size());
    EXPECT_EQ(tsv.status, 0);
}

const std::string sydney = "lat -33.868800 lon +151.209300 deg height 0.0 m";

INSTANTIATE_TEST_SUITE_P(
    moontable_cli, seconds_shown,
    testing::ValuesIn(std::vector<seconds_row>{
        {"header_minutes", moongen_header(sydney, 60, "+10:00"), 60, "Moon at 33.8688\u00b0 S, 151.2093\u00b0 E, 0 m; times UTC+10:00; step 60 s", "00:01"},
        {"header_seconds", moongen_header(sydney, 90, "+10:00"), 90, "Moon at 33.8688\u00b0 S, 151.2093\u00b0 E, 0 m; times UTC+10:00; step 90 s", "00:01:30"},
        {"measured_seconds", "a file of my own", 30, "a file of my own", "00:00:30"},
        {"measured_minutes", "a file of my own", 120, "a file of my own", "00:02"},
    }),
    [](const testing::TestParamInfo<seconds_row>& i) { return std::string(i.param.name); });

// A file of `blocks` blocks of three samples each.
std::string three_sample_file(int blocks)
{
    return year_text("h", std::vector<std::vector<double>>(blocks, {-1, 2, -1}));
}

struct month_row {
    const char* name;
    const char* year;
    const char* month;
    int days;
};

void PrintTo(const month_row& r, std::ostream* os) { *os << r.name; }

class month_lengths : public testing::TestWithParam<month_row> {};

TEST_P(month_lengths, one_row_a_date)
{
    const month_row& t = GetParam();
    temp_dir dir;
    write_file(dir.path / ("Moon/moon" + std::string(t.year) + ".dat"), three_sample_file(367));
    const run_result r = table(dir, {"--tsv", t.year, t.month});
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), std::size_t(t.days) + 1);
    char last[16];
    std::snprintf(last, sizeof last, "%s-%02d-%02d", t.year, std::atoi(t.month), t.days);
    EXPECT_EQ(fields_of(lines.back()).at(0), last);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(moontable_cli, month_lengths,
                         testing::ValuesIn(std::vector<month_row>{{"february", "2026", "2", 28},
                                                                  {"leap_february", "2024", "2", 29},
                                                                  {"century_february", "1900", "2", 28},
                                                                  {"fourth_century_february", "2000", "2", 29},
                                                                  {"april", "2026", "4", 30},
                                                                  {"december", "2026", "12", 31}}),
                         [](const testing::TestParamInfo<month_row>& i) { return std::string(i.param.name); });

TEST(moontable_cli, year_has_a_blank_line_between_months)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2024.dat", three_sample_file(367));
    const run_result r = table(dir, {"2024"});
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u + 366u + 11u);
    EXPECT_EQ(lines[2].substr(0, 10), "2024-01-01");
    EXPECT_EQ(lines[32].substr(0, 10), "2024-01-31");
    EXPECT_EQ(lines[33], "");
    EXPECT_EQ(lines[34].substr(0, 10), "2024-02-01");
    EXPECT_EQ(lines.back().substr(0, 10), "2024-12-31");
    EXPECT_EQ(r.status, 0);
}

TEST(moontable_cli, bad_arguments_and_year_file_problems)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2025.dat", three_sample_file(200));  // ends in July
    write_file(dir.path / "Moon/moon2023.dat", "no line feed");
    expect_failures(MOONTABLE_BIN, dir, {
        {{}, "moontable: expected YEAR [MONTH] (try --help)\n", 2},
        {{"2026", "1", "2"}, "moontable: expected YEAR [MONTH] (try --help)\n", 2},
        {{"20x6"}, "moontable: '20x6' is not a year (try --help)\n", 2},
        {{"2026", ""}, "moontable: '' is not a month (try --help)\n", 2},
        {{"10000"}, "moontable: year 10000 is not 0 to 9999\n", 2},
        {{"-5"}, "moontable: year -5 is not 0 to 9999\n", 2},
        {{"2026", "13"}, "moontable: month 13 is not 1 to 12\n", 2},
        {{"2026", "0"}, "moontable: month 0 is not 1 to 12\n", 2},
        {{"--csv", "2026"}, "moontable: unknown option --csv (try --help)\n", 2},
        {{"2026", "--dir"}, "moontable: --dir needs a directory\n", 2},
        {{"2026", "1"}, "moontable: Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen 2026 in this directory, or see moongen(1))\n", 1},
        {{"--dir", "elsewhere", "2026"},
         "moontable: elsewhere/Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen --dir elsewhere 2026, or see moongen(1))\n", 1},
        {{"--dir=elsewhere/", "2026"},
         "moontable: elsewhere/Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen --dir elsewhere/ 2026, or see moongen(1))\n", 1},
        {{"--dir", "my dir's", "2026"},
         "moontable: my dir's/Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen --dir 'my dir'\\''s' 2026, or see moongen(1))\n", 1},
        {{"--dir", ".", "1959"}, "moontable: Moon/moon1959.dat: cannot open: No such file or directory (moongen writes the years 1960 to 2100; see moongen(1))\n", 1},
        {{"2023"}, "moontable: Moon/moon2023.dat: header line has no line feed\n", 1},
        {{"2025", "7"}, "moontable: Moon/moon2025.dat: no block for day 200\n", 1},
        {{"2025"}, "moontable: Moon/moon2025.dat: no block for day 200\n", 1},
    });
}

TEST(moontable_cli, help_version_and_a_failed_write)
{
    temp_dir dir;
    run_result r = table(dir, {"--help"});
    EXPECT_EQ(r.out.rfind("usage: moontable [--dir DIR] [--tsv] YEAR [MONTH]\n", 0), 0u);
    EXPECT_EQ(r.status, 0);
    r = table(dir, {"--version"});
    EXPECT_EQ(r.out, std::string("moontable ") + PROJECT_VERSION + "\n");
    EXPECT_EQ(r.status, 0);

    write_file(dir.path / "Moon/moon2026.dat", three_sample_file(367));
    run_limits full;
    full.stdout_full = true;
    r = table(dir, {"2026"}, full);
    EXPECT_EQ(r.err, "moontable: standard output: cannot write: No space left on device\n");
    EXPECT_EQ(r.status, 1);
    // Past a file-size limit: the reason, not death by SIGXFSZ.
    run_limits limited;
    limited.file_size = 100;  // standard error's file too: room for the message
    r = table(dir, {"2026"}, limited);
    EXPECT_EQ(r.out.size(), 100u);
    EXPECT_EQ(r.err, "moontable: standard output: cannot write: File too large\n");
    EXPECT_EQ(r.status, 1);
}

// moonrise's three result lines for a date, and the echoed records of its
// block, by packed time.
struct moonrise_answer {
    std::string rise, culmination, setting;  // "h:m:s" or "none"
    std::map<std::string, std::vector<std::string>> echoed;  // HMS -> fields
};

moonrise_answer ask_moonrise(const temp_dir& dir, int y, int m, int d)
{
    const run_result r = run(MOONRISE_BIN, {}, dir.path, std::to_string(y) + " " + std::to_string(m) + " " + std::to_string(d));
    const std::vector<std::string> lines = lines_of(r.out);
    moonrise_answer a;
    if (r.status != 0 || lines.size() < 3)
        return a;
    a.rise = lines[lines.size() - 3];
    a.culmination = lines[lines.size() - 2];
    a.setting = lines[lines.size() - 1];
    for (const std::string& l : lines) {
        std::istringstream s(l);
        std::vector<std::string> f;
        for (std::string w; s >> w;)
            f.push_back(w);
        if (f.size() == 8)
            a.echoed[f[1]] = f;
    }
    return a;
}

// "hh:mm" as moonrise writes it ("h:m:s"), or "none" for an empty field.
std::string as_moonrise(const std::string& field)
{
    if (field.empty())
        return "none";
    return std::to_string(std::stoi(field.substr(0, 2))) + ":" + std::to_string(std::stoi(field.substr(3, 2))) + ":0";
}

// The packed time of an "hh:mm" field, as the echo writes it.
std::string packed_text(const std::string& field)
{
    return std::to_string(std::stoi(field.substr(0, 2)) * 10000 + std::stoi(field.substr(3, 2)) * 100);
}

// Every date of a generated year: moontable's times are moonrise's, and
// its azimuths and elevations those of the records moonrise reports (where
// the echo shows them: it leaves out a block's first two records).
void expect_year_agrees(const temp_dir& dir, int year)
{
    const run_result r = table(dir, {"--tsv", std::to_string(year)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 366u);
    int missing = 0, angles = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = fields_of(lines[i]);
        ASSERT_EQ(f.size(), 8u);
        SCOPED_TRACE(f[0]);
        const moonrise_answer a = ask_moonrise(dir, year, std::stoi(f[0].substr(5, 2)), std::stoi(f[0].substr(8, 2)));
        EXPECT_EQ(as_moonrise(f[1]), a.rise);
        EXPECT_EQ(as_moonrise(f[3]), a.culmination);
        EXPECT_EQ(as_moonrise(f[5]), a.setting);
        missing += f[1].empty() + f[5].empty();
        for (const auto& [time, angle, field] : {std::tuple{1, 2, 5}, std::tuple{3, 4, 4}, std::tuple{5, 6, 5}}) {
            if (f[time].empty() || !a.echoed.count(packed_text(f[time])))
                continue;
            EXPECT_NEAR(std::stod(f[angle]), std::stod(a.echoed.at(packed_text(f[time]))[field]),
                        angle == 4 ? 0.05 + 1e-3 : 0.5 + 1e-2);
            ++angles;
        }
    }
    EXPECT_GT(angles, 500);
    testing::Test::RecordProperty("dates_without_rise_or_set", missing);
}

TEST(moontable_cli, agrees_with_moonrise_for_every_date_at_greenwich)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "600", "2026"}));
    expect_year_agrees(dir, 2026);
}

TEST(moontable_cli, agrees_with_moonrise_for_every_date_at_tromso)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "69.65", "--lon", "18.96", "--step", "600", "--utc-offset", "+01:00", "2026"}));
    expect_year_agrees(dir, 2026);
    // Above the Arctic circle some dates have no rise or no setting: the
    // table says so where moonrise does (checked above); make sure there are such dates.
    const run_result r = table(dir, {"--tsv", "2026", "12"});
    int without = 0;
    for (const std::string& l : lines_of(r.out))
        without += fields_of(l).at(1).empty() && fields_of(l).at(5).empty();
    EXPECT_GE(without, 5);
}

}  // namespace
