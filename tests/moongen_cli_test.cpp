// moongen end to end, and moonrise on the files it writes.
#include "lines.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <set>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

run_result moongen(const temp_dir& dir, const std::vector<std::string>& args, run_limits limits = {})
{
    return run(MOONGEN_BIN, args, dir.path, "", limits);
}

std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

TEST(moongen_cli, leap_and_common_year_files)
{
    temp_dir dir;
    const run_result r = moongen(dir, {"--step", "3600", "2024", "2026"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "moongen: wrote ./Moon/moon2024.dat: 367 days of 24 samples\n"
              "moongen: wrote ./Moon/moon2026.dat: 366 days of 24 samples\n");
    EXPECT_EQ(names_in(dir.path / "Moon"), (std::set<std::string>{"moon2024.dat", "moon2026.dat"}));

    for (const auto& [year, blocks] : {std::pair{2024, 367}, std::pair{2026, 366}}) {
        const std::string text = slurp(dir.path / ("Moon/moon" + std::to_string(year) + ".dat"));
        ASSERT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
        const std::vector<std::string> lines = lines_of(text);
        ASSERT_EQ(lines.size(), 1u + 24u * blocks);
        EXPECT_NE(lines[0].find("step 3600 s; time UTC+00:00"), std::string::npos) << lines[0];
        std::set<std::string> dates;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), 84u) << i;
            char hms[16];
            std::snprintf(hms, sizeof hms, "%02zu0000", (i - 1) % 24);
            EXPECT_EQ(lines[i].substr(9, 6), hms) << i;
            dates.insert(lines[i].substr(0, 8));
        }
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
    EXPECT_EQ(lines[149], std::to_string(144 * 85)) << date;
    EXPECT_EQ(lines[150], std::to_string(ordinal)) << date;
    for (std::size_t i = 151; i < lines.size() - (last ? 3 : 4); ++i)
        ASSERT_EQ(lines[i].substr(0, 9), stamp + " ") << date;
    for (std::size_t i = lines.size() - 3; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i] == "none" || std::count(lines[i].begin(), lines[i].end(), ':') == 2) << lines[i];
}

TEST(moongen_cli, moonrise_reads_february_29_and_december_31)
{
    temp_dir dir;
    ASSERT_EQ(moongen(dir, {"--step", "600", "2024", "2026"}).status, 0);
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
    const run_result r = run("/usr/bin/script", {"-qec", std::string(MOONGEN_BIN) + " --step 3600 2026", "/dev/null"},
                             dir.path, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\rmoongen: writing ./Moon/moon2026.dat: 0%"), std::string::npos);
    EXPECT_NE(r.out.find("\rmoongen: writing ./Moon/moon2026.dat: 100%\r\033[K"
                         "moongen: wrote ./Moon/moon2026.dat: 366 days of 24 samples"),
              std::string::npos);
}

TEST(moongen_cli, help_and_version)
{
    temp_dir dir;
    run_result r = moongen(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: moongen [options] YEAR...\n", 0), 0u);
    r = moongen(dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("moongen ") + PROJECT_VERSION + "\n");
}

TEST(moongen_cli, bad_arguments_exit_2_and_write_nothing)
{
    temp_dir dir;
    const run_result r = moongen(dir, {"--step", "7", "2026"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "moongen: --step 7 does not divide 86400\n");
    EXPECT_FALSE(fs::exists(dir.path / "Moon"));
}

TEST(moongen_cli, directory_that_is_a_file)
{
    temp_dir dir;
    write_file(dir.path / "notadir", "x");
    const run_result r = moongen(dir, {"--dir", "notadir", "2026"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: notadir/Moon: Not a directory\n");
}

TEST(moongen_cli, full_disk_leaves_the_old_file_and_no_partial_one)
{
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", "old\n");
    const run_result r = moongen(dir, {"2026"}, run_limits{1 << 20, -1});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: ./Moon/moon2026.dat: File too large\n");
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), "old\n");
    EXPECT_EQ(names_in(dir.path / "Moon"), std::set<std::string>{"moon2026.dat"});
}

// Bytes that process pid has written so far to a file it holds open in
// dir, named or not (O_TMPFILE), or 0.
long bytes_written_under(pid_t pid, const fs::path& dir)
{
    std::error_code ec;
    const std::string prefix = fs::canonical(dir, ec).string() + "/";
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code link_ec;
        const std::string target = fs::read_symlink(fd.path(), link_ec).string();
        struct stat st{};
        if (!link_ec && target.rfind(prefix, 0) == 0 && ::stat(fd.path().c_str(), &st) == 0 && st.st_size > 0)
            return long(st.st_size);
    }
    return 0;
}

TEST(moongen_cli, killed_while_writing_leaves_nothing)
{
    // A year at a 1 s step on one thread takes tens of seconds; it is
    // killed once it has written 64 KiB of records to its unfinished file.
    temp_dir dir;
    fs::create_directory(dir.path / "Moon");
    long seen = 0;
    const run_result r = run(MOONGEN_BIN, {"--step", "1", "--threads", "1", "2026"}, dir.path, "", {},
                             [&](pid_t pid) { return (seen = bytes_written_under(pid, dir.path / "Moon")) > 65536; });
    EXPECT_GT(seen, 65536) << "killed before it had written its records";
    EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
    EXPECT_EQ(names_in(dir.path / "Moon"), std::set<std::string>{});
}

}  // namespace

namespace {

TEST(moongen_cli, unwritable_directory)
{
    for (const bool moon_exists : {false, true}) {
        temp_dir dir;
        const std::string program = copy_into(MOONGEN_BIN, dir.path);
        if (moon_exists)
            fs::create_directory(dir.path / "Moon");
        // r-xr-xr-x for the directory that would have to be written.
        fs::permissions(dir.path, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        if (moon_exists)
            fs::permissions(dir.path / "Moon", fs::perms::owner_read | fs::perms::owner_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
        const run_result r = run(program, {"2026"}, dir.path, "", run_limits{-1, -1, true});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "moongen: ./Moon: Permission denied\n");
        EXPECT_TRUE(!moon_exists || names_in(dir.path / "Moon").empty());
    }
}

}  // namespace
