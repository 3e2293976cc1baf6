// moontable end to end: the built program in a temporary working directory.
#include "lines.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace test_support;

namespace {

run_result table(const temp_dir& dir, const std::vector<std::string>& args, run_limits limits = {})
{
    return run(MOONTABLE_BIN, args, dir.path, "", limits);
}

std::string read_golden(const std::string& name)
{
    std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// January 2026 at three-hour samples: the 1st rises, culminates, transits,
// sets and rises again; the 2nd is up all day; the 3rd only sets; the rest
// stay down.
std::string january_file(const std::string& header)
{
    const std::vector<fixture_sample> quiet(8, {-10, 180, 0.5});
    std::vector<std::vector<fixture_sample>> blocks(366, quiet);
    blocks[1] = {{-5, 70, 0.7},  {10, 80, 0.71}, {30, 90, 0.72},  {40, 170, 0.75},
                 {20, 190, 0.8}, {-3, 280, 0.81}, {-10, 290, 0.82}, {2, 60, 0.83}};
    blocks[2] = {{5, 70, 0.4},   {10, 90, 0.4},  {20, 120, 0.4}, {30, 150, 0.4},
                 {40, 175, 0.42}, {30, 200, 0.4}, {20, 230, 0.4}, {10, 260, 0.4}};
    blocks[3] = {{5, 280, 0.3},  {-3, 290, 0.3},  {-10, 300, 0.3}, {-15, 310, 0.3},
                 {-20, 320, 0.3}, {-25, 330, 0.3}, {-30, 340, 0.3}, {-35, 350, 0.3}};
    return dated_year_file(header, blocks, 10800, 2026, -210);
}

const std::string polar_header = moongen_header("lat +69.650000 lon -18.960000 deg height 12.5 m", 10800, "-03:30");

// What standard error says of the fixture's step of three hours.
const std::string coarse_note = "moontable: note: Moon/moon2026.dat: a step of 10800 s is too long for the "
                                "almanac's times, which want at most 3600 s (moongen's default is 60 s)\n";

TEST(moontable_cli, month_layout_golden)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", january_file(polar_header));
    const run_result r = table(dir, {"2026", "1"});
    // The fixture's LG stays at 90 deg, so the elongation falls (waxing all
    // month, no phase found); the ages count from the new moons of
    // 2025-12-20 01:43 and 2026-01-18 19:52 UTC, straight from ERFA, to
    // local noon (15:30 UTC).
    std::string expected =
        "Moon at 69.65\u00b0 N, 18.96\u00b0 W, 12.5 m; times UTC-03:30; step 10800 s\n"
        "\u2014 none on the date; up, down: above, below the horizon all day; ? undecided\n"
        "age, phase: days since the new moon, waxing or waning, at noon\n"
        "date        rise    az  culm.    el  transit  set     az  illum   age  phase\n"
        "2026-01-01  01:11  66\u00b0  08:29 42.9\u00b0  10:23  14:32 267\u00b0   0.75  12.6  waxing\n"
        "            20:32  41\u00b0\n"
        "2026-01-02  up          12:00 39.2\u00b0  12:34  up           0.42  13.6  waxing\n"
        "2026-01-03  \u2014           \u2014            \u2014      01:55 287\u00b0   0.30  14.6  waxing\n";
    const char* const ages[] = {"15.6", "16.6", "17.6", "18.6", "19.6", "20.6", "21.6", "22.6", "23.6", "24.6",
                                "25.6", "26.6", "27.6", "28.6", "29.6", " 0.8", " 1.8", " 2.8", " 3.8", " 4.8",
                                " 5.8", " 6.8", " 7.8", " 8.8", " 9.8", "10.8", "11.8", "12.8"};
    for (int d = 4; d <= 31; ++d)
        expected += "2026-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d) +
                    "  down        \u2014            \u2014      down         0.50  " + ages[d - 4] + "  waxing\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, coarse_note);
    EXPECT_EQ(r.status, 0);
}

TEST(moontable_cli, tsv_golden)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", january_file(polar_header));
    const run_result r = table(dir, {"--tsv", "2026", "1"});
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 33u);
    // Each time's offset closes the row: the file's own -03:30 here.
    EXPECT_EQ(lines[0], "date\trise\trise_az\tculmination\tculmination_el\ttransit\ttransit_el\tset\tset_az\t"
                        "illuminated\tall_day\tage\tphase\tphase_event\tphase_time\tapsis\tapsis_time\tapsis_km\t"
                        "rise_offset\tculmination_offset\ttransit_offset\tset_offset\tphase_offset\tapsis_offset\t"
                        "eclipse\teclipse_begins\teclipse_greatest\teclipse_ends\teclipse_umbral\teclipse_penumbral\t"
                        "eclipse_seen_from\teclipse_seen_to\tdark_hours\tdark_begin\tdark_end\tdark_begin_offset\tdark_end_offset");
    // No eclipse in January 2026: its eight cells are empty. Then the dark
    // hours of the night that begins on the date: from the end of
    // astronomical twilight (15:08:47) to the rise at 20:31:47 on the 1st;
    // from the set at 01:54:38 on the 3rd to the twilight at 04:29:23 in
    // the night of the 2nd; none on a date's second line.
    const std::string no_eclipse(8, '\t');
    EXPECT_EQ(lines[1], "2026-01-01\t01:11:00\t66\t08:28:37\t42.9\t10:23:14\t28.8\t14:32:04\t267\t0.75\t\t12.6\t"
                        "waxing gibbous\t\t\t\t\t\t-03:30\t-03:30\t-03:30\t-03:30\t\t" + no_eclipse +
                        "\t5.38\t15:08:47\t20:31:47\t-03:30\t-03:30");
    EXPECT_EQ(lines[2], "2026-01-01\t20:31:47\t41\t\t\t\t\t\t\t0.75\t\t\t\t\t\t\t\t\t-03:30\t\t\t\t\t" + no_eclipse +
                        "\t\t\t\t\t");
    EXPECT_EQ(lines[3], "2026-01-02\t\t\t12:00:00\t39.2\t12:34:01\t38.1\t\t\t0.42\tup\t13.6\twaxing gibbous\t\t\t\t\t\t"
                        "\t-03:30\t-03:30\t\t\t" + no_eclipse +
                        "\t2.58\t01:54:38\t04:29:23\t-03:30\t-03:30");
    EXPECT_EQ(lines[4], "2026-01-03\t\t\t\t\t\t\t01:54:38\t287\t0.30\t\t14.6\twaxing gibbous\t\t\t\t\t\t\t\t\t-03:30\t\t" + no_eclipse +
                        "\t13.28\t15:11:49\t04:28:42\t-03:30\t-03:30");
    EXPECT_EQ(lines[32], "2026-01-31\t\t\t\t\t\t\t\t\t0.50\tdown\t12.8\twaxing gibbous\t\t\t\t\t\t\t\t\t\t\t" + no_eclipse +
                         "\t11.25\t16:21:08\t03:36:05\t-03:30\t-03:30");
    EXPECT_EQ(r.err, coarse_note);
    EXPECT_EQ(r.status, 0);
}

// A year whose El climbs through the horizon at a constant rate, so that
// the cubic through any four samples is that straight line, and the rise
// falls where it is put.
std::string rise_at(int block, int second_of_day, int step_s, int year = 2026, const std::string& place = "lat +10.000000 lon +20.000000 deg height 0.0 m")
{
    const int per_day = 86400 / step_s;
    std::vector<std::vector<fixture_sample>> blocks(366, std::vector<fixture_sample>(std::size_t(per_day)));
    for (int n = 0; n < 366; ++n)
        for (int k = 0; k < per_day; ++k) {
            const double hours = ((n - block) * 86400.0 + k * step_s - second_of_day) / 3600;
            blocks[std::size_t(n)][std::size_t(k)] = {hours > -48 && hours < 48 ? hours : -48, 90, 0.5};
        }
    return dated_year_file(moongen_header(place, step_s, "+00:00"), blocks, step_s, year);
}

// Minutes are rounded to the nearest; an event stays under the date of its
// exact time, so 23:59:40 shows as 24:00 on its own date.
TEST(moontable_cli, times_rounded_to_the_minute_or_to_the_second)
{
    struct row {
        const char* name;
        int second_of_day;
        std::vector<std::string> args;
        const char* line;  // the row of 2026-01-02 (text) or its rise cell (TSV)
    };
    const std::vector<row> rows = {
        {"down_to_the_minute", 3600 + 29, {}, "2026-01-02  01:00  90\u00b0"},
        {"up_to_the_minute", 3600 + 30, {}, "2026-01-02  01:01  90\u00b0"},
        {"last_seconds_stay_on_the_date", 86400 - 20, {}, "2026-01-02  24:00  90\u00b0"},
        {"to_the_second", 86400 - 20, {"--seconds"}, "2026-01-02  23:59:40  90\u00b0"},
        {"tsv_to_the_second", 86400 - 20, {"--tsv"}, "23:59:40"},
        {"first_second", 1, {"--tsv"}, "00:00:01"},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        temp_dir dir;
        write_file(dir.path / "Moon/moon2026.dat", rise_at(2, t.second_of_day, 3600));
        std::vector<std::string> args = t.args;
        args.insert(args.end(), {"2026", "1"});
        const run_result r = table(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        if (t.args == std::vector<std::string>{"--tsv"}) {
            EXPECT_EQ(fields_of(lines.at(2)).at(0), "2026-01-02");
            EXPECT_EQ(fields_of(lines.at(2)).at(1), t.line);
        } else {
            EXPECT_EQ(lines.at(5).substr(0, std::string(t.line).size()), t.line);
        }
    }
}

// The title: the header's place and offset, or the zone given; a header
// that names no place as it is.
TEST(moontable_cli, title_names_the_time_scale)
{
    struct row {
        const char* name;
        std::string header;
        std::vector<std::string> args;
        const char* title;
    };
    const std::string place = "lat -33.868800 lon +151.209300 deg height 0.0 m";
    const std::vector<row> rows = {
        {"file_offset", moongen_header(place, 3600, "+10:00"), {}, "Moon at 33.8688\u00b0 S, 151.2093\u00b0 E, 0 m; times UTC+10:00; step 3600 s"},
        {"zone", moongen_header(place, 3600, "+10:00"), {"--tz", "Australia/Sydney"}, "Moon at 33.8688\u00b0 S, 151.2093\u00b0 E, 0 m; times Australia/Sydney; step 3600 s"},
        {"foreign_header", "a file of my own", {}, "a file of my own"},
        {"foreign_header_zone", "a file of my own", {"--tz=UTC"}, "a file of my own; times UTC"},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        temp_dir dir;
        const std::vector<fixture_sample> up_down{{-1, 10, 0.5}, {1, 20, 0.5}, {-1, 30, 0.5}};
        write_file(dir.path / "Moon/moon2026.dat",
                   dated_year_file(t.header, std::vector<std::vector<fixture_sample>>(366, std::vector<fixture_sample>(24, {-1, 10, 0.5})), 3600, 2026, 600));
        std::vector<std::string> args = t.args;
        args.insert(args.end(), {"2026", "1"});
        const run_result r = table(dir, args);
        EXPECT_EQ(lines_of(r.out).at(0), t.title);
        EXPECT_EQ(r.status, 0);
    }
}

// A file of dated blocks of three samples each, for the year `year`.
// What standard error says of that file's step of eight hours, which its
// header does not name but its samples show.
std::string eight_hours_note(int year)
{
    return "moontable: note: Moon/moon" + std::to_string(year) + ".dat: a step of 28800 s is too long for the "
           "almanac's times, which want at most 3600 s (moongen's default is 60 s)\n";
}

std::string three_sample_file(int year)
{
    return dated_year_file("h", std::vector<std::vector<fixture_sample>>(367, {{-1, 0, 0.5}, {2, 0, 0.5}, {-1, 0, 0.5}}),
                           28800, year);
}

TEST(moontable_cli, month_lengths)
{
    struct row {
        const char* year;
        const char* month;
        int days;
    };
    const std::vector<row> rows = {{"2026", "2", 28}, {"2024", "2", 29}, {"1900", "2", 28},
                                   {"2000", "2", 29}, {"2026", "4", 30}, {"2026", "12", 31}};
    temp_dir dir;
    for (const char* y : {"2026", "2024", "1900", "2000"})
        write_file(dir.path / ("Moon/moon" + std::string(y) + ".dat"), three_sample_file(std::atoi(y)));
    for (const row& t : rows) {
        SCOPED_TRACE(std::string(t.year) + "-" + t.month);
        const run_result r = table(dir, {"--tsv", t.year, t.month});
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), std::size_t(t.days) + 1);
        char last[16];
        std::snprintf(last, sizeof last, "%s-%02d-%02d", t.year, std::atoi(t.month), t.days);
        EXPECT_EQ(fields_of(lines.back()).at(0), last);
        EXPECT_EQ(r.status, 0);
    }
}

TEST(moontable_cli, year_has_a_blank_line_between_months)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2024.dat", three_sample_file(2024));
    const run_result r = table(dir, {"2024"});
    const std::vector<std::string> lines = lines_of(r.out);
    // Title, two lines of legend, heading; the dates; the blank lines; a
    // line each for the eclipses of 25 March and 18 September (the header
    // names no place, so no line says where they are seen); the note that
    // the last hours are not decided without moon2025.dat.
    ASSERT_EQ(lines.size(), 4u + 366u + 11u + 2u + 1u);
    EXPECT_EQ(lines[4].substr(0, 10), "2024-01-01");
    EXPECT_EQ(lines[34].substr(0, 10), "2024-01-31");
    EXPECT_EQ(lines[35], "");
    EXPECT_EQ(lines[36].substr(0, 10), "2024-02-01");
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 10), "2024-12-31");
    EXPECT_EQ(r.status, 0);
}

TEST(moontable_cli, bad_arguments_and_year_file_problems)
{
    temp_dir dir;
    std::string short_file = three_sample_file(2025);
    // Keep the header and 200 blocks of three records: the file ends in July.
    std::size_t cut = short_file.find('\n') + 1;
    const std::size_t record = short_file.find('\n', cut) + 1 - cut;
    short_file.resize(cut + 200 * 3 * record);
    write_file(dir.path / "Moon/moon2025.dat", short_file);
    // A directory there: the hint writes into it; "my dir's" is not there,
    // and the hint makes it first.
    std::filesystem::create_directory(dir.path / "elsewhere");
    write_file(dir.path / "Moon/moon2023.dat", "no line feed");
    expect_failures(MOONTABLE_BIN, dir, {
        {{"2026", "1", "2"}, "moontable: expected YEAR [MONTH] (try --help)\n", 2},
        {{"20x6"}, "moontable: '20x6' is not a year (try --help)\n", 2},
        {{"2026", ""}, "moontable: '' is not a month (try --help)\n", 2},
        {{"10000"}, "moontable: year 10000 is not 0 to 9999\n", 2},
        {{"-5"}, "moontable: year -5 is not 0 to 9999\n", 2},
        {{"2026", "13"}, "moontable: month 13 is not 1 to 12\n", 2},
        {{"2026", "0"}, "moontable: month 0 is not 1 to 12\n", 2},
        {{"--csv", "2026"}, "moontable: unknown option --csv (try --help)\n", 2},
        {{"2026", "--dir"}, "moontable: --dir needs a directory\n", 2},
        {{"2026", "--tz"}, "moontable: --tz needs a time zone, such as Europe/London\n", 2},
        {{"--tz", "Mars/Olympus", "2026"}, "moontable: --tz Mars/Olympus: unknown time zone\n", 2},
        {{"--tz", "sydney", "2026"}, "moontable: --tz sydney: unknown time zone; did you mean Australia/Sydney?\n", 2},
        {{"--tz=../../etc/passwd", "2026"}, "moontable: --tz ../../etc/passwd: unknown time zone\n", 2},
        {{"--tsv", "--events", "2026"}, "moontable: --tsv and --events are two forms of output: give one (try --help)\n", 2},
        {{"2026", "1"}, "moontable: Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen 2026 in this directory, or see moongen(1))\n", 1},
        {{"--dir", "elsewhere", "2026"},
         "moontable: elsewhere/Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen --dir elsewhere 2026, or see moongen(1))\n", 1},
        {{"--dir=elsewhere/", "2026"},
         "moontable: elsewhere/Moon/moon2026.dat: cannot open: No such file or directory (write it with moongen --dir elsewhere/ 2026, or see moongen(1))\n", 1},
        {{"--dir", "my dir's", "2026"},
         "moontable: my dir's/Moon/moon2026.dat: cannot open: No such file or directory (write it with mkdir -p 'my dir'\\''s' && moongen --dir 'my dir'\\''s' 2026, or see moongen(1))\n", 1},
        {{"--dir", ".", "1959"}, "moontable: Moon/moon1959.dat: cannot open: No such file or directory (moongen writes the years 1960 to 2100; see moongen(1))\n", 1},
        {{"2023"}, "moontable: Moon/moon2023.dat: header line has no line feed\n", 1},
        {{"2025", "7"}, "moontable: Moon/moon2025.dat: no block for day 200\n", 1},
        {{"2025"}, "moontable: Moon/moon2025.dat: no block for day 200\n", 1},
        {{"--events", "2025"}, "moontable: Moon/moon2025.dat: no block for day 200\n", 1},
    });
    // Without an offset in the header, the records' Julian Dates give it;
    // these give none (the same T throughout), so no instant is known:
    // neither the phases', nor the Sun's, nor an event's offset.
    write_file(dir.path / "Moon/moon2024.dat", year_text("h", std::vector<std::vector<double>>(367, {-1, 2, -1}), 10000, 2024));
    expect_failures(MOONTABLE_BIN, dir, {
        {{"--tz", "UTC", "2024", "1"},
         "moontable: Moon/moon2024.dat: the header gives no UTC offset, nor do the records' times, so --tz cannot "
         "place them\n", 1},
        {{"--events", "2024", "1"},
         "moontable: Moon/moon2024.dat: the header gives no UTC offset, nor do the records' times, so the times "
         "cannot be placed\n", 1},
    });
    // A month well before the file's end needs only its own blocks.
    const run_result r = table(dir, {"--tsv", "2025", "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, eight_hours_note(2025));
}

TEST(moontable_cli, help_version_and_a_failed_write)
{
    temp_dir dir;
    run_result r = table(dir, {"--help"});
    EXPECT_EQ(r.out.rfind("usage: moontable [--dir DIR] [--tz ZONE | --file-offset] [--seconds]\n"
                          "                 [--tsv | --events | --ics [--with KINDS]] [YEAR [MONTH]]\n",
                          0),
              0u);
    EXPECT_EQ(r.status, 0);
    r = table(dir, {"--version"});
    EXPECT_EQ(r.out, std::string("moontable ") + PROJECT_VERSION + "\n");
    EXPECT_EQ(r.status, 0);

    write_file(dir.path / "Moon/moon2026.dat", three_sample_file(2026));
    run_limits full;
    full.stdout_full = true;
    for (const char* form : {"--tsv", "--events", "--seconds", "--ics"}) {
        SCOPED_TRACE(form);
        r = table(dir, {form, "2026", "3"}, full);
        EXPECT_EQ(r.err, eight_hours_note(2026) + "moontable: standard output: cannot write: No space left on device\n");
        EXPECT_EQ(r.status, 1);
    }
    // Past a file-size limit: the reason, not death by SIGXFSZ. (An hourly
    // file, of which standard error has nothing else to say.)
    write_file(dir.path / "Moon/moon2026.dat",
               dated_year_file("h", std::vector<std::vector<fixture_sample>>(367, std::vector<fixture_sample>(24, {-1, 0, 0.5})),
                               3600, 2026));
    run_limits limited;
    limited.file_size = 100;  // standard error's file too: room for the message
    r = table(dir, {"2026", "3"}, limited);
    EXPECT_EQ(r.out.size(), 100u);
    EXPECT_EQ(r.err, "moontable: standard output: cannot write: File too large\n");
    EXPECT_EQ(r.status, 1);
}

// An event in the year's last step is decided by the next year's first
// date when its file is there for the same observer; otherwise the table
// says what cannot be decided, and --events and --tsv say it on standard
// error.
TEST(moontable_cli, the_year_end_continues_into_the_next_file)
{
    struct row {
        const char* name;
        const char* next_place;  // the 2027 file's observer, or null for none
        const char* rise;        // the text table's rise on 31 December
        const char* note;        // its last line, or the message on standard error
    };
    const std::vector<row> rows = {
        {"next_year_there", "lat +10.000000 lon +20.000000 deg height 0.0 m", "23:58", ""},
        {"next_year_missing", nullptr, "?",
         "events after 2026-12-31 23:00:00 (the last sample) cannot be decided: Moon/moon2027.dat: cannot open: No such file or directory"},
        {"next_year_elsewhere", "lat +11.000000 lon +20.000000 deg height 0.0 m", "?",
         "events after 2026-12-31 23:00:00 (the last sample) cannot be decided: Moon/moon2027.dat: not made for the same observer, step and offset"},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        temp_dir dir;
        write_file(dir.path / "Moon/moon2026.dat", rise_at(365, 86400 - 100, 3600));
        if (t.next_place)
            write_file(dir.path / "Moon/moon2027.dat", rise_at(0, 86400 - 100, 3600, 2027, t.next_place));
        const run_result text = table(dir, {"2026", "12"});
        const std::vector<std::string> lines = lines_of(text.out);
        const std::string note = *t.note ? std::string("? ") + t.note : "";
        EXPECT_EQ(lines.back(), *t.note ? note : lines.back());
        const std::string last_date = lines.at(lines.size() - (*t.note ? 2 : 1));
        EXPECT_EQ(last_date.substr(0, 17), "2026-12-31  " + std::string(t.rise) + (*t.rise == '?' ? "    " : ""));
        const run_result events = table(dir, {"--events", "2026", "12"});
        EXPECT_EQ(events.err, *t.note ? "moontable: note: " + std::string(t.note) + "\n" : "");
        EXPECT_EQ(events.out, *t.note ? "" : "2026-12-31T23:58:20+00:00\trise\t90.0\n");
        EXPECT_EQ(events.status, 0);
    }
}

// moonrise's sampled rule against the almanac's: on every date, moonrise's
// rise (or set) is the first sample at or after the last almanac rise of
// the date that is not in the date's last step (which moonrise's rule does
// not test), and none where there is none; its culmination lies within a
// step of the almanac's, where that is inside the date by more than two
// steps and not grazing the horizon. Times of TSV rows are to the second:
// a rounded time on a sample may be either side of it.
struct moonrise_answer {
    std::string rise, culmination, setting;  // "h:m:s" or "none"
};

moonrise_answer ask_moonrise(const temp_dir& dir, int y, int m, int d)
{
    const run_result r = run(MOONRISE_BIN, {}, dir.path, std::to_string(y) + " " + std::to_string(m) + " " + std::to_string(d));
    const std::vector<std::string> lines = lines_of(r.out);
    if (r.status != 0 || lines.size() < 3)
        return {};
    return {lines[lines.size() - 3], lines[lines.size() - 2], lines[lines.size() - 1]};
}

int seconds_of(const std::string& hms)
{
    int h = 0, m = 0, s = 0;
    std::sscanf(hms.c_str(), "%d:%d:%d", &h, &m, &s);
    return h * 3600 + m * 60 + s;
}

std::string moonrise_text(int second)
{
    return std::to_string(second / 3600) + ":" + std::to_string(second / 60 % 60) + ":" + std::to_string(second % 60);
}

// The times of one kind in a date's TSV rows (column col), in order.
std::vector<int> times_in(const std::vector<std::vector<std::string>>& rows, std::size_t col)
{
    std::vector<int> out;
    for (const auto& f : rows)
        if (!f.at(col).empty())
            out.push_back(seconds_of(f.at(col)));
    return out;
}

void expect_crossing_agrees(const std::vector<int>& almanac, const std::string& moonrise, int step)
{
    int last = -1;
    for (const int s : almanac)
        if (s <= 86400 - step)
            last = s;
    if (last == 86400 - step)
        return;  // on the last sample: moonrise sees it only if the exact time is before it
    if (last < 0) {
        EXPECT_EQ(moonrise, "none");
        return;
    }
    const int first_sample = (last + step - 1) / step * step;
    if (last % step == 0)  // on a sample, rounded: either side
        EXPECT_TRUE(moonrise == moonrise_text(last) || moonrise == moonrise_text(last + step)) << moonrise;
    else
        EXPECT_EQ(moonrise, moonrise_text(first_sample));
}

void expect_year_agrees_with_moonrise(const temp_dir& dir, int year, int step)
{
    const run_result r = table(dir, {"--tsv", std::to_string(year)});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::vector<std::string>>> by_date;
    const std::vector<std::string> lines = lines_of(r.out);
    for (std::size_t i = 1; i < lines.size(); ++i)
        by_date[fields_of(lines[i]).at(0)].push_back(fields_of(lines[i]));
    ASSERT_EQ(by_date.size(), 365u);
    int culminations = 0;
    for (const auto& [date, rows] : by_date) {
        SCOPED_TRACE(date);
        const moonrise_answer a = ask_moonrise(dir, year, std::stoi(date.substr(5, 2)), std::stoi(date.substr(8, 2)));
        expect_crossing_agrees(times_in(rows, 1), a.rise, step);
        expect_crossing_agrees(times_in(rows, 7), a.setting, step);
        const std::vector<int> culm = times_in(rows, 3);
        bool inside = !culm.empty(), grazing = false;
        for (const auto& f : rows) {
            if (f.at(3).empty())
                continue;
            inside = inside && seconds_of(f.at(3)) > 2 * step && seconds_of(f.at(3)) < 86400 - 3 * step;
            grazing = grazing || std::stod(f.at(4)) < 0.2;
        }
        if (grazing || (!culm.empty() && !inside))
            continue;
        if (culm.empty()) {
            EXPECT_EQ(a.culmination, "none");
            continue;
        }
        ASSERT_NE(a.culmination, "none");
        EXPECT_LE(std::abs(seconds_of(a.culmination) - culm.back()), step);
        ++culminations;
    }
    EXPECT_GT(culminations, 200);
}

TEST(moontable_cli, moonrise_samples_the_almanac_at_greenwich)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "600", "2026"}));
    expect_year_agrees_with_moonrise(dir, 2026, 600);
}

TEST(moontable_cli, moonrise_samples_the_almanac_at_tromso)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "69.65", "--lon", "18.96", "--step", "600", "--utc-offset", "+01:00", "2026"}));
    expect_year_agrees_with_moonrise(dir, 2026, 600);
}

// Golden months from generated files: Sydney in April 2026, across the end
// of summer time on the 5th (03:00 AEDT becomes 02:00 AEST, a 25-hour
// date), and Tromso in December 2026, with dates up all day (21 to 25) and
// down all day (6 to 12), and the last minute undecided without 2027.
TEST(moontable_cli, golden_months_in_civil_time)
{
    struct row {
        const char* name;
        std::vector<std::string> moongen;
        std::vector<std::string> args;
        const char* golden;
    };
    const std::vector<row> rows = {
        {"sydney_april", {"--lat", "-33.8688", "--lon", "151.2093", "--height", "58", "--utc-offset", "+10:00", "2026"},
         {"--tz", "Australia/Sydney", "2026", "4"}, "sydney_2026_04_australia_sydney.txt"},
        {"tromso_december", {"--lat", "69.6496", "--lon", "18.9560", "--height", "10", "--utc-offset", "+01:00", "2026"},
         {"--tz", "Europe/Oslo", "2026", "12"}, "tromso_2026_12_europe_oslo.txt"},
        // A month of events with the Moon's phases, perigee and apogee among
        // them: the full moon of the 2nd, apogee on the 7th, last quarter
        // on the 10th, new moon on the 17th, perigee on the 19th, first
        // quarter on the 24th.
        {"sydney_april_events", {"--lat", "-33.8688", "--lon", "151.2093", "--height", "58", "--utc-offset", "+10:00", "2026"},
         {"--tz", "Australia/Sydney", "--events", "2026", "4"}, "sydney_2026_04_events.txt"},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        temp_dir dir;
        ASSERT_TRUE(generate(dir.path, t.moongen));
        const run_result r = table(dir, t.args);
        EXPECT_EQ(r.out, read_golden(t.golden));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// A month stays readable in 80 columns, to the minute and to the second,
// with a date's second events on lines of their own.
TEST(moontable_cli, a_month_fits_in_80_columns)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "64.1466", "--lon", "-21.9426", "--step", "600", "2026"}));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"2026", "6"}, {"--seconds", "2026", "6"}}) {
        SCOPED_TRACE(bracketed(args));
        const run_result r = table(dir, args);
        ASSERT_EQ(r.status, 0);
        std::size_t widest = 0, second_lines = 0;
        for (const std::string& l : lines_of(r.out)) {
            std::size_t w = 0;
            for (const unsigned char ch : l)
                w += (ch & 0xc0) != 0x80;
            widest = std::max(widest, w);
            second_lines += l.rfind("    ", 0) == 0;
        }
        EXPECT_LE(widest, 80u);
        EXPECT_GE(second_lines, 1u);
    }
}

// --events lists, on every date, exactly the table's events with the same
// times and values, in time order, with the offset in force at each.
void expect_events_match_table(const temp_dir& dir, const std::vector<std::string>& zone)
{
    std::vector<std::string> args = zone;
    args.insert(args.end(), {"--events", "2026"});
    const run_result ev = table(dir, args);
    args[args.size() - 2] = "--tsv";
    const run_result tsv = table(dir, args);
    ASSERT_EQ(ev.status, 0);
    ASSERT_EQ(tsv.status, 0);
    // date -> kind -> "hh:mm:ss value" in order
    std::map<std::string, std::map<std::string, std::vector<std::string>>> listed, tabled;
    std::string previous_utc;
    const std::vector<std::string> lines = lines_of(tsv.out);
    // The eclipses' spans from the TSV, whose times are full timestamps:
    // the umbral and total contacts, listed only, lie inside one.
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> header = fields_of(lines[0]);
    const std::size_t ec = std::size_t(std::find(header.begin(), header.end(), "eclipse") - header.begin());
    ASSERT_LT(ec + 3, header.size());
    std::vector<std::pair<std::string, std::string>> eclipses;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = fields_of(lines[i]);
        if (!f.at(ec).empty())
            eclipses.push_back({f[ec + 1], f[ec + 3]});
    }
    EXPECT_EQ(eclipses.size(), 2u);  // 2026-03-03 and 2026-08-28
    for (const std::string& l : lines_of(ev.out)) {
        const std::vector<std::string> f = fields_of(l);
        ASSERT_EQ(f.size(), 3u) << l;
        ASSERT_EQ(f[0].size(), 25u) << l;
        if (f[1].find("umbral eclipse") == 0 || f[1].find("total eclipse") == 0) {
            EXPECT_TRUE(std::any_of(eclipses.begin(), eclipses.end(),
                                    [&](const auto& e) { return e.first < f[0] && f[0] < e.second; }))
                << l;
            continue;
        }
        listed[f[0].substr(0, 10)][f[1]].push_back(f[0].substr(11, 8) + " " + f[2]);
    }
    const std::vector<std::pair<std::string, std::pair<std::size_t, int>>> kinds = {
        {"rise", {1, 0}}, {"culmination", {3, 1}}, {"transit", {5, 1}}, {"set", {7, 0}}};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = fields_of(lines[i]);
        for (const auto& [kind, where] : kinds)
            if (!f.at(where.first).empty())
                tabled[f[0]][kind].push_back(f[where.first] + " " + f[where.first + 1]);
        // The phase of the date (its value, the illuminated fraction, is
        // only listed), and perigee or apogee with the distance.
        if (!f.at(13).empty())
            tabled[f[0]][f[13]].push_back(f[14] + " -");
        if (!f.at(15).empty())
            tabled[f[0]][f[15]].push_back(f[16] + " " + f[17]);
        // An eclipse: its beginning, greatest phase and end, under the dates
        // they fall on (the elevation, their value, is only listed).
        if (!f.at(ec).empty())
            for (const auto& [column, kind] : {std::pair<std::size_t, const char*>{ec + 1, "penumbral eclipse begins"},
                                               {ec + 2, "greatest eclipse"},
                                               {ec + 3, "penumbral eclipse ends"}})
                tabled[f[column].substr(0, 10)][kind].push_back(f[column].substr(11, 8) + " =");
    }
    ASSERT_EQ(tabled.size(), listed.size());
    int events = 0;
    for (const auto& [date, by_kind] : tabled) {
        SCOPED_TRACE(date);
        ASSERT_EQ(listed.count(date), 1u);
        ASSERT_EQ(listed[date].size(), by_kind.size());
        for (const auto& [kind, entries] : by_kind) {
            const std::vector<std::string>& other = listed[date][kind];
            ASSERT_EQ(other.size(), entries.size()) << kind;
            for (std::size_t k = 0; k < entries.size(); ++k, ++events) {
                EXPECT_EQ(other[k].substr(0, 8), entries[k].substr(0, 8)) << kind;
                if (entries[k].substr(9) == "=")
                    continue;
                const double value = std::stod(other[k].substr(9));
                if (entries[k].substr(9) == "-") {
                    // A principal phase: new 0, quarters 0.5 and full 1, to
                    // within the Moon's latitude (up to 5.3 deg).
                    const double at = kind == "new moon" ? 0 : kind == "full moon" ? 1 : 0.5;
                    EXPECT_NEAR(value, at, 0.011) << kind;
                    continue;
                }
                // The table gives azimuths to the degree, the list to a tenth.
                EXPECT_NEAR(value, std::stod(entries[k].substr(9)),
                            kind == "rise" || kind == "set" ? 0.5 + 1e-9 : 1e-9)
                    << kind;
            }
        }
    }
    EXPECT_GT(events, 900);
}

TEST(moontable_cli, events_match_the_table_on_every_date)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "-33.8688", "--lon", "151.2093", "--height", "58", "--step", "600",
                                    "--utc-offset", "+10:00", "2026", "2027"}));
    for (const std::vector<std::string>& zone :
         {std::vector<std::string>{}, {"--tz", "Australia/Sydney"}, {"--tz", "America/New_York"}}) {
        SCOPED_TRACE(bracketed(zone));
        expect_events_match_table(dir, zone);
    }
}

// The offsets of --events follow the zone's rules: Sydney's summer time
// ends at 03:00 on 5 April 2026 and begins at 02:00 on 4 October.
TEST(moontable_cli, events_carry_the_offset_in_force)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "-33.8688", "--lon", "151.2093", "--step", "600", "2026", "2027"}));
    const run_result r = table(dir, {"--tz", "Australia/Sydney", "--events", "2026"});
    ASSERT_EQ(r.status, 0);
    std::string previous;
    for (const std::string& l : lines_of(r.out)) {
        const std::string when = l.substr(0, 19), offset = l.substr(19, 6);
        const bool summer = when < "2026-04-05T03:00:00" || when >= "2026-10-04T03:00:00";
        EXPECT_EQ(offset, summer ? "+11:00" : "+10:00") << l;
        EXPECT_LE(previous, l) << "out of order";
        previous = l;
    }
}

// Two events of a kind on one date are both kept: at Reykjavik the Moon
// sets at 00:17 and again at 23:31 on 26 June 2026 (it rose at 20:02 on
// the 25th and at 22:27 on the 26th, just clearing the horizon).
TEST(moontable_cli, a_date_keeps_two_sets)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "64.1466", "--lon", "-21.9426", "--step", "600", "2026"}));
    const run_result r = table(dir, {"2026", "6"});
    const std::vector<std::string> lines = lines_of(r.out);
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("2026-06-26", 0) != 0)
        ++at;
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at].substr(12, 5), "22:27");
    EXPECT_NE(lines[at].find("  00:17 207\u00b0"), std::string::npos) << lines[at];
    EXPECT_EQ(lines[at + 1], std::string(44, ' ') + "23:31 186\u00b0");
    const run_result ev = table(dir, {"--events", "2026", "6"});
    int sets = 0;
    for (const std::string& l : lines_of(ev.out))
        sets += l.rfind("2026-06-26", 0) == 0 && fields_of(l).at(1) == "set";
    EXPECT_EQ(sets, 2);
}

// A rise in a date's last seconds is that date's, not lost: Greenwich,
// 2026-09-06 at 23:59:56 UTC.
TEST(moontable_cli, an_event_at_midnight_stays_on_its_date)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"2026"}));
    const run_result ev = table(dir, {"--events", "2026", "9"});
    EXPECT_NE(ev.out.find("2026-09-06T23:59:5"), std::string::npos);
    const run_result text = table(dir, {"2026", "9"});
    EXPECT_NE(text.out.find("2026-09-06  24:00  47\u00b0"), std::string::npos);
    EXPECT_NE(text.out.find("2026-09-07  \u2014"), std::string::npos);
}

}  // namespace

// A date that the zone's clocks skip has no row of the almanac: Samoa went
// from 29 to 31 December 2011 (Pacific/Apia, -10:00 to +14:00), the Line
// Islands from 30 December 1994 to 1 January 1995 (Pacific/Kiritimati).
// The text table says so on the date's line; --tsv and --events have no
// line of that date, and the events of the night before stay on their date.
TEST(moontable_cli, a_date_the_clocks_skip_has_no_row)
{
    struct row {
        const char* name;
        std::vector<std::string> moongen;
        std::string zone;
        std::string year, month;
        std::string before, skipped, after;
    };
    const std::vector<row> rows = {
        {"apia_2011", {"--lat", "-13.83", "--lon", "-171.76", "--step", "600", "--utc-offset", "-11:00", "2011", "2012"},
         "Pacific/Apia", "2011", "12", "2011-12-29", "2011-12-30", "2011-12-31"},
        {"kiritimati_1994", {"--lat", "1.87", "--lon", "-157.4", "--step", "600", "--utc-offset", "-10:00", "1994", "1995"},
         "Pacific/Kiritimati", "1994", "12", "1994-12-30", "1994-12-31", ""},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        temp_dir dir;
        ASSERT_TRUE(generate(dir.path, t.moongen));
        const run_result text = table(dir, {"--tz", t.zone, t.year, t.month});
        ASSERT_EQ(text.status, 0) << text.err;
        const std::vector<std::string> lines = lines_of(text.out);
        const auto at = std::find(lines.begin(), lines.end(), t.skipped + "  not a date here: the clocks skipped it");
        ASSERT_NE(at, lines.end()) << text.out;
        // The date before, or the line of its phase or apsis under it.
        EXPECT_TRUE((at - 1)->rfind(t.before, 0) == 0 || (at - 2)->rfind(t.before, 0) == 0);
        if (!t.after.empty())
            EXPECT_EQ((at + 1)->substr(0, 10), t.after);
        else
            EXPECT_EQ(at + 1, lines.end());
        std::size_t dates = 0;
        for (const std::string& l : lines)
            dates += l.rfind(t.year + "-" + t.month + "-", 0) == 0;
        EXPECT_EQ(dates, 31u);  // 30 dates and the line of the skipped one
        for (const char* form : {"--tsv", "--events"}) {
            SCOPED_TRACE(form);
            const run_result r = table(dir, {"--tz", t.zone, form, t.year, t.month});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out.find(t.skipped), std::string::npos);
            EXPECT_NE(r.out.find("\n" + t.before), std::string::npos);
        }
    }
    // Apia's last event before the jump, a set 6 s before midnight, is the
    // 29th's.
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, rows[0].moongen));
    const run_result ev = table(dir, {"--tz", "Pacific/Apia", "--events", "2011", "12"});
    EXPECT_NE(ev.out.find("2011-12-29T23:59:5"), std::string::npos) << ev.out;
}

// Seconds from 1970 of an --events line's time, its offset taken off:
// "1971-03-01T09:25:10-00:44:30" (an offset with seconds) or "...+11:00".
long long instant_of(const std::string& when)
{
    auto num = [&](std::size_t at, std::size_t n) { return std::stoll(when.substr(at, n)); };
    long long y = num(0, 4), m = num(5, 2), d = num(8, 2);
    y -= m <= 2;  // days from 1970-01-01 (Gregorian)
    const long long era = (y >= 0 ? y : y - 399) / 400, yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    const long long local = days * 86400 + num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2);
    long long offset = num(20, 2) * 3600 + num(23, 2) * 60 + (when.size() > 25 ? num(26, 2) : 0);
    return local - (when[19] == '-' ? -offset : offset);
}

// Monrovia kept -00:44:30 until 1972: every --events line names the same
// instant as the line of a UTC table, its offset to the second (cut to the
// minute, each would be 30 s off), and its date and time are the zone's.
TEST(moontable_cli, events_name_their_instant_when_the_offset_has_seconds)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "6.3", "--lon", "-10.8", "--step", "600", "1971"}));
    const run_result local = table(dir, {"--tz", "Africa/Monrovia", "--events", "1971", "3"});
    const run_result utc = table(dir, {"--events", "1971", "3"});
    ASSERT_EQ(local.status, 0) << local.err;
    ASSERT_EQ(utc.status, 0) << utc.err;
    // The events of both from 2 to 30 March, away from the month's ends,
    // which the two file under different dates.
    auto events = [](const std::string& out, bool check_offset) {
        std::vector<std::string> found;
        for (const std::string& l : lines_of(out)) {
            const std::vector<std::string> f = fields_of(l);
            if (check_offset) {
                EXPECT_EQ(f.at(0).substr(19), "-00:44:30") << l;
            }
            const long long t = instant_of(f.at(0));
            if (t >= 36720000 && t < 39139200)
                found.push_back(std::to_string(t) + " " + f.at(1) + " " + f.at(2));
        }
        return found;
    };
    const std::vector<std::string> in_monrovia = events(local.out, true);
    EXPECT_GT(in_monrovia.size(), 100u);
    EXPECT_EQ(in_monrovia, events(utc.out, false));
    EXPECT_NE(local.out.find("1971-03-01T09:25:10-00:44:30\trise"), std::string::npos) << local.out;
}

// Where the clocks go back, a time of the overlap names two instants: the
// text table marks it with ¹ or ² (the first or the second time the
// clocks show it) and says so in its legend, keeping to 80 columns, and
// --tsv gives each time its offset. Sydney's transit at 02:43:37 on
// 5 April 2026 is at +11:00, before the clocks go back; Chatham's rise at
// 03:30:48 on 4 April 2027 is the second 03:30, at +12:45. A month
// without such a time keeps the table as it was.
TEST(moontable_cli, a_time_the_clocks_show_twice_is_marked)
{
    const std::string legend = "\u00b9 \u00b2 a time the clocks show twice as they go back: the first, the second";
    temp_dir sydney, chatham;
    ASSERT_TRUE(generate(sydney.path, {"--lat", "-33.8688", "--lon", "151.2093", "--height", "58", "--utc-offset", "+10:00", "2026"}));
    ASSERT_TRUE(generate(chatham.path, {"--lat", "-43.95", "--lon", "-176.55", "--utc-offset", "+12:45", "2027"}));
    struct row {
        const char* name;
        const temp_dir& dir;
        std::vector<std::string> args;
        std::string date;
        std::string marked;  // on the date's line, or empty: no mark in the table
    };
    const std::vector<row> rows = {
        {"sydney", sydney, {"--tz", "Australia/Sydney", "2026", "4"}, "2026-04-05", "  02:44\u00b9 76.5\u00b0  02:44\u00b9  "},
        {"sydney_seconds", sydney, {"--tz", "Australia/Sydney", "--seconds", "2026", "4"}, "2026-04-05",
         " 02:44:27\u00b9 76.5\u00b0 02:43:37\u00b9 "},
        {"chatham", chatham, {"--tz", "Pacific/Chatham", "2027", "4"}, "2027-04-04", "  03:31\u00b2 102\u00b0  "},
        {"chatham_seconds", chatham, {"--tz", "Pacific/Chatham", "--seconds", "2027", "4"}, "2027-04-04",
         "  03:30:48\u00b2 102\u00b0 "},
        {"sydney_june", sydney, {"--tz", "Australia/Sydney", "2026", "6"}, "2026-06-01", ""},
    };
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        const run_result r = table(t.dir, t.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(t.date, 0) == 0; });
        ASSERT_NE(line, lines.end());
        EXPECT_EQ(r.out.find(legend) != std::string::npos, !t.marked.empty());
        if (t.marked.empty()) {
            EXPECT_EQ(r.out.find("\u00b9"), std::string::npos);
            EXPECT_EQ(lines.at(3), "date        rise    az  culm.    el  transit  set     az  illum   age  phase");
        } else {
            EXPECT_NE(line->find(t.marked), std::string::npos) << *line;
        }
        for (const std::string& l : lines) {
            std::size_t columns = 0;  // characters: the table's are one column each
            for (const unsigned char ch : l)
                columns += (ch & 0xc0) != 0x80;
            EXPECT_LE(columns, 80u) << l;
        }
    }
    const run_result tsv = table(sydney, {"--tz", "Australia/Sydney", "--tsv", "2026", "4"});
    std::size_t fifth = 0;
    for (const std::string& l : lines_of(tsv.out)) {
        if (l.rfind("2026-04-05", 0) != 0)
            continue;
        ++fifth;
        const std::vector<std::string> f = fields_of(l);
        ASSERT_EQ(f.size(), 37u) << l;
        EXPECT_EQ(f[5], "02:43:37");  // the transit
        EXPECT_EQ(std::vector<std::string>(f.begin() + 18, f.begin() + 24),
                  (std::vector<std::string>{"+10:00", "+11:00", "+11:00", "+10:00", "", ""}));
    }
    EXPECT_EQ(fifth, 1u);
    const run_result chatham_tsv = table(chatham, {"--tz", "Pacific/Chatham", "--tsv", "2027", "4"});
    EXPECT_NE(chatham_tsv.out.find("\n2027-04-04\t03:30:48\t102\t"), std::string::npos);
    for (const std::string& l : lines_of(chatham_tsv.out)) {
        if (l.rfind("2027-04-04", 0) == 0) {
            EXPECT_EQ(fields_of(l).at(18), "+12:45") << l;
        }
    }
}
