// A real year file spoilt one way at a time, read by moontable and
// moonplot: a field out of its range, a block of another date, a file of
// another year fail with one line; a gap in the samples, a block whose
// records run backwards leave the dates they touch undecided, with a note;
// nothing is read across a gap.
#include "lines.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Greenwich's 2026 and 2027 at an hourly step, written once: 24 records a
// block, 85 bytes each.
const fs::path& hourly_files()
{
    static temp_dir dir;
    static const bool made = generate(dir.path, {"--step", "3600", "2026", "2027"});
    EXPECT_TRUE(made);
    return dir.path;
}

// A file's lines, line feeds dropped; line 0 is the header, and block n's
// sample k is line 1 + 24 n + k.
std::vector<std::string> lines_of_file(const fs::path& p)
{
    return lines_of(slurp(p));
}

void write_lines(const fs::path& p, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    write_file(p, text);
}

std::size_t line_of(int block, int sample)
{
    return std::size_t(1 + 24 * block + sample);
}

// Field `field` (0 for YMD) of a record set to `value`, of the same width.
void set_field(std::string& record, int field, const std::string& value)
{
    std::size_t at = 0;
    for (int f = 0; f < field; ++f)
        at = record.find(' ', at) + 1;
    const std::size_t end = std::min(record.find(' ', at), record.size());
    ASSERT_EQ(value.size(), end - at) << record;
    record.replace(at, end - at, value);
}

// The records of hours `from` to `to` (exclusive) of block n as blank
// lines: the block keeps its length, so every seek still lands right.
void blank_hours(std::vector<std::string>& l, int n, int from, int to)
{
    for (int k = from; k < to; ++k)
        l[line_of(n, k)] = std::string(l[line_of(n, k)].size(), ' ');
}

// A year directory with both files, 2026's changed by spoil.
struct spoilt {
    temp_dir dir;
    explicit spoilt(const std::function<void(std::vector<std::string>&)>& spoil)
    {
        fs::create_directories(dir.path / "Moon");
        fs::copy_file(hourly_files() / "Moon/moon2027.dat", dir.path / "Moon/moon2027.dat");
        std::vector<std::string> lines = lines_of_file(hourly_files() / "Moon/moon2026.dat");
        spoil(lines);
        write_lines(dir.path / "Moon/moon2026.dat", lines);
    }
};

// The byte just past field 8 of line n (the end of that record, where the
// reader stands once it has read it).
std::size_t record_end(const std::vector<std::string>& lines, std::size_t n)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i)
        at += lines[i].size() + 1;
    return at + lines[n].size();
}

struct failing_file {
    const char* name;
    std::function<void(std::vector<std::string>&)> spoil;
    std::vector<std::string> args;
    std::string err;  // after "moontable: Moon/moon2026.dat: "; BYTE is the end of `at`'s record
    int at_block = 0, at_sample = 0;
};

void PrintTo(const failing_file& c, std::ostream* os) { *os << c.name; }

class refused_field : public testing::TestWithParam<failing_file> {};

// A field out of its range, or a block of another date, is an error naming
// the file and where, whatever the output asked for; nothing on standard
// output.
TEST_P(refused_field, fails_with_one_line)
{
    const failing_file& c = GetParam();
    spoilt s(c.spoil);
    const std::vector<std::string> lines = lines_of_file(s.dir.path / "Moon/moon2026.dat");
    std::string err = c.err;
    const std::size_t at = err.find("BYTE");
    if (at != std::string::npos)
        err.replace(at, 4, std::to_string(record_end(lines, line_of(c.at_block, c.at_sample))));
    // LG0: the first record's longitude as the spoilt file has it.
    if (const std::size_t lg = err.find("LG0"); lg != std::string::npos) {
        const std::string& first = lines[line_of(0, 0)];
        err.replace(lg, 3, first.substr(first.rfind(' ') + 1));
    }
    for (const char* program : {MOONTABLE_BIN, MOONPLOT_BIN}) {
        SCOPED_TRACE(program);
        const bool table = std::string(program) == MOONTABLE_BIN;
        const std::vector<std::string> args =
            table ? c.args : std::vector<std::string>{"2026", c.args.back(), "1"};
        const run_result r = run(program, args, s.dir.path, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(table ? "moontable" : "moonplot") + ": Moon/moon2026.dat: " + err + "\n");
        EXPECT_EQ(r.status, 1);
    }
}

// The longitude, 400 degrees on: a full moon where the new moon is, if it
// were taken.
void longitude_past_360(std::vector<std::string>& lines)
{
    for (int b = 0; b < 30; ++b)
        for (int k = 0; k < 24; ++k) {
            std::string& l = lines[line_of(b, k)];
            const double lg = std::stod(l.substr(l.rfind(' ') + 1));
            char buf[16];
            std::snprintf(buf, sizeof buf, "%010.6f", lg + 400);
            set_field(l, 7, buf);
        }
}

INSTANTIATE_TEST_SUITE_P(
    hostile_files, refused_field,
    testing::Values(
        failing_file{"longitude_past_360", longitude_past_360, {"--events", "2026", "1"},
                     "record ending at byte BYTE: LG LG0 is not in [0, 360)", 0, 0},
        failing_file{"elevation_past_the_zenith", [](auto& l) { set_field(l[line_of(0, 0)], 4, "+95.00000000"); },
                     {"2026", "1"}, "record ending at byte BYTE: El 95 is not in [-90, 91]", 0, 0},
        failing_file{"azimuth_a_full_turn", [](auto& l) { set_field(l[line_of(1, 3)], 5, "360.00000"); },
                     {"2026", "1"}, "record ending at byte BYTE: Az 360 is not in [0, 360)", 1, 3},
        failing_file{"fraction_past_1", [](auto& l) { set_field(l[line_of(1, 5)], 6, "1.500000"); },
                     {"--tsv", "2026", "1"}, "record ending at byte BYTE: FI 1.5 is not in [0, 1]", 1, 5},
        failing_file{"distance_of_no_moon", [](auto& l) { set_field(l[line_of(2, 0)], 3, "036227.059"); },
                     {"2026", "1"}, "record ending at byte BYTE: R 36227.059 is not in [350000, 410000] km", 2, 0},
        failing_file{"time_off_its_step", [](auto& l) { set_field(l[line_of(1, 2)], 1, "020030"); },
                     {"2026", "1"}, "record ending at byte BYTE: HMS 020030 is not on the file's step of 3600 s", 1, 2},
        failing_file{"no_time_of_day", [](auto& l) { set_field(l[line_of(1, 2)], 1, "246000"); },
                     {"2026", "1"}, "record ending at byte BYTE: HMS 246000 is not a time of day", 1, 2},
        // T, used only for the offset, is checked on a block's first record.
        failing_file{"julian_date_of_another_day", [](auto& l) { set_field(l[line_of(1, 0)], 2, "2461042.500000"); },
                     {"2026", "1"},
                     "record ending at byte BYTE: T 2461042.500000 is not the JD(UTC) of 20260101 000000 at UTC+00:00",
                     1, 0},
        // One record too many in block 100: every later block's seek lands
        // a record early, on the last record of the date before.
        failing_file{"a_block_one_record_long",
                     [](auto& l) { l.insert(l.begin() + long(line_of(100, 23)), l[line_of(100, 23)]); },
                     {"2026", "5"}, "block 120 is dated 20260429, not 20260430"}),
    row_name());

// A copy of 2026's file saved as 2027's holds 2026's Moon under 2027's
// dates: refused, by moontable and moonplot alike.
TEST(hostile_files, a_file_of_another_year_is_refused)
{
    temp_dir dir;
    fs::create_directories(dir.path / "Moon");
    fs::copy_file(hourly_files() / "Moon/moon2026.dat", dir.path / "Moon/moon2027.dat");
    const run_result t = run(MOONTABLE_BIN, {"2027", "3"}, dir.path, "");
    EXPECT_EQ(t.out, "");
    EXPECT_EQ(t.err, "moontable: Moon/moon2027.dat: block 59 is dated 20260228, not 20270228\n");
    EXPECT_EQ(t.status, 1);
    const run_result p = run(MOONPLOT_BIN, {"2027", "1", "1"}, dir.path, "");
    EXPECT_EQ(p.err, "moonplot: Moon/moon2027.dat: block 0 is dated 20251231, not 20261231\n");
    EXPECT_EQ(p.status, 1);
}

// The events of one date from --events, as lines.
std::vector<std::string> events_on(const std::string& events, const std::string& date)
{
    std::vector<std::string> on;
    for (const std::string& l : lines_of(events))
        if (l.rfind(date, 0) == 0)
            on.push_back(l);
    return on;
}

// 31 December cut short after its 03:00 record, with 2027's file beside
// it: no event is taken across the gap (the set at 11:22 lies in it), the
// date is undecided in the table, and a note says where the samples stop.
TEST(hostile_files, a_gap_at_the_end_of_a_file_is_not_read_across)
{
    spoilt s([](std::vector<std::string>& l) { l.resize(line_of(365, 4)); });
    const std::string note = "Moon/moon2026.dat: no samples from 2026-12-31 03:00:00 to 2027-01-01 00:00:00: "
                             "events between cannot be decided";
    const run_result e = run(MOONTABLE_BIN, {"--events", "2026", "12"}, s.dir.path, "");
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.err, "moontable: note: " + note + "\n");
    const run_result whole = run(MOONTABLE_BIN, {"--events", "2026", "12"}, hourly_files(), "");
    // The rise at 00:45 is before the gap; nothing after it is found.
    std::vector<std::string> before;
    for (const std::string& l : events_on(whole.out, "2026-12-31T"))
        if (l < "2026-12-31T03")
            before.push_back(l);
    EXPECT_EQ(events_on(e.out, "2026-12-31T"), before);
    EXPECT_EQ(events_on(e.out, "2026-12-30T"), events_on(whole.out, "2026-12-30T"));
    const run_result t = run(MOONTABLE_BIN, {"2026", "12"}, s.dir.path, "");
    const std::vector<std::string> rows = lines_of(t.out);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back(), "? " + note);
    const auto last = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("2026-12-31", 0) == 0; });
    ASSERT_NE(last, rows.end());
    EXPECT_NE(last->find("?"), std::string::npos) << *last;
    const run_result p = run(MOONPLOT_BIN, {"2026", "12", "31"}, s.dir.path, "");
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, "moonplot: note: " + note + "\n");
    EXPECT_EQ(p.out.find("id=\"setting\""), std::string::npos) << "no set is marked";
    // Nothing is drawn across the gap: the curve is clipped to the hours
    // with samples, and a band says there are none.
    EXPECT_NE(p.out.find("class=\"gap\""), std::string::npos);
    EXPECT_NE(p.out.find(">no samples<"), std::string::npos);
}

// Twelve hours of 22 December as blank lines (the block keeps its length,
// so every seek still lands right): a gap inside a block.
TEST(hostile_files, blank_lines_inside_a_block_are_a_gap)
{
    spoilt s([](std::vector<std::string>& l) { blank_hours(l, 356, 6, 18); });
    const run_result t = run(MOONTABLE_BIN, {"--tsv", "2026", "12"}, s.dir.path, "");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.err, "moontable: note: Moon/moon2026.dat: no samples from 2026-12-22 05:00:00 to 2026-12-22 18:00:00: "
                     "events between cannot be decided\n");
    for (const std::string& row : lines_of(t.out)) {
        const std::vector<std::string> f = fields_of(row);
        if (f[0] == "2026-12-22") {
            EXPECT_EQ(f[10], "?") << row;
            EXPECT_EQ(f[1], "") << "the rise at 13:48 lies in the gap";
        } else if (f[0] != "date") {
            EXPECT_NE(f[10], "?") << row;
        }
    }
}

// The picture's illuminated fraction is the table's: at the culmination,
// or at the sample nearest noon on a date without one (1 February 2026).
TEST(hostile_files, the_pictures_fraction_is_the_tables)
{
    const run_result t = run(MOONTABLE_BIN, {"--tsv", "2026", "2"}, hourly_files(), "");
    ASSERT_EQ(t.status, 0) << t.err;
    for (const std::string& row : lines_of(t.out)) {
        const std::vector<std::string> f = fields_of(row);
        if (f[0] != "2026-02-01" && f[0] != "2026-02-02")
            continue;
        SCOPED_TRACE(row);
        const run_result p = run(MOONPLOT_BIN, {"2026", "2", f[0].substr(8)}, hourly_files(), "");
        ASSERT_EQ(p.status, 0) << p.err;
        char lit[32];
        std::snprintf(lit, sizeof lit, ", %.0f%% lit", std::stod(f[9]) * 100);
        EXPECT_NE(p.out.find(lit), std::string::npos) << lit;
    }
}

// A block whose records run backwards: each is later left out as out of
// order, and its date (and the last hour before it) is undecided, not down.
TEST(hostile_files, a_block_run_backwards_leaves_its_date_undecided)
{
    spoilt s([](std::vector<std::string>& l) {
        std::reverse(l.begin() + long(line_of(343, 0)), l.begin() + long(line_of(344, 0)));
    });
    const run_result t = run(MOONTABLE_BIN, {"--tsv", "2026", "12"}, s.dir.path, "");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.err, "moontable: note: Moon/moon2026.dat: no samples from 2026-12-08 23:00:00 to 2026-12-09 23:00:00: "
                     "events between cannot be decided\n");
    for (const std::string& row : lines_of(t.out)) {
        const std::vector<std::string> f = fields_of(row);
        if (f[0] == "2026-12-09" || f[0] == "2026-12-08") {
            EXPECT_EQ(f[10], "?") << row;
        }
    }
}

}  // namespace

namespace {

// At -12:00 the file's dates run 26 hours behind Kiritimati's (+14:00):
// October there begins on 30 September of the file, and the month reads
// as far back as its zone needs, as the year does.
TEST(hostile_files, a_month_reads_the_margin_its_zone_needs)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "--utc-offset", "-12:00", "2026", "2027"}));
    const run_result month = run(MOONTABLE_BIN, {"--tz", "Pacific/Kiritimati", "--events", "2026", "10"}, dir.path, "");
    const run_result year = run(MOONTABLE_BIN, {"--tz", "Pacific/Kiritimati", "--events", "2026"}, dir.path, "");
    ASSERT_EQ(month.status, 0) << month.err;
    EXPECT_EQ(month.err, "");
    std::string october;
    for (const std::string& l : lines_of(year.out))
        if (l.rfind("2026-10-", 0) == 0)
            october += l + "\n";
    EXPECT_EQ(month.out, october);
    EXPECT_EQ(month.out.rfind("2026-10-01T01:", 0), 0u) << "the set just after midnight";
}

// Only a file that does not exist is absent: the next year's file, which
// cannot be opened for want of a descriptor, is an error, not a note.
TEST(hostile_files, a_next_file_that_cannot_be_opened_is_an_error)
{
    if (address_sanitizer)
        GTEST_SKIP() << "the sanitizer's runtime opens files of its own";
    run_limits few;
    few.open_files = 4;  // standard input, output, error and 2026's file
    const run_result r = run(MOONTABLE_BIN, {"--events", "2026", "12"}, hourly_files(), "", few);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "moontable: Moon/moon2027.dat: cannot open: Too many open files\n");
    EXPECT_EQ(r.status, 1);
}

struct memory_case {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string input;
    long limit_kib;
};

void PrintTo(const memory_case& c, std::ostream* os) { *os << c.name; }

class address_space : public testing::TestWithParam<memory_case> {};

// Under a limit on the address space each program runs within it or says
// in one line that it cannot, exit 1; none is ended by a signal (an
// uncaught bad_alloc, a thread it cannot start, GLib ending the renderer).
TEST_P(address_space, runs_or_says_so_in_one_line)
{
    if (address_sanitizer)
        GTEST_SKIP() << "the sanitizer reserves terabytes of address space";
    const memory_case& c = GetParam();
    temp_dir out;
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
        if (a == "OUT")
            a = (out.path / "p.png").string();
        if (a == "OUTDIR")
            a = out.path.string();
    }
    run_limits l;
    l.address_space = c.limit_kib * 1024;
    const run_result r = run(c.program, args, hourly_files(), c.input, l);
    ASSERT_LT(r.status, 2) << r.err;
    const std::string name = fs::path(c.program).filename().string();
    if (r.status == 1) {
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
    } else {
        EXPECT_TRUE(!r.out.empty() || fs::exists(out.path / "p.png") || fs::exists(out.path / "Moon/moon2026.dat"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    hostile_files, address_space,
    testing::Values(memory_case{"moonrise_2500_kib", MOONRISE_BIN, {}, "2026 12 22", 2500},
                    memory_case{"moonrise_4_mib", MOONRISE_BIN, {}, "2026 12 22", 4 << 10},
                    memory_case{"moontable_60_mib", MOONTABLE_BIN, {"--events", "2026"}, "", 60 << 10},
                    memory_case{"moontable_100_mib", MOONTABLE_BIN, {"2026"}, "", 100 << 10},
                    memory_case{"moonplot_svg_80_mib", MOONPLOT_BIN, {"2026", "12", "22"}, "", 80 << 10},
                    memory_case{"moonplot_png_100_mib", MOONPLOT_BIN, {"2026", "12", "22", "-o", "OUT"}, "", 100 << 10},
                    memory_case{"moonplot_png_120_mib", MOONPLOT_BIN, {"2026", "12", "22", "-o", "OUT"}, "", 120 << 10},
                    memory_case{"moonplot_png_200_mib", MOONPLOT_BIN, {"2026", "12", "22", "-o", "OUT"}, "", 200 << 10},
                    memory_case{"moongen_20_mib", MOONGEN_BIN, {"--dir", "OUTDIR", "2026"}, "", 20 << 10},
                    memory_case{"moongen_60_mib", MOONGEN_BIN, {"--dir", "OUTDIR", "2026"}, "", 60 << 10}),
    row_name());

}  // namespace

namespace {

// A header that gives no offset: the records' Julian Dates give it, to the
// nearest minute (the first record's T, written to 1e-6 d, lies 29 ms
// after its instant, so a floor would make +02:00 a minute short).
TEST(hostile_files, the_offset_is_measured_from_the_records_times)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "--utc-offset", "+02:00", "2026"}));
    std::vector<std::string> lines = lines_of_file(dir.path / "Moon/moon2026.dat");
    const std::size_t clause = lines[0].find("; time UTC+02:00");
    ASSERT_NE(clause, std::string::npos);
    lines[0].erase(clause, std::string("; time UTC+02:00").size());
    write_lines(dir.path / "Moon/moon2026.dat", lines);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--events", "2026", "3"}, {"--tz", "Europe/Athens", "--events", "2026", "3"}}) {
        SCOPED_TRACE(bracketed(args));
        const run_result r = run(MOONTABLE_BIN, args, dir.path, "");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(lines_of(r.out).front().substr(19, 6), "+02:00") << r.out;
    }
}

// The next year's file at another step is not read past the year's end:
// the events after its last sample are undecided, and the note says why.
TEST(hostile_files, a_next_year_at_another_step_is_not_read)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "2026"}));
    ASSERT_TRUE(generate(dir.path, {"--force", "--step", "1800", "2027"}));
    const run_result r = run(MOONTABLE_BIN, {"--events", "2026", "12"}, dir.path, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "moontable: note: events after 2026-12-31 23:00:00 (the last sample) cannot be decided: "
                     "Moon/moon2027.dat: not made for the same observer, step and offset\n");
    for (const std::string& l : lines_of(r.out))
        EXPECT_LT(l.substr(0, 19), "2026-12-31T23:00:00") << l;
}

}  // namespace

namespace {

// The header's step clause and time clause removed, or contradicted.
void without(std::vector<std::string>& l, const std::string& clause)
{
    const std::size_t at = l[0].find(clause);
    ASSERT_NE(at, std::string::npos) << clause;
    l[0].erase(at, clause.size());
}

// A header that names no step: the samples give it, even where the first
// of a block is repeated, and a gap is still a gap.
TEST(hostile_files, the_step_is_measured_where_the_header_names_none)
{
    spoilt s([](std::vector<std::string>& l) {
        without(l, "; step 3600 s");
        set_field(l[line_of(151, 1)], 1, "000000");  // 31 May's second record at its first's time
        blank_hours(l, 166, 6, 18);
    });
    const run_result r = run(MOONTABLE_BIN, {"--events", "2026", "6"}, s.dir.path, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "moontable: note: Moon/moon2026.dat: no samples from 2026-06-15 05:00:00 to 2026-06-15 18:00:00: "
                     "events between cannot be decided\n");
    EXPECT_TRUE(events_on(r.out, "2026-06-15T1").empty()) << "nothing is found in the gap";
}

// A header's step that the samples do not keep is refused, and a file
// whose samples have gaps everywhere says so in a few lines, or is refused
// when they are too many to be gaps at all.
TEST(hostile_files, a_step_the_samples_do_not_keep)
{
    spoilt contradicted([](std::vector<std::string>& l) {
        const std::size_t at = l[0].find("step 3600 s");
        l[0].replace(at, 11, "step 1800 s");
    });
    const run_result r = run(MOONTABLE_BIN, {"2026", "1"}, contradicted.dir.path, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "moontable: Moon/moon2026.dat: block 0's first records, at 000000 and 010000, are not the header's "
                     "step of 1800 s apart\n");
    EXPECT_EQ(r.status, 1);

    // Every other hour left out after each block's first two samples.
    spoilt holes([](std::vector<std::string>& l) {
        without(l, "; step 3600 s");
        std::vector<std::string> kept{l[0]};
        for (std::size_t i = 1; i < l.size(); ++i)
            if ((i - 1) % 24 < 2 || (i - 1) % 2 == 0)
                kept.push_back(l[i]);
        l = kept;
    });
    const run_result month = run(MOONTABLE_BIN, {"--events", "2026", "1"}, holes.dir.path, "");
    EXPECT_EQ(month.status, 0);
    const std::vector<std::string> notes = lines_of(month.err);
    ASSERT_EQ(notes.size(), 9u) << month.err;
    EXPECT_EQ(notes.back().rfind("moontable: note: Moon/moon2026.dat: and ", 0), 0u) << notes.back();
    const run_result year = run(MOONTABLE_BIN, {"--events", "2026"}, holes.dir.path, "");
    EXPECT_EQ(year.out, "");
    EXPECT_EQ(year.err.find("more than 1000 gaps in the samples"), 30u) << year.err;
    EXPECT_EQ(year.status, 1);
}

// A header that names no offset, and a first record whose T gives none:
// no instant is known, so nothing that needs one is shown.
TEST(hostile_files, no_offset_no_almanac)
{
    spoilt s([](std::vector<std::string>& l) {
        without(l, "; time UTC+00:00");
        set_field(l[line_of(0, 0)], 2, "2461040.623456");
    });
    for (const std::vector<std::string>& args : {std::vector<std::string>{"2026", "1"}, {"--ics", "2026", "1"}}) {
        SCOPED_TRACE(bracketed(args));
        const run_result r = run(MOONTABLE_BIN, args, s.dir.path, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "moontable: Moon/moon2026.dat: the header gives no UTC offset, nor do the records' times, so "
                         "the times cannot be placed\n");
        EXPECT_EQ(r.status, 1);
    }
}

}  // namespace
