// moongen end to end, and moonrise on the files it writes.
#include "lines.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Runs moongen as a user would and checks the files it leaves, its exact messages and its exit
// status, then lets moonrise read some of the files. A test works in its own temp_dir, sometimes
// with an old file, closed permissions or a resource limit set up first, and compares standard
// error with the text from wrote or with a literal line. Status 0 means the files were written, 1
// that a file, directory or resource stood in the way, and 2 that the arguments were wrong. A
// thread through the failure tests is that a year file is either complete or absent, and that an
// old one stays until its replacement is finished.
run_result moongen(const temp_dir& dir, const std::vector<std::string>& args, run_limits limits = {})
{
    return run(MOONGEN_BIN, args, dir.path, "", limits);
}

// What the closing lines name, for the default observer and offset.
const std::string greenwich = "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)";

// Samples and step are separate arguments, so callers must keep their product at 86400, as in 24
// and 3600.
std::string wrote(const std::string& path, int days, int samples, const std::string& place, int step,
                  const std::string& offset)
{
    return "moongen: wrote " + path + ": " + std::to_string(days) + " days of " + std::to_string(samples) +
           (samples == 1 ? " sample for " : " samples for ") + place + ", step " + std::to_string(step) +
           " s, time UTC" + offset + "\n";
}

TEST(moongen_cli, leap_and_common_year_files)
{
    temp_dir dir;
    const run_result r = moongen(dir, {"--step", "3600", "--threads", "3", "2024", "2026"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, wrote("Moon/moon2024.dat", 367, 24, greenwich, 3600, "+00:00") +
                         wrote("Moon/moon2026.dat", 366, 24, greenwich, 3600, "+00:00"));
    // An exact set of names also shows that no temporary file is left beside the finished ones.
    EXPECT_EQ(names_in(dir.path / "Moon"), (std::set<std::string>{"moon2024.dat", "moon2026.dat"}));

    // The blocks are the days of the year plus block 0, the last date of the year before: 366 + 1
    // for 2024 and 365 + 1 for 2026.
    for (const auto& [year, blocks] : {std::pair{2024, 367}, std::pair{2026, 366}}) {
        const std::string text = slurp(dir.path / ("Moon/moon" + std::to_string(year) + ".dat"));
        ASSERT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
        const std::vector<std::string> lines = lines_of(text);
        // One header line and 24 records a block: 1 + 24 * 367 = 8809 lines for 2024. It is an
        // ASSERT because the checks below index into the lines.
        ASSERT_EQ(lines.size(), 1u + 24u * blocks);
        EXPECT_NE(lines[0].find("step 3600 s; time UTC+00:00"), std::string::npos) << lines[0];
        std::set<std::string> dates;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Records have a fixed width, 84 characters and a line feed, so a reader can find a
            // block by counting bytes.
            ASSERT_EQ(lines[i].size(), 84u) << i;
            char hms[16];
            std::snprintf(hms, sizeof hms, "%02zu0000", (i - 1) % 24);
            EXPECT_EQ(lines[i].substr(9, 6), hms) << i;
            dates.insert(lines[i].substr(0, 8));
        }
        // Dates written yyyymmdd sort as text in calendar order, so the set's ends are the first
        // and last date. The right number of different dates between the right ends leaves no room
        // for a skipped one.
        EXPECT_EQ(dates.size(), std::size_t(blocks));
        EXPECT_EQ(*dates.begin(), std::to_string(year - 1) + "1231");
        EXPECT_EQ(*dates.rbegin(), std::to_string(year) + "1231");
    }
}

// moonrise on a generated file at a 600 s step (144 samples a day) reads
// the block stamped with the date asked for and prints three results.
void expect_answer(const temp_dir& dir, const std::string& date, const std::string& stamp, int ordinal, bool last)
{
    const run_result r = run(MOONRISE_BIN, {}, dir.path, date);
    EXPECT_EQ(r.status, 0) << date << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = lines_of(r.out);
    // digits, path, header, 143 echo lines, block length, ordinal day
    ASSERT_EQ(lines.size(), 6u + 143 + 2 + (last ? 142 : 143) + 3) << date;
    // The first 6 + 143 lines take indices 0 to 148, so the block length is at 149 and the ordinal
    // day at 150. The length is in bytes: 144 records of 84 characters and a line feed make 12240.
    EXPECT_EQ(lines[149], std::to_string(144 * 85)) << date;
    EXPECT_EQ(lines[150], std::to_string(ordinal)) << date;
    // The stop differs so that the same 142 lines, 151 to 292, are checked either way: 296 lines
    // less 3 on the last day, 297 less 4 on others. On other days one more line comes before the
    // results, and its stamp is not checked.
    for (std::size_t i = 151; i < lines.size() - (last ? 3 : 4); ++i)
        ASSERT_EQ(lines[i].substr(0, 9), stamp + " ") << date;
    // A result is either the word none or a time with two colons; the times themselves are not
    // judged here.
    for (std::size_t i = lines.size() - 3; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == "none" || std::count(lines[i].begin(), lines[i].end(), ':') == 2) << lines[i];
}

TEST(moongen_cli, moonrise_reads_february_29_and_december_31)
{
    temp_dir dir;
    ASSERT_EQ(moongen(dir, {"--step", "600", "2024", "2026"}).status, 0);
    // 29 February 2024 is day 31 + 29 = 60 and 1 March is day 61, while in 2026 1 March is day 60.
    // A reader that ignored the leap day would be one block off. 31 December is the file's last
    // block, hence last is true.
    expect_answer(dir, "2024 2 29", "20240229", 60, false);
    expect_answer(dir, "2024 3 1", "20240301", 61, false);
    expect_answer(dir, "2024 12 31", "20241231", 366, true);
    expect_answer(dir, "2026 3 1", "20260301", 60, false);
    expect_answer(dir, "2026 12 31", "20261231", 365, true);
}

// On a terminal (script(1) gives it one), standard error shows progress.
TEST(moongen_cli, progress_on_a_terminal)
{
    temp_dir dir;
    // With -e script passes on moongen's exit status, and with -c it runs the one command line
    // given. Both output streams of moongen go to the terminal, so the progress is looked for in
    // r.out, not r.err.
    const run_result r = run("/usr/bin/script",
                             {"-qec", std::string(MOONGEN_BIN) + " --step 3600 --threads 2 2026", "/dev/null"},
                             dir.path, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\rmoongen: writing Moon/moon2026.dat: 0%"), std::string::npos);
    // After 100% the carriage return and the escape sequence wipe the progress line, so that the
    // closing message starts on an empty one.
    std::string done = "\rmoongen: writing Moon/moon2026.dat: 100%\r\033[K" +
                       wrote("Moon/moon2026.dat", 366, 24, greenwich, 3600, "+00:00");
    done.insert(done.size() - 1, "\r");  // the terminal's line end
    EXPECT_NE(r.out.find(done), std::string::npos) << r.out;
}

TEST(moongen_cli, help_and_version)
{
    temp_dir dir;
    run_result r = moongen(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.out.rfind("usage: moongen [options] YEAR...\n", 0), 0u);
    r = moongen(dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("moongen ") + PROJECT_VERSION + "\n");
}

TEST(moongen_cli, bad_arguments_exit_2_and_write_nothing)
{
    temp_dir dir;
    // 7 * 12342 is 86394, which leaves 6 s of the day over: such a step would not give all days
    // the same samples.
    const run_result r = moongen(dir, {"--step", "7", "2026"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "moongen: --step 7 is not a divisor of 86400\n");
    EXPECT_FALSE(fs::exists(dir.path / "Moon"));
}

TEST(moongen_cli, directory_that_is_a_file)
{
    temp_dir dir;
    write_file(dir.path / "notadir", "x");
    const run_result r = moongen(dir, {"--dir", "notadir", "2026"});
    EXPECT_EQ(r.status, 1);
    // The error names the Moon directory that was to be made, not the --dir argument, which does
    // exist.
    EXPECT_EQ(r.err, "moongen: notadir/Moon: Not a directory\n");
}

TEST(moongen_cli, full_disk_leaves_the_old_file_and_no_partial_one)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", "old\n");
    // The first limit is the largest file size, here 1 MiB, which the year outgrows part of the
    // way through. --force is needed because the old text is not a moongen file and would
    // otherwise be refused before any writing.
    const run_result r = moongen(dir, {"--force", "2026"}, run_limits{1 << 20, -1});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: File too large\n");
    // The old contents survive because the new records do not go into the file under its own name
    // until they are complete.
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), "old\n");
    EXPECT_EQ(names_in(dir.path / "Moon"), std::set<std::string>{"moon2026.dat"});
}

TEST(moongen_cli, killed_while_writing_leaves_nothing)
{
    // A year at a 1 s step on one thread takes tens of seconds; it is
    // killed once it has written 64 KiB of records to its unfinished file.
    temp_dir dir;
    // Moon is made in advance so that it can be watched from the start and listed at the end,
    // whenever the kill comes.
    fs::create_directory(dir.path / "Moon");
    long seen = 0;
    // The function given to run is asked again and again while moongen works; once it returns true
    // the process is killed. The last count stays in seen, so that the next check can tell a kill
    // in mid-write from an early end.
    const run_result r = run(MOONGEN_BIN, {"--step", "1", "--threads", "1", "2026"}, dir.path, "", {},
                             [&](pid_t pid) { return (seen = bytes_written_under(pid, dir.path / "Moon")) > 65536; });
    EXPECT_GT(seen, 65536) << "killed before it had written its records";
    EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
    // SIGKILL cannot be caught, so moongen has no chance to tidy up. For the directory to be
    // empty, the unfinished file must not have had a name in it.
    EXPECT_EQ(names_in(dir.path / "Moon"), std::set<std::string>{});
}

}  // namespace

namespace {

// A directory that cannot be written: the working directory, when Moon/
// must be made in it, or Moon/ itself.
class unwritable : public testing::TestWithParam<bool> {};

TEST_P(unwritable, directory_is_named_and_nothing_is_written)
{
    const bool moon_exists = GetParam();
    temp_dir dir;
    // The program is copied to where the run's other user can reach it, and this must come before
    // the permissions are narrowed.
    const std::string program = copy_into(MOONGEN_BIN, dir.path);
    if (moon_exists)
        fs::create_directory(dir.path / "Moon");
    // r-xr-xr-x for the directory that would have to be written.
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Moon gets its narrow mode last, after it has been made in a directory that was still open.
    if (moon_exists)
        fs::permissions(dir.path / "Moon", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
    const run_result r = run(program, {"2026"}, dir.path, "", run_limits{-1, -1, true});
    EXPECT_EQ(r.status, 1);
    // The message is the same in both cases: either Moon cannot be made, or nothing can be made
    // inside it.
    EXPECT_EQ(r.err, "moongen: Moon: Permission denied\n");
    // The first half guards the second: where Moon was never made there is no directory to list.
    EXPECT_TRUE(!moon_exists || names_in(dir.path / "Moon").empty());
}

INSTANTIATE_TEST_SUITE_P(moongen_cli, unwritable, testing::Bool(), [](const testing::TestParamInfo<bool>& i) {
    return std::string(i.param ? "moon_exists" : "moon_to_be_made");
});

}  // namespace

namespace {

// The header an earlier moongen wrote: the same observer, step and offset
// clauses, fewer words about the rest.
std::string earlier_header(const std::string& place, int step)
{
    // The offset is fixed at UTC+00:00, so a case that needs differing offsets has to get the
    // other one from its options.
    return "Moon from eraMoon98 for observer " + place + "; step " + std::to_string(step) +
           " s; time UTC+00:00; fields: YMD yyyymmdd, HMS hhmmss, T JD(UTC), R geocentric distance km, "
           "El upper-limb elevation deg (topocentric, 34' refraction), Az azimuth deg east of north, "
           "FI illuminated fraction, LG apparent geocentric ecliptic longitude deg";
}

// One old file and what becomes of it. The refusal leaves out the "moongen: " in front and the
// line feed at the end, and being empty it also selects the branch the test takes.
struct existing_case {
    const char* name;
    std::string old_text;           // the year file already there
    std::vector<std::string> args;  // before the year
    std::string refusal;            // "" when it is replaced
};

void PrintTo(const existing_case& c, std::ostream* os) { *os << c.name; }

std::vector<existing_case> existing_cases()
{
    const std::string sydney = "lat -33.860000 lon +151.210000 deg height 58.0 m (WGS84)";
    const std::string path = "Moon/moon2026.dat: ";
    // The observer given, so that it is not the one the file there names.
    const std::vector<std::string> at_greenwich = {"--lat", "51.4769", "--lon", "-0.0005", "--height", "46"};
    // The same observer with another offset, for the case where two settings differ and both must
    // be named in one refusal.
    std::vector<std::string> at_greenwich_utc_10 = at_greenwich;
    at_greenwich_utc_10.insert(at_greenwich_utc_10.end(), {"--utc-offset", "+10:00"});
    // A file's year is judged from its first record, which belongs to block 0: 20251231 means
    // 2026, and 20241231 means 2025 and is refused. A first record of 20260101 has no block 0
    // before it. Where the observer is not given it is taken from the old file and so cannot
    // differ, which is why the Sydney file is replaced in one row and refused in the row that
    // gives Greenwich.
    return {
        {"same_observer_earlier_moongen", earlier_header(greenwich, 86400) + "\n1 2 3\n", {}, ""},
        // Made alike, it holds the year its first record says.
        {"same_year", earlier_header(greenwich, 86400) + "\n" + test_support::record(20251231, 0, 1), {}, ""},
        {"another_year", earlier_header(greenwich, 86400) + "\n" + test_support::record(20241231, 0, 1), {},
         path + "made for year 2025, not year 2026; --force replaces it"},
        {"no_block_0", earlier_header(greenwich, 86400) + "\n" + test_support::record(20260101, 0, 1), {},
         path + "starts on 20260101, not 20251231 as a file for 2026 does; --force replaces it"},
        {"forced_over_another_year", earlier_header(greenwich, 86400) + "\n" + test_support::record(20241231, 0, 1),
         {"--force"}, ""},
        {"another_observer", earlier_header(sydney, 86400) + "\n", at_greenwich,
         path + "made for " + sydney + ", not " + greenwich + "; --force replaces it"},
        {"another_observer_taken_from_it", earlier_header(sydney, 86400) + "\n", {}, ""},
        {"another_step", earlier_header(greenwich, 60) + "\n", {},
         path + "made for step 60 s, not step 86400 s; --force replaces it"},
        {"another_observer_and_offset", earlier_header(sydney, 86400) + "\n", at_greenwich_utc_10,
         path + "made for " + sydney + ", time UTC+00:00, not " + greenwich + ", time UTC+10:00; --force replaces it"},
        {"not_from_moongen", "my notes\n", {}, path + "not a year file written by moongen; --force replaces it"},
        {"empty_file", "", {}, path + "not a year file written by moongen; --force replaces it"},
        {"forced", "my notes\n", {"--force"}, ""},
        {"forced_over_another_observer", earlier_header(sydney, 86400) + "\n", {"--force"}, ""},
    };
}

// The fixture adds nothing of its own; it ties the rows of existing_cases to the test below.
class existing_year_file : public testing::TestWithParam<existing_case> {};

TEST_P(existing_year_file, is_replaced_only_when_made_alike_or_forced)
{
    const existing_case& c = GetParam();
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", c.old_text);
    std::vector<std::string> args = c.args;
    // The row's options come first, then what is common to all. 2025 is put before 2026 so that a
    // program checking and writing year by year would already have left moon2025.dat when it
    // reached the refusal.
    for (const char* a : {"--step", "86400", "--threads", "2", "2025", "2026"})
        args.push_back(a);
    const run_result r = moongen(dir, args);
    if (c.refusal.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(slurp(dir.path / "Moon/moon2026.dat"), c.old_text);
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "moongen: " + c.refusal + "\n");
        EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), c.old_text);
        // Every year is checked before any is written.
        EXPECT_FALSE(fs::exists(dir.path / "Moon/moon2025.dat"));
    }
}

INSTANTIATE_TEST_SUITE_P(moongen_cli, existing_year_file, testing::ValuesIn(existing_cases()),
                         test_support::row_name());

TEST(moongen_cli, regenerating_the_same_file_gives_the_same_bytes)
{
    temp_dir dir;
    ASSERT_EQ(moongen(dir, {"--step", "3600", "--lat", "-33.86", "--lon", "-0.0005", "2026"}).status, 0);
    const std::string first = slurp(dir.path / "Moon/moon2026.dat");
    // The first run chose its own number of threads and this one has a single thread, so equal
    // bytes also show that the records do not depend on how the work was shared out. The file
    // there is made alike, so --force is not needed.
    const run_result r =
        moongen(dir, {"--step", "3600", "--lat", "-33.86", "--lon", "-0.0005", "--threads", "1", "2026"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, wrote("Moon/moon2026.dat", 366, 24, "lat -33.860000 lon -0.000500 deg height 46.0 m (WGS84)",
                           3600, "+00:00"));
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), first);
}

TEST(moongen_cli, dir_must_exist_and_only_moon_is_made)
{
    temp_dir dir;
    // The path is reported as it was given, even when its first part is what is missing. Nothing
    // may be made along the way, which the check after the loop confirms.
    for (const std::string missing : {"a/b/c", "a"}) {
        const run_result r = moongen(dir, {"--dir", missing, "2026"});
        EXPECT_EQ(r.status, 1) << missing;
        EXPECT_EQ(r.err, "moongen: " + missing + ": No such file or directory\n");
    }
    EXPECT_TRUE(names_in(dir.path).empty());
    fs::create_directory(dir.path / "a");
    const run_result r = moongen(dir, {"--dir", "a", "--step", "86400", "2026"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(dir.path / "a"), std::set<std::string>{"Moon"});
    EXPECT_EQ(names_in(dir.path / "a/Moon"), std::set<std::string>{"moon2026.dat"});
}

TEST(moongen_cli, help_and_version_that_cannot_be_written_fail)
{
    temp_dir dir;
    for (const char* arg : {"--help", "--version"}) {
        // The last limit gives standard output a device with no room. Buffered text may fail only
        // when it is flushed, so moongen has to look at the result of that before it ends with
        // status 0.
        const run_result r = moongen(dir, {arg}, run_limits{-1, -1, false, true});
        EXPECT_EQ(r.status, 1) << arg;
        EXPECT_EQ(r.err, "moongen: standard output: cannot write: No space left on device\n") << arg;
    }
}

// A name and the limits for one run; what a row does not set keeps the default of run_limits.
struct limit_case {
    const char* name;
    run_limits limits;
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

std::vector<limit_case> limit_cases()
{
    // With stacks of 8 MiB, a common default, 600,000,000 bytes hold about 71 of the 256 asked
    // for. The process limit counts a user's processes and threads and does not bind root, so that
    // row also runs as nobody.
    run_limits address_space, processes;
    address_space.address_space = 600'000'000;
    processes.processes = 4;
    processes.as_nobody = true;
    return {{"address_space", address_space}, {"processes", processes}};
}

// Threads that cannot be started (address space for their stacks, the
// user's process limit) are done without: a year is written, or moongen
// fails with one line; it is never aborted.
class thread_limit : public testing::TestWithParam<limit_case> {};

TEST_P(thread_limit, threads_that_cannot_start_never_abort)
{
    const limit_case& c = GetParam();
    // A negative limit means none was set, so only the address space row is skipped and the
    // process limit is still tested.
    if (address_sanitizer && c.limits.address_space >= 0)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    temp_dir dir;
    const std::string program = copy_into(MOONGEN_BIN, dir.path);
    fs::permissions(dir.path, fs::perms::all);
    const run_result r = run(program, {"--threads", "256", "--step", "3600", "2026"}, dir.path, "", c.limits);
    // An abort would show as 128 + 6 = 134, the way a killed run shows 128 plus its signal, and so
    // falls outside the two statuses allowed.
    ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << ": " << r.err;
    // One line in either case: the closing message, or the one error. Threads that could not be
    // started must not each print a complaint.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    if (r.status == 0) {
        EXPECT_EQ(r.err, wrote("Moon/moon2026.dat", 366, 24, greenwich, 3600, "+00:00"));
    }
}

INSTANTIATE_TEST_SUITE_P(moongen_cli, thread_limit, testing::ValuesIn(limit_cases()),
                         test_support::row_name());

// Memory stays bounded whatever the thread count and step: 256 threads at
// a 1 s step (the largest hours) and a 5 s step (the most threads busy),
// stopped by a file-size limit after 100 MB, long after the pipeline has
// filled.
TEST(moongen_cli, memory_is_bounded_at_any_thread_count_and_step)
{
    if (address_sanitizer)
        GTEST_SKIP() << "resident size under AddressSanitizer";
    for (const char* step : {"1", "5"}) {
        temp_dir dir;
        // The limit of 100,000,000 bytes is about 1.18 million records: some 13 days at a 1 s step
        // and 68 days at 5 s. A whole year is larger at both steps, so the run is sure to end at
        // the limit.
        const run_result r = moongen(dir, {"--threads", "256", "--step", step, "2026"}, run_limits{100'000'000, -1});
        EXPECT_EQ(r.status, 1) << step;
        EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: File too large\n") << step;
        // A size of zero would mean that nothing was measured, and the upper bound would then pass
        // without proving anything.
        EXPECT_GT(r.max_rss_kib, 0) << step;
        // The bound is 64 MiB, less than the 100 MB written, so a program that kept all its output
        // in memory would exceed it.
        EXPECT_LE(r.max_rss_kib, 64 * 1024) << step;
    }
}

}  // namespace

namespace {

// After the rename the directory is flushed, so that the new name survives
// a power loss: seen in the system calls that strace records.
TEST(moongen_cli, directory_is_flushed_after_the_rename)
{
    if (!fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "no strace";
    temp_dir dir;
    // With -f the calls of all threads are recorded, whichever of them does the renaming. The list
    // goes to a file so that it does not mix with moongen's own messages.
    const run_result r = run("/usr/bin/strace",
                             {"-f", "-qq", "--seccomp-bpf", "-e", "trace=rename,renameat,renameat2,openat,fsync", "-o",
                              "trace", MOONGEN_BIN, "--step", "86400", "2026"},
                             dir.path, "");
    if (r.status != 0 && r.err.find("ptrace") != std::string::npos)
        GTEST_SKIP() << "strace may not trace here: " << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> calls = lines_of(slurp(dir.path / "trace"));
    // The year file's name must be the last argument and the result 0, so a failed rename, or one
    // away from that name, does not count.
    const auto renamed = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.find("rename") != std::string::npos && c.find("\"Moon/moon2026.dat\") = 0") != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end()) << slurp(dir.path / "trace");
    // openat(AT_FDCWD, "Moon", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = 3, then fsync(3) = 0.
    std::string fd;
    // The search starts after the rename, as a flush before it would not cover the new name. It
    // first notes the descriptor of Moon, then waits for an fsync of that same descriptor.
    bool flushed = false;
    for (auto c = renamed + 1; c != calls.end() && !flushed; ++c) {
        // The result follows the last ") = ", so 4 characters on stands the descriptor, such as 3.
        // A failed open leaves text starting with -1, which no later fsync matches.
        const std::size_t result = c->rfind(") = ");
        if (c->find("openat(AT_FDCWD, \"Moon\", ") != std::string::npos &&
            c->find("O_DIRECTORY") != std::string::npos && result != std::string::npos)
            fd = c->substr(result + 4);
        else if (!fd.empty() && c->find("fsync(" + fd + ")") != std::string::npos && c->find("= 0") != std::string::npos)
            flushed = true;
    }
    EXPECT_TRUE(flushed) << slurp(dir.path / "trace");
}

}  // namespace

namespace {

// The year file gets the mode that any file a program creates gets: 0666
// less the umask.
struct umask_case {
    const char* name;
    mode_t mask;
    int mode;
};

void PrintTo(const umask_case& c, std::ostream* os) { *os << c.name; }

// The values are octal: 0666 less 027 leaves 0640, where the group's write bit and all of the
// others' bits are gone.
const umask_case umask_cases[] = {{"umask_002", 002, 0664}, {"umask_022", 022, 0644}, {"umask_027", 027, 0640}};

class year_file_mode : public testing::TestWithParam<umask_case> {};

TEST_P(year_file_mode, follows_the_umask)
{
    const umask_case& c = GetParam();
    temp_dir dir;
    run_limits limits;
    // The umask is set for the child through the limits, so the test process and the files it
    // makes itself keep their own.
    limits.umask = c.mask;
    ASSERT_EQ(moongen(dir, {"--step", "86400", "2026"}, limits).status, 0);
    const fs::perms p = fs::status(dir.path / "Moon/moon2026.dat").permissions();
    // The comparison covers all the mode bits, so a file left with the 0600 that mkstemp gives, or
    // with an extra execute bit, would fail.
    EXPECT_EQ(int(p & fs::perms::mask), c.mode);
}

INSTANTIATE_TEST_SUITE_P(moongen_cli, year_file_mode, testing::ValuesIn(umask_cases),
                         test_support::row_name());

}  // namespace
