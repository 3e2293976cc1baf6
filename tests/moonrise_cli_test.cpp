// moonrise end to end: the built program in a temporary working directory.
#include "row_name.hpp"
#include "run_tool.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace test_support;

namespace {

// dir becomes the working directory because moonrise opens Moon/moonYYYY.dat by a relative path;
// the date goes in exactly as given, with or without a line feed.
run_result query(const temp_dir& dir, const std::string& input)
{
    return run(MOONRISE_BIN, {}, dir.path, input);
}

// Lines 1 and 2 of every trace: the year digits and the path.
std::string trace_head(const std::string& digits)
{
    std::string t;
    for (char d : digits)
        t += std::string(1, d) + "\n";
    return t + "Moon/moon" + digits + ".dat\n";
}

TEST(moonrise_cli, normal_query_golden)
{
    temp_dir dir;
    const std::vector<double> quiet{-10, -5, -1, -2, -3};
    write_file(dir.path / "Moon/moon2026.dat",
               year_text("Greenwich test file", {quiet, quiet, {-10, 5, 20, 4, -2}, {-3, -1, 2, 1, -1}}, 50000));
    const run_result r = query(dir, "2026 1 2\n");
    EXPECT_EQ(r.out,
              "2\n0\n2\n6\n"
              "Moon/moon2026.dat\n"
              "Greenwich test file\n"
              "20251231 100000 2.46104e+06 384400 -1 180 0.5 90\n"
              "20251231 150000 2.46104e+06 384400 -2 180 0.5 90\n"
              "20251231 200000 2.46104e+06 384400 -3 180 0.5 90\n"
              "20260101 0 2.46104e+06 384400 -10 180 0.5 90\n"
              "300\n"
              "2\n"
              "20260102 100000 2.46104e+06 384400 20 180 0.5 90\n"
              "20260102 150000 2.46104e+06 384400 4 180 0.5 90\n"
              "20260102 200000 2.46104e+06 384400 -2 180 0.5 90\n"
              "20260103 0 2.46104e+06 384400 -3 180 0.5 90\n"
              "5:0:0\n"
              "10:0:0\n"
              "20:0:0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// A file of `blocks` blocks of three samples each; block n rises at its
// second sample and sets at its third.
std::string three_sample_file(int blocks, int year = 2026)
{
    return year_text("h", std::vector<std::vector<double>>(blocks, {-1, 2, -1}), 10000, year);
}

std::string block0_echo(int year = 2026)
{
    return echo(block_stamp(year, 0), 20000, -1) + echo(block_stamp(year, 1), 0, -1) + "180\n";
}

TEST(moonrise_cli, december_31_at_end_of_file)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", three_sample_file(366));
    const run_result r = query(dir, "2026 12 31");
    EXPECT_EQ(r.out, trace_head("2026") + "h\n" + block0_echo() + "365\n" + echo(block_stamp(2026, 365), 20000, -1) +
                         "1:0:0\nnone\n2:0:0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(moonrise_cli, three_digit_year_and_gregorian_century)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon0800.dat", three_sample_file(3, 800));
    write_file(dir.path / "Moon/moon1900.dat", three_sample_file(62, 1900));
    run_result r = query(dir, "800 1 1");
    EXPECT_EQ(r.out, trace_head("0800") + "h\n" + block0_echo(800) + "1\n" + echo(8000101, 20000, -1) +
                         echo(8000102, 0, -1) + "1:0:0\nnone\n2:0:0\n");
    EXPECT_EQ(r.status, 0);
    // 1900 is a common year: 1 March is day 60.
    r = query(dir, "1900 3 1");
    EXPECT_EQ(r.out, trace_head("1900") + "h\n" + block0_echo(1900) + "60\n" + echo(19000301, 20000, -1) +
                         echo(19000302, 0, -1) + "1:0:0\nnone\n2:0:0\n");
}

// A copy of 2026's file saved as 2027's: the block of each date holds the
// date a year before, which is not the answer for it.
TEST(moonrise_cli, file_of_another_year)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2027.dat", three_sample_file(3));
    const run_result r = query(dir, "2027 1 1");
    EXPECT_EQ(r.out, trace_head("2027") + "h\n" + echo(20251231, 20000, -1) + echo(20260101, 0, -1));
    EXPECT_EQ(r.err, "moonrise: Moon/moon2027.dat: block 0 is dated 20251231, not 20261231\n");
    EXPECT_EQ(r.status, 1);
}

TEST(moonrise_cli, day_without_rise_prints_none)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", year_text("h", {{1, 2, 3, 4}, {2, 3, 1, -1}, {-1, 1, 1, 1}}));
    const run_result r = query(dir, "2026 1 1");
    EXPECT_EQ(r.out, trace_head("2026") + "h\n" + echo(block_stamp(2026, 0), 20000, 3) + echo(block_stamp(2026, 0), 30000, 4) + echo(block_stamp(2026, 1), 0, 2) +
                         "240\n1\n" + echo(block_stamp(2026, 1), 20000, 1) + echo(block_stamp(2026, 1), 30000, -1) + echo(block_stamp(2026, 2), 0, -1) +
                         "none\n1:0:0\n3:0:0\n");
    EXPECT_EQ(r.status, 0);
}

// why is only the middle of the message; the test adds the prefix and the expected form, which are
// the same for each row.
struct input_row {
    const char* name;
    const char* input;
    const char* why;
};

void PrintTo(const input_row& r, std::ostream* os) { *os << r.name; }

class bad_standard_input : public testing::TestWithParam<input_row> {};

TEST_P(bad_standard_input, is_refused_with_the_expected_form)
{
    const input_row& c = GetParam();
    temp_dir dir;
    // The year file is present, so the empty output shows that the input is checked before the
    // first trace line, and status 2 cannot come from a file problem.
    write_file(dir.path / "Moon/moon2026.dat", three_sample_file(3));
    const run_result r = query(dir, c.input);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("moonrise: standard input: ") + c.why + " (expected: year month day, as in 2026 12 22)\n");
    EXPECT_EQ(r.status, 2);
}

// The ISO date is refused by its month, not its form: 2026-12-22 reads as the three integers 2026,
// -12 and -22. No row has a day out of range, because that is found only against the file's
// blocks, in the problem rows below.
INSTANTIATE_TEST_SUITE_P(moonrise_cli, bad_standard_input,
                         testing::ValuesIn(std::vector<input_row>{
                             {"empty", "", "not three integers"},
                             {"two_numbers", "2026 3", "not three integers"},
                             {"a_word", "twenty 3 1", "not three integers"},
                             {"a_fraction", "2026 3 15.5", "not three integers"},
                             {"a_letter_after", "2026 3 15x", "not three integers"},
                             {"too_large", "99999999999 1 1", "not three integers"},
                             {"iso_date", "2026-12-22", "month -12 is not 1 to 12"},
                             {"month_13", "2026 13 1", "month 13 is not 1 to 12"},
                             {"month_0", "2026 0 1", "month 0 is not 1 to 12"},
                             {"negative_year", "-1 1 1", "year -1 is not 0 to 9999"},
                             {"five_digit_year", "10000 1 1", "year 10000 is not 0 to 9999"},
                         }),
                         test_support::row_name());

// text with the characters at `at` replaced by `field`.
std::string with_field(std::string text, std::size_t at, const std::string& field)
{
    // Overwrites as many characters as field has, so the text keeps its length and later byte
    // offsets stay valid. Pad a short field with blanks to cover the old one; text must reach at
    // least to at, or replace throws.
    return text.replace(at, field.size(), field);
}

// Year-file problems: the trace up to the failure, one line on standard
// error, exit 1.
struct problem_row {
    // out is the whole trace expected before the failure, so a row also fixes how far moonrise
    // got; why follows the path in the error line.
    const char* name;
    std::string content;  // the year file
    const char* input;
    std::string out;
    std::string why;
};

void PrintTo(const problem_row& r, std::ostream* os) { *os << r.name; }

std::vector<problem_row> problem_rows()
{
    const std::string file3 = three_sample_file(3);
    const std::string head = trace_head("2026");
    return {
        {"missing", "", "2026 1 1", head,
         "cannot open: No such file or directory (write it with moongen 2026 in this directory, or see moongen(1))"},
        {"empty", "", "2026 1 1", head, "empty file"},
        {"header_without_line_feed", "just a header", "2026 1 1", head, "header line has no line feed"},
        {"header_at_the_bound", std::string(65536, 'h') + "\n", "2026 1 1", head + std::string(65536, 'h') + "\n",
         "fewer than two day blocks"},
        {"header_past_the_bound", std::string(65537, 'h') + "\n" + file3, "2026 1 1", head,
         "header line longer than 65536 bytes"},
        {"only_header", "h\n \n", "2026 1 1", head + "h\n", "fewer than two day blocks"},
        {"one_block", year_text("h", {{-1, 2, 1}}), "2026 1 1", head + "h\n" + echo(block_stamp(2026, 0), 20000, 1),
         "fewer than two day blocks"},
        {"past_the_end", file3, "2026 1 3", head + "h\n" + block0_echo() + "3\n", "no block for day 3"},
        {"before_block_0", file3, "2026 1 -1", head + "h\n" + block0_echo() + "-1\n", "no block for day -1"},
        {"largest_day", file3, "2026 12 2147483647", head + "h\n" + block0_echo() + "2147483981\n",
         "no block for day 2147483981"},
        {"word_in_requested_block", file3.substr(0, 2 + 4 * 60) + "20260101 000100 up" + file3.substr(2 + 4 * 60 + 18),
         "2026 1 1", head + "h\n" + block0_echo() + "1\n", "malformed record at byte 258"},
        {"cut_short_in_requested_block", file3.substr(0, 2 + 5 * 60 + 30), "2026 1 1",
         head + "h\n" + block0_echo() + "1\n", "record cut short at byte 332"},
        {"nan_in_requested_block", with_field(file3, 2 + 4 * 60 + 33, "nan    "), "2026 1 1",
         head + "h\n" + block0_echo() + "1\n", "malformed record at byte 275"},
        {"inf_in_requested_block", with_field(file3, 2 + 4 * 60 + 33, "-inf   "), "2026 1 1",
         head + "h\n" + block0_echo() + "1\n", "malformed record at byte 276"},
        {"double_too_large", with_field(file3, 2 + 4 * 60 + 33, "1e999  "), "2026 1 1",
         head + "h\n" + block0_echo() + "1\n", "malformed record at byte 280"},
        {"int_too_large", with_field(file3, 2 + 4 * 60, "99999999999999"), "2026 1 1",
         head + "h\n" + block0_echo() + "1\n", "malformed record at byte 257"},
        // One record too many in block 1: every later block's seek lands a
        // record early, on the last record of the block before.
        {"blocks_of_unequal_length", file3.substr(0, 2 + 6 * 60) + record(20260101, 30000, -1) + file3.substr(2 + 6 * 60),
         "2026 1 2",
         head + "h\n" + block0_echo() + "2\n",
         "block 2 is dated 20260101, not 20260102"},
        {"garbage_after_header", "h\n\x7f" "ELF\x01\x02\n", "2026 1 1", head + "h\n", "malformed record at byte 2"},
    };
}

class year_file_problems : public testing::TestWithParam<problem_row> {};

TEST_P(year_file_problems, trace_one_line_and_status_1)
{
    const problem_row& c = GetParam();
    temp_dir dir;
    // The missing and empty rows have the same empty content; only the name tells them apart, so
    // renaming the missing row would make it write an empty file.
    if (std::string(c.name) != "missing")
        write_file(dir.path / "Moon/moon2026.dat", c.content);
    const run_result r = query(dir, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "moonrise: Moon/moon2026.dat: " + c.why + "\n");
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(moonrise_cli, year_file_problems, testing::ValuesIn(problem_rows()),
                         test_support::row_name());

// A missing year file: the hint names the year asked for, or the years
// that moongen writes when it is not among them; the trace is as before.
TEST(moonrise_cli, a_missing_year_file_says_how_to_write_it)
{
    struct row {
        const char* name;
        const char* input;
        const char* digits;
        std::string hint;
    };
    const std::string write = " (write it with moongen ";
    const std::string outside = " (moongen writes the years 1960 to 2100; see moongen(1))";
    // Both ends of the range and their outer neighbours: 1960 and 2100 get the command to run,
    // 1959 and 2101 get the range.
    const row rows[] = {
        {"first_year", "1960 1 1", "1960", write + "1960 in this directory, or see moongen(1))"},
        {"last_year", "2100 12 31", "2100", write + "2100 in this directory, or see moongen(1))"},
        {"before_the_first", "1959 12 31", "1959", outside},
        {"after_the_last", "2101 1 1", "2101", outside},
        {"three_digits", "800 1 1", "0800", outside},
        {"year_0", "0 1 1", "0000", outside},
    };
    for (const row& c : rows) {
        temp_dir dir;
        // Moon exists here, so the year file alone is missing; the first problem row covers the
        // case without the directory.
        std::filesystem::create_directory(dir.path / "Moon");
        const run_result r = query(dir, c.input);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, trace_head(c.digits)) << c.name;
        EXPECT_EQ(r.err, std::string("moonrise: Moon/moon") + c.digits +
                             ".dat: cannot open: No such file or directory" + c.hint + "\n")
            << c.name;
    }
}

// A 64 MiB run of digits where El should be: refused where it begins, in
// little memory. The file is written in pieces, so that the child, which
// starts as a copy of this process, does not start large. (Under the
// sanitizers the peak says nothing: freed memory is kept in quarantine.)
TEST(moonrise_cli, endless_field_in_little_memory)
{
    temp_dir dir;
    const std::string file3 = three_sample_file(3);
    const std::size_t el = 2 + 60 + 33;  // El of block 0's second record
    // The good text stops right before the El field, at byte 2 + 60 + 33 = 95; the digits and the
    // rest of the file are appended below.
    write_file(dir.path / "Moon/moon2026.dat", file3.substr(0, el));
    {
        // The inner scope closes the stream, so all of it is in the file before moonrise starts.
        std::ofstream f(dir.path / "Moon/moon2026.dat", std::ios::binary | std::ios::app);
        const std::string mebibyte(1 << 20, '9');
        for (int i = 0; i < 64; ++i)
            f << mebibyte;
        // El is 7 characters wide; the file goes on after it with the rest of the record, so the
        // long field is the only fault.
        f << file3.substr(el + 7);
    }
    const run_result r = query(dir, "2026 1 1");
    // No echo line: the bad field is in the second record of block 0, and echoes begin with the
    // third.
    EXPECT_EQ(r.out, trace_head("2026") + "h\n");
    EXPECT_EQ(r.err, "moonrise: Moon/moon2026.dat: malformed record at byte " + std::to_string(el) + "\n");
    EXPECT_EQ(r.status, 1);
    if (!address_sanitizer) {
        // Half the size of the field, so a program that held all 64 MiB of it in memory would fail
        // here.
        EXPECT_LT(r.max_rss_kib, 32 * 1024);
    }
}

TEST(moonrise_cli, directory_in_place_of_year_file)
{
    temp_dir dir;
    std::filesystem::create_directories(dir.path / "Moon/moon2026.dat");
    const run_result r = query(dir, "2026 1 1");
    EXPECT_EQ(r.out, trace_head("2026"));
    // A directory can be opened for reading on Linux and only the read fails, hence "cannot read"
    // and not "cannot open".
    EXPECT_EQ(r.err, "moonrise: Moon/moon2026.dat: cannot read: Is a directory\n");
    EXPECT_EQ(r.status, 1);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// rwxr-xr-x: lets another user reach what lies below.
void open_to_all(const fs::path& p)
{
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
}

TEST(moonrise_cli, failed_writes_are_no_success)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", three_sample_file(3));
    // The query and the file are good, so the failed write is the only cause for status 1.
    run_limits full;
    full.stdout_full = true;
    const run_result r = run(MOONRISE_BIN, {}, dir.path, "2026 1 1", full);
    EXPECT_EQ(r.err, "moonrise: standard output: cannot write: No space left on device\n");
    EXPECT_EQ(r.status, 1);
}

// Standard output reaches its file-size limit mid-trace: the bytes that fit
// are written, then one line with the system's reason, exit 1.
TEST(moonrise_cli, output_past_the_file_size_limit)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", three_sample_file(3));
    run_limits limited;
    limited.file_size = 120;  // standard error's file too: room for the message
    const run_result r = run(MOONRISE_BIN, {}, dir.path, "2026 1 1", limited);
    const std::string trace = trace_head("2026") + "h\n" + block0_echo() + "1\n" + echo(block_stamp(2026, 1), 20000, -1) +
                              echo(block_stamp(2026, 2), 0, -1) + "1:0:0\nnone\n2:0:0\n";
    ASSERT_GT(trace.size(), 120u);
    EXPECT_EQ(r.out, trace.substr(0, 120));
    EXPECT_EQ(r.err, "moonrise: standard output: cannot write: File too large\n");
    EXPECT_EQ(r.status, 1);
}

// The reason is the failed write's, even when the scan goes on through
// fields that strtod reads with an underflow (which sets errno).
TEST(moonrise_cli, write_failure_keeps_its_reason_past_an_underflowing_field)
{
    temp_dir dir;
    std::string text = "h\n";
    // The lines differ in length, as the time is not padded, but each day has the same times and
    // values, so the three blocks are equally long and day 1 can be found by block size. Sixty
    // samples a day take the trace far past 120 bytes, with many 1e-310 fields still to be read.
    for (const int ymd : {20251231, 20260101, 20260102})
        for (int k = 0; k < 60; ++k)
            text += std::to_string(ymd) + " " + std::to_string(k * 100) + " 2461040.5 1e-310 " + (k % 2 ? "-5" : "5") +
                    " 10 0.5 20\n";
    write_file(dir.path / "Moon/moon2026.dat", text);
    run_limits limited;
    limited.file_size = 120;  // standard error's file too: room for the message
    const run_result r = run(MOONRISE_BIN, {}, dir.path, "2026 1 1", limited);
    EXPECT_EQ(r.out.size(), 120u);
    EXPECT_EQ(r.err, "moonrise: standard output: cannot write: File too large\n");
    EXPECT_EQ(r.status, 1);
}

TEST(moonrise_cli, unreadable_year_file)
{
    temp_dir dir;
    const fs::path file = dir.path / "Moon/moon2026.dat";
    write_file(file, three_sample_file(3));
    open_to_all(dir.path);
    open_to_all(dir.path / "Moon");
    // Done last, since an owner who is not root could no longer write the file.
    fs::permissions(file, fs::perms::none);
    // Root would open the file whatever its mode, so this runs as another user. That user must be
    // able to reach the program too, hence the copy in the opened directory.
    const run_result r = run(copy_into(MOONRISE_BIN, dir.path), {}, dir.path, "2026 1 1", run_limits{-1, -1, true});
    EXPECT_EQ(r.out, trace_head("2026"));
    EXPECT_EQ(r.err, "moonrise: Moon/moon2026.dat: cannot open: Permission denied\n");
    EXPECT_EQ(r.status, 1);
}

// Blocks of 6,000,000 bytes: 31 December's block starts past the 2^31-byte
// mark. The file is sparse: only blocks 0, 1 (its first record), 365 and
// 366 (its first record) hold data, and moonrise reads nothing else.
TEST(moonrise_cli, block_past_two_gibibytes)
{
    constexpr int records = 100000, line = 60;
    constexpr long block = long(records) * line, ordinal = 365;
    auto block_text = [&](int stamp, double peak) {
        std::string t;
        t.reserve(std::size_t(block));
        for (int k = 0; k < records; ++k)
            t += record(stamp, k, k == 10 ? -1 : k == 20 ? peak : k == 30 ? -1 : 1);
        return t;
    };
    temp_dir dir;
    const fs::path path = dir.path / "Moon/moon2026.dat";
    write_file(path, "h\n" + block_text(block_stamp(2026, 0), 1) + record(block_stamp(2026, 1), 0, 1));
    {
        std::ofstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(2 + ordinal * block);
        f << block_text(block_stamp(2026, 365), 5) << record(block_stamp(2026, 366), 0, 1);
        if (!f)
            GTEST_SKIP() << "cannot write a file past 2 GiB here";
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_GT(st.st_size, 2147483648L);
    if (st.st_blocks * 512L > st.st_size / 2)
        GTEST_SKIP() << "the file system does not keep files sparse";

    const run_result r = query(dir, "2026 12 31");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::string expected_tail = "6000000\n365\n";
    for (int k = 2; k < records; ++k)
        expected_tail += echo(block_stamp(2026, 365), k, k == 10 ? -1 : k == 20 ? 5 : k == 30 ? -1 : 1);
    expected_tail += echo(block_stamp(2026, 366), 0, 1) + "0:0:31\n0:0:20\n0:0:30\n";  // the last rise wins
    ASSERT_GE(r.out.size(), expected_tail.size());
    // Too long for a readable diff: show where the two part.
    const std::string got = r.out.substr(r.out.size() - expected_tail.size());
    const auto at = std::mismatch(got.begin(), got.end(), expected_tail.begin()).first - got.begin();
    EXPECT_EQ(got.substr(std::size_t(at), 200), expected_tail.substr(std::size_t(at), 200)) << "at byte " << at;
}

}  // namespace
