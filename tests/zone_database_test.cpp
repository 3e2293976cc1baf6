// A damaged tz database: compiled zone files that are cut short, are not
// zone files or are no regular file at all are refused when the zone is
// looked up, with one line and exit status 2, and every zone the system
// installs is still read.
#include "row_name.hpp"
#include "run_tool.hpp"
#include "zone.hpp"
#include "zone_file.hpp"

#include <date/tz.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// A local time type of a built zone file.
struct tz_type {
    std::int32_t offset_s;
    std::uint8_t dst;
    std::uint8_t abbreviation;  // index into the abbreviations
};

// What a built zone file holds; the defaults are a well-formed zone with
// one change from +01:00 to +02:00.
struct tz_content {
    std::vector<std::int64_t> times{0};
    std::vector<std::uint8_t> indices{1};
    std::vector<tz_type> types{{3600, 0, 0}, {7200, 1, 4}};
    std::string chars{"AAA\0BBB\0", 8};
    std::string footer = "\n<+01>-1\n";
    char second_version = '2';
};

void put_be(std::string& out, std::uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xff);
}

std::string header(char version, const tz_content& c)
{
    std::string h = "TZif";
    h += version;
    h += std::string(15, '\0');
    for (const std::size_t n : {std::size_t(0), std::size_t(0), std::size_t(0), c.times.size(), c.types.size(),
                                c.chars.size()})
        put_be(h, n, 4);
    return h;
}

std::string data(const tz_content& c, int time_size)
{
    std::string d;
    for (const std::int64_t t : c.times)
        put_be(d, std::uint64_t(t), time_size);
    for (const std::uint8_t i : c.indices)
        d += char(i);
    for (const tz_type& t : c.types) {
        put_be(d, std::uint32_t(t.offset_s), 4);
        d += char(t.dst);
        d += char(t.abbreviation);
    }
    return d + c.chars;
}

// A version 2 file: the first block with 32-bit times, the second with
// 64-bit ones, then the footer.
std::string tzif(const tz_content& c)
{
    return header('2', c) + data(c, 4) + header(c.second_version, c) + data(c, 8) + c.footer;
}

struct damage_row {
    std::string name;
    std::string bytes;
    std::string error;
};

std::vector<damage_row> damage_rows()
{
    std::vector<damage_row> rows;
    auto with = [&](const std::string& name, auto change, const std::string& error) {
        tz_content c;
        change(c);
        rows.push_back({name, tzif(c), error});
    };
    const std::string good = tzif({});
    rows.push_back({"empty", "", "cut short in a header"});
    rows.push_back({"not_a_zone_file", "#!/bin/sh\n" + std::string(60, 'x'), "not a compiled time zone file (no TZif header)"});
    rows.push_back({"unknown_version", "TZif9" + good.substr(5), "a TZif version this program does not know"});
    rows.push_back({"cut_in_the_second_block", good.substr(0, good.size() - 12), "cut short"});
    rows.push_back({"no_footer", good.substr(0, good.size() - tz_content{}.footer.size()), "cut short, or no TZ string at its end"});
    rows.push_back({"footer_without_its_newline", good.substr(0, good.size() - 1), "cut short, or no TZ string at its end"});
    with("second_header_of_another_version", [](tz_content& c) { c.second_version = '3'; },
         "two headers of different versions");
    with("changes_out_of_order", [](tz_content& c) { c.times = {100, 50}; c.indices = {1, 0}; }, "changes out of time order");
    with("a_change_to_a_missing_type", [](tz_content& c) { c.indices = {2}; }, "a change to a type it does not list");
    with("no_type", [](tz_content& c) { c.types.clear(); c.times.clear(); c.indices.clear(); }, "counts that no zone file has");
    with("offset_beyond_a_day", [](tz_content& c) { c.types[1].offset_s = 26 * 3600; }, "an offset from UTC beyond 25 hours");
    with("abbreviation_past_the_end", [](tz_content& c) { c.types[1].abbreviation = 8; }, "a malformed local time type");
    with("abbreviation_that_does_not_end", [](tz_content& c) { c.chars = "AAA-BBBB"; },
         "an abbreviation that does not end");
    with("control_character_in_the_footer", [](tz_content& c) { c.footer = "\n<+01>-1\x1b\n"; },
         "a TZ string at its end that is not one");
    return rows;
}

void PrintTo(const damage_row& r, std::ostream* os) { *os << r.name; }

class zone_file_damage : public testing::TestWithParam<damage_row> {};

TEST_P(zone_file_damage, is_refused_with_its_reason)
{
    EXPECT_EQ(civil_time::check_tzif(GetParam().bytes).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(zone_file, zone_file_damage, testing::ValuesIn(damage_rows()), row_name());

// The built file the damaged ones start from is whole, and gives its TZ
// string; a first-version file has none.
TEST(zone_file, a_whole_file_gives_its_tz_string)
{
    const civil_time::tzif_reading r = civil_time::check_tzif(tzif({}));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.footer, "<+01>-1");
    const tz_content c;
    const civil_time::tzif_reading v1 = civil_time::check_tzif(header('\0', c) + data(c, 4));
    EXPECT_EQ(v1.error, "");
    EXPECT_EQ(v1.footer, "");
}

// Every prefix of a real zone file is refused: nothing the library would
// read past the end gets through.
TEST(zone_file, every_cut_of_europe_london_is_refused)
{
    const std::string whole = slurp(civil_time::zoneinfo_dir() + "/Europe/London");
    ASSERT_GT(whole.size(), 1000u);
    ASSERT_EQ(civil_time::check_tzif(whole).error, "");
    for (std::size_t n = 0; n < whole.size(); ++n)
        ASSERT_NE(civil_time::check_tzif(whole.substr(0, n)).error, "") << n << " bytes";
}

// No zone of the installed database is refused.
TEST(zone_file, every_installed_zone_is_read)
{
    std::size_t zones = 0;
    for (const date::time_zone& z : date::get_tzdb().zones) {
        const civil_time::zone_lookup found = civil_time::find_zone(z.name());
        EXPECT_TRUE(found.zone) << z.name() << ": " << found.error;
        ++zones;
    }
    EXPECT_GT(zones, 300u);
}

// The command that runs argv with `file` bound over the zone file of
// Europe/London in a private mount namespace: only the child sees it.
// Without root, a user namespace gives the mount where the kernel allows.
std::vector<std::string> with_london_replaced(const std::string& file, const std::vector<std::string>& argv, bool as_root)
{
    std::vector<std::string> cmd{"/usr/bin/unshare"};
    if (!as_root)
        cmd.push_back("-r");
    cmd.insert(cmd.end(), {"-m", "--propagation", "private", "/bin/sh", "-c",
                           "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"", file,
                           civil_time::zoneinfo_dir() + "/Europe/London"});
    cmd.insert(cmd.end(), argv.begin(), argv.end());
    return cmd;
}

run_result run_with_london_replaced(const temp_dir& dir, const std::string& file, const std::vector<std::string>& argv)
{
    const bool root = ::geteuid() == 0;
    const std::vector<std::string> cmd = with_london_replaced(file, argv, root);
    // A wait for ever is what is tested against: ended after a minute.
    const auto start = std::chrono::steady_clock::now();
    const kill_condition too_long = [start](pid_t) { return std::chrono::steady_clock::now() - start > std::chrono::minutes(1); };
    return run(cmd[0], {cmd.begin() + 1, cmd.end()}, dir.path, "", {}, too_long);
}

// Why such a namespace cannot be had here, or "".
std::string why_no_private_mount()
{
    if (!std::filesystem::exists("/usr/bin/unshare"))
        return "no unshare";
    temp_dir dir;
    if (::mkfifo((dir.path / "fifo").c_str(), 0644) != 0)
        return "cannot make a FIFO";
    const run_result r = run_with_london_replaced(dir, (dir.path / "fifo").string(),
                                                  {"/bin/sh", "-c", "test -p \"$0\"", civil_time::zoneinfo_dir() + "/Europe/London"});
    return r.status == 0 ? "" : "unshare -m with a bind mount is not permitted here: " + r.err;
}

// Each program that takes --tz, for each damage: one line, exit 2, and
// nothing on standard output, where the date library stopped the process
// on an uncaught exception or an assertion, or waited for ever.
TEST(zone_file, a_damaged_zone_file_is_one_line_and_exit_2_in_every_program)
{
    const std::string why = why_no_private_mount();
    if (!why.empty())
        GTEST_SKIP() << why;
    temp_dir dir;
    const std::string whole = slurp(civil_time::zoneinfo_dir() + "/Europe/London");
    write_file(dir.path / "cut", whole.substr(0, 1000));
    std::string garbage;
    for (std::uint32_t x = 12345, i = 0; i < 3000; ++i)
        garbage += char((x = x * 1103515245 + 12345) >> 24);
    write_file(dir.path / "garbage", garbage);
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
    struct row {
        const char* file;
        const char* reason;
    };
    const std::string path = civil_time::zoneinfo_dir() + "/Europe/London";
    for (const row& damage : {row{"cut", "cut short"}, row{"garbage", "not a compiled time zone file (no TZif header)"},
                              row{"fifo", "not a regular file"}}) {
        for (const std::vector<std::string>& program :
             {std::vector<std::string>{MOONTABLE_BIN, "moontable", "--tz", "Europe/London", "2026", "1"},
              std::vector<std::string>{MOONPLOT_BIN, "moonplot", "--tz", "Europe/London", "2026", "1", "1"},
              std::vector<std::string>{MOONGEN_BIN, "moongen", "--tz", "Europe/London", "2026"}}) {
            SCOPED_TRACE(std::string(damage.file) + " " + program[1]);
            std::vector<std::string> argv{program[0]};
            argv.insert(argv.end(), program.begin() + 2, program.end());
            const run_result r = run_with_london_replaced(dir, (dir.path / damage.file).string(), argv);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, program[1] + ": --tz Europe/London: " + path + ": " + damage.reason + "\n");
        }
    }
    // Nothing was written here: moongen refused before it made Moon/.
    EXPECT_EQ(names_in(dir.path), (std::set<std::string>{"cut", "fifo", "garbage"}));
}

}  // namespace
