// moongen end to end: a directory remembers its place, and --tz.
#include "row_name.hpp"
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Checks which settings a moongen run takes from the year files already under Moon/, and how --tz
// turns a zone into the one offset a file carries. A typical test makes a fresh temp_dir, lays
// down files with a first run (often through make_tokyo), then runs moongen again with settings
// left out and compares its status and standard error. Expected text is put together from a notice
// naming the file the settings came from and the line built by wrote, so a change in moongen's
// wording or number format shows up here. The order of runs inside a test matters, since a later
// run sees what the earlier ones wrote.
run_result moongen(const temp_dir& dir, const std::vector<std::string>& args)
{
    return run(MOONGEN_BIN, args, dir.path, "");
}

// The place as moongen prints it: signed degrees to six decimals, height to one. It has to agree
// with at_tokyo below, because it is compared with messages from runs that were given those
// options.
const std::string tokyo = "lat +35.680000 lon +139.770000 deg height 40.0 m (WGS84)";
// One sample a day keeps the files small: a common year comes to 366 records.
const std::vector<std::string> at_tokyo = {"--lat", "35.68", "--lon", "139.77", "--height", "40", "--utc-offset",
                                           "+09:00", "--step", "86400"};

// moongen's line for a year written; a zone's name follows the offset.
std::string wrote(const std::string& path, int days, const std::string& place, int step, const std::string& offset,
                  const std::string& zone = "")
{
    // The caller gives days with block 0 counted, so 2027 is 365 + 1 = 366 and 2028 is 366 + 1 =
    // 367. Samples a day follow from the step: 43200 gives 2, and only 86400 gives 1 and the
    // singular word.
    return "moongen: wrote " + path + ": " + std::to_string(days) + " days of " + std::to_string(86400 / step) +
           (step == 86400 ? " sample for " : " samples for ") + place + ", step " + std::to_string(step) +
           " s, time UTC" + offset + (zone.empty() ? "" : " (" + zone + " standard time)") + "\n";
}

std::string header_of(const fs::path& file)
{
    // A file without a line feed comes back whole, since find then gives npos and substr takes
    // everything.
    const std::string text = slurp(file);
    return text.substr(0, text.find('\n'));
}

// A directory of Tokyo files at one sample a day, for 2026.
void make_tokyo(const temp_dir& dir, const std::string& sub = ".")
{
    // The directory has to be there before moongen runs, because moongen makes Moon/ but not the
    // directory named by --dir. A failed ASSERT here leaves only this helper: the calling test
    // goes on and fails at its own checks.
    std::vector<std::string> args = {"--dir", sub};
    args.insert(args.end(), at_tokyo.begin(), at_tokyo.end());
    args.push_back("2026");
    fs::create_directories(dir.path / sub);
    ASSERT_EQ(moongen(dir, args).status, 0);
}

TEST(moongen_remembers, a_year_beside_the_others_is_made_alike)
{
    temp_dir dir;
    make_tokyo(dir, "tokyo");
    const run_result r = moongen(dir, {"--dir", "tokyo", "2027", "2028"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The notice comes once for the whole run, before the lines of the years, which follow in the
    // order given.
    EXPECT_EQ(r.err, "moongen: observer, step and offset from tokyo/Moon/moon2026.dat\n" +
                         wrote("tokyo/Moon/moon2027.dat", 366, tokyo, 86400, "+09:00") +
                         wrote("tokyo/Moon/moon2028.dat", 367, tokyo, 86400, "+09:00"));
    // Equal headers mean that nothing in the header depends on the year, and that place, step and
    // offset all came through unchanged.
    EXPECT_EQ(header_of(dir.path / "tokyo/Moon/moon2027.dat"), header_of(dir.path / "tokyo/Moon/moon2026.dat"));
    // moonrise answers there for Tokyo: its header is the trace's third line.
    const run_result q = run(MOONRISE_BIN, {}, dir.path / "tokyo", "2027 6 1");
    EXPECT_EQ(q.status, 0) << q.err;
    EXPECT_NE(q.out.find(tokyo), std::string::npos);
}

TEST(moongen_remembers, regenerating_a_year_keeps_its_place)
{
    temp_dir dir;
    make_tokyo(dir);
    const std::string before = slurp(dir.path / "Moon/moon2026.dat");
    const run_result r = moongen(dir, {"2026"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "moongen: observer, step and offset from Moon/moon2026.dat\n" +
                         wrote("Moon/moon2026.dat", 366, tokyo, 86400, "+09:00"));
    // The settings are read from the very file that is then replaced, so they must be taken before
    // it is overwritten. No --force is needed, as the new file is made like the old one.
    EXPECT_EQ(slurp(dir.path / "Moon/moon2026.dat"), before);
}

TEST(moongen_remembers, options_given_win_each_one)
{
    temp_dir dir;
    make_tokyo(dir);
    // Replacing the only file, at another step: the rest comes from it.
    run_result r = moongen(dir, {"--force", "--step", "43200", "2026"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The step was given, so the notice leaves it out. It differs from the file's 86400, which is
    // why --force is needed; from here on the directory's step is 43200.
    EXPECT_EQ(r.err, "moongen: observer and offset from Moon/moon2026.dat\n" +
                         wrote("Moon/moon2026.dat", 366, tokyo, 43200, "+09:00"));
    // One setting given that differs: refused, the others named as taken.
    r = moongen(dir, {"--lat", "35.7", "2027"});
    EXPECT_EQ(r.status, 1);
    // With only the latitude given, the notice names longitude and height one by one instead of
    // saying "observer". The refusal still shows the whole place, 35.7 joined with the remembered
    // 139.77 and 40 m.
    EXPECT_EQ(r.err, "moongen: lon, height, step and offset from Moon/moon2026.dat\n"
                     "moongen: Moon/moon2026.dat: made for " + tokyo + ", not lat +35.700000 lon +139.770000 deg "
                     "height 40.0 m (WGS84); --force writes moon2027.dat beside it anyway\n");
    EXPECT_FALSE(fs::exists(dir.path / "Moon/moon2027.dat"));
    // Given as they are in the file: nothing is said, the year is written.
    r = moongen(dir, {"--lat", "35.68", "--lon", "139.77", "--height", "40", "--step", "43200", "--utc-offset",
                      "+09:00", "2027"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, wrote("Moon/moon2027.dat", 366, tokyo, 43200, "+09:00"));
}

TEST(moongen_remembers, a_mixed_directory_is_never_extended_silently)
{
    temp_dir dir;
    ASSERT_EQ(moongen(dir, {"--step", "86400", "2025"}).status, 0);
    std::vector<std::string> args = at_tokyo;
    args.insert(args.end(), {"--force", "2026"});
    // Tokyo differs from the Greenwich file of 2025 in place and offset, so without --force this
    // second file would be refused.
    ASSERT_EQ(moongen(dir, args).status, 0);
    // Greenwich and Tokyo: nothing is taken, and the year made with the
    // defaults differs from Tokyo's.
    run_result r = moongen(dir, {"--step", "86400", "2027"});
    EXPECT_EQ(r.status, 1);
    // The file named is Tokyo's, as the one from 2025 agrees with the defaults. The step is the
    // same 86400 in both and so is not listed among the differences; the closing words tell why no
    // setting was taken.
    EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: made for " + tokyo +
                         ", time UTC+09:00, not lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84), time "
                         "UTC+00:00; --force writes moon2027.dat beside it anyway (the files there differ among "
                         "themselves, so none gave the settings not given)\n");
    EXPECT_FALSE(fs::exists(dir.path / "Moon/moon2027.dat"));
    r = moongen(dir, {"--step", "86400", "--force", "2027"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(moongen_remembers, files_not_by_moongen_and_defaults_say_nothing)
{
    temp_dir dir;
    // The first file has a year's name but no moongen header; the second has clauses that look
    // like a header but a two-digit year in its name. If either were used, the run for 2027 would
    // name it or print UTC+01:00.
    write_file(dir.path / "Moon/moon2025.dat", "my own notes\n");
    write_file(dir.path / "Moon/moon26.dat", "lat 1 lon 2 deg height 3 m; step 60 s; time UTC+01:00\n");
    ASSERT_EQ(moongen(dir, {"--step", "86400", "2026"}).status, 0);
    // The 2026 file was made with the defaults: taking them changes nothing.
    const run_result r = moongen(dir, {"--step", "86400", "2027"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the line for the year is expected: settings taken from a file are announced only when
    // they differ from the defaults.
    EXPECT_EQ(r.err, wrote("Moon/moon2027.dat", 366, "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)",
                           86400, "+00:00"));
}

// What is not a file under a year's name (a FIFO, a directory, a dangling
// link) holds no settings and stops no other year: the Tokyo file's place
// is still taken.
TEST(moongen_remembers, entries_that_are_not_files_play_no_part)
{
    temp_dir dir;
    make_tokyo(dir);
    // Opening a FIFO to read waits until something opens it to write, so a scan that opened this
    // entry without looking at its type would hang instead of failing.
    ASSERT_EQ(mkfifo((dir.path / "Moon/moon2030.dat").c_str(), 0600), 0);
    fs::create_directory(dir.path / "Moon/moon2031.dat");
    fs::create_symlink("nowhere", dir.path / "Moon/moon2032.dat");
    const run_result r = moongen(dir, {"2027"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "moongen: observer, step and offset from Moon/moon2026.dat\n" +
                         wrote("Moon/moon2027.dat", 366, tokyo, 86400, "+09:00"));
    // The year path itself is still refused when it is not a file.
    const run_result fifo = moongen(dir, {"2030"});
    EXPECT_EQ(fifo.status, 1);
    // The notice still comes first: the settings are gathered from the directory before the path
    // of the year asked for is looked at.
    EXPECT_EQ(fifo.err, "moongen: observer, step and offset from Moon/moon2026.dat\n"
                        "moongen: Moon/moon2030.dat: not a regular file\n");
}

TEST(moongen_remembers, an_unreadable_year_file_stops_it)
{
    temp_dir dir;
    make_tokyo(dir);
    // The program is copied and both directories are opened to everyone, so that the mode of
    // moon2026.dat is the one thing in the way. Without that, a "Permission denied" could come
    // from reaching the program or from writing the new year.
    const std::string program = copy_into(MOONGEN_BIN, dir.path);
    fs::permissions(dir.path, fs::perms::all);
    fs::permissions(dir.path / "Moon", fs::perms::all);
    fs::permissions(dir.path / "Moon/moon2026.dat", fs::perms::none);
    const run_result r = run(program, {"2027"}, dir.path, "", run_limits{-1, -1, true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "moongen: Moon/moon2026.dat: Permission denied\n");
    // Going on with the defaults would put a Greenwich file beside the Tokyo one, so a file that
    // cannot be read ends the run before anything is written.
    EXPECT_FALSE(fs::exists(dir.path / "Moon/moon2027.dat"));
}

// --tz: the zone's standard offset, whatever the machine's own zone.
TEST(moongen_tz, the_standard_offset_is_the_files_and_is_said)
{
    const char* saved = std::getenv("TZ");
    // The value is copied because setenv and unsetenv may invalidate the pointer from getenv;
    // afterwards saved is only tested for null.
    const std::string kept = saved ? saved : "";
    for (const char* machine : {"", "Australia/Sydney", "America/New_York", "Pacific/Kiritimati"}) {
        // The empty string in the list stands for no TZ at all, which is not the same as TZ set to
        // an empty value.
        if (*machine)
            setenv("TZ", machine, 1);
        else
            unsetenv("TZ");
        temp_dir dir;
        const run_result r = moongen(dir, {"--step", "86400", "--tz", "Australia/Sydney", "2026"});
        EXPECT_EQ(r.status, 0) << machine << r.err;
        // Sydney is on daylight time, UTC+11:00, on both 1 January and 31 December. An offset
        // taken at either end of the year would be wrong, and +10:00 shows that the standard one
        // was found.
        EXPECT_EQ(r.err, "moongen: the place is the default, Greenwich; give yours with --lat, --lon and --height\n" +
                             wrote("Moon/moon2026.dat", 366, "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)",
                                   86400, "+10:00", "Australia/Sydney"))
            << machine;
    }
    // TZ belongs to the whole test process, so it is put back for the tests that follow, unset if
    // it was unset. The loop uses EXPECT, as a failed ASSERT would return before this point.
    if (saved)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
}

TEST(moongen_tz, with_a_remembered_place)
{
    temp_dir dir;
    ASSERT_EQ(moongen(dir, {"--lat", "-33.8688", "--lon", "151.2093", "--height", "58", "--step", "86400", "--tz",
                            "Australia/Sydney", "2026"})
                  .status,
              0);
    const std::string sydney = "lat -33.868800 lon +151.209300 deg height 58.0 m (WGS84)";
    run_result r = moongen(dir, {"--tz", "Australia/Sydney", "2027"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The offset is missing from the notice because --tz supplies it: a zone given counts as an
    // offset given.
    EXPECT_EQ(r.err, "moongen: observer and step from Moon/moon2026.dat\n" +
                         wrote("Moon/moon2027.dat", 366, sydney, 86400, "+10:00", "Australia/Sydney"));
    // The zone is remembered with the offset it gave, and written again.
    r = moongen(dir, {"2028"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "moongen: observer, step, offset and zone from Moon/moon2026.dat\n" +
                         wrote("Moon/moon2028.dat", 367, sydney, 86400, "+10:00", "Australia/Sydney"));
    EXPECT_EQ(header_of(dir.path / "Moon/moon2028.dat"), header_of(dir.path / "Moon/moon2026.dat"));
    // The zone's clause sits between the offset and what follows it; the search covers the
    // neighbours too, so its place in the line is fixed as well as its presence.
    EXPECT_NE(header_of(dir.path / "Moon/moon2028.dat").find("; time UTC+10:00; zone Australia/Sydney; TT = "),
              std::string::npos);
    // A fixed offset given instead writes no zone: the same offset, so the
    // directory still holds one time scale.
    r = moongen(dir, {"--utc-offset", "+10:00", "2029"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "moongen: observer and step from Moon/moon2026.dat\n" +
                         wrote("Moon/moon2029.dat", 366, sydney, 86400, "+10:00"));
    // The run succeeded without --force, so a difference in the zone's name alone does not make
    // files disagree; only the offset is compared.
    EXPECT_EQ(header_of(dir.path / "Moon/moon2029.dat").find("zone"), std::string::npos);
}

// A place is given whole where the directory remembers none: half of one
// would be completed with Greenwich's other half.
TEST(moongen_place, half_a_place_is_refused_where_none_is_remembered)
{
    // Both spellings are covered, a value as the next argument and one after an equals sign. The
    // second row shows that adding a height does not complete a place.
    const std::pair<std::vector<std::string>, std::string> halves[] = {
        {{"--lat", "48.8566", "--tz", "Europe/Paris", "2027"}, "--lat without --lon"},
        {{"--lon=2.3522", "--height", "35", "2027"}, "--lon without --lat"},
    };
    for (const auto& [args, half] : halves) {
        SCOPED_TRACE(bracketed(args));
        temp_dir dir;
        const run_result r = moongen(dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "moongen: " + half + "; give both, or neither for the default place, Greenwich\n");
        EXPECT_FALSE(fs::exists(dir.path / "Moon"));
    }
    // Where the files there do not agree on a place, none is remembered.
    temp_dir mixed;
    make_tokyo(mixed);
    // Height and offset are left out and so come from the Tokyo file; the two files differ in
    // latitude and longitude alone, which is enough for no place to be remembered.
    ASSERT_EQ(moongen(mixed, {"--lat", "0", "--lon", "0", "--step", "86400", "--force", "2027"}).status, 0);
    const run_result r = moongen(mixed, {"--lat", "35.68", "2028"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "moongen: --lat without --lon; give both, or neither for the default place, Greenwich\n");
    EXPECT_FALSE(fs::exists(mixed.path / "Moon/moon2028.dat"));
}

TEST(moongen_place, half_a_place_completes_a_remembered_one)
{
    temp_dir dir;
    make_tokyo(dir);
    const run_result r = moongen(dir, {"--lat", "35.7", "2027"});
    EXPECT_EQ(r.status, 1) << "another latitude than the directory's is refused as before";
    // The text searched for starts with a line feed because a notice of the settings taken comes
    // before the refusal. Status 1 rather than 2 tells that the half place was completed and then
    // found to differ.
    EXPECT_NE(r.err.find("\nmoongen: Moon/moon2026.dat: made for lat +35.680000 lon +139.770000"), std::string::npos)
        << r.err;
    const run_result forced = moongen(dir, {"--lat", "35.7", "--force", "2026"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The new file mixes the latitude given with the remembered rest, even though the file they
    // came from is the one being replaced.
    EXPECT_EQ(forced.err, "moongen: lon, height, step and offset from Moon/moon2026.dat\n" +
                              wrote("Moon/moon2026.dat", 366,
                                    "lat +35.700000 lon +139.770000 deg height 40.0 m (WGS84)", 86400, "+09:00"));
}

TEST(moongen_place, a_zone_at_the_default_place_says_it_is_greenwich)
{
    temp_dir dir;
    const run_result r = moongen(dir, {"--tz", "Europe/Paris", "--step", "86400", "2027"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "moongen: the place is the default, Greenwich; give yours with --lat, --lon and --height\n" +
                         wrote("Moon/moon2027.dat", 366, "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)",
                               86400, "+01:00", "Europe/Paris"));
    // With a place, or where the directory remembers one, nothing is said.
    temp_dir paris;
    const run_result own =
        moongen(paris, {"--lat", "48.8566", "--lon", "2.3522", "--tz", "Europe/Paris", "--step", "86400", "2027"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.err.find("Greenwich"), std::string::npos) << own.err;
    // Place and step are both left out here; they come from the 2027 file, so the default place is
    // not used and not mentioned.
    const run_result next = moongen(paris, {"--tz", "Europe/Paris", "2028"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err.find("Greenwich"), std::string::npos) << next.err;
}

// One command line that must be refused. The args include the years, and message leaves out the
// "moongen: " in front and the line feed at the end, which the test adds.
struct tz_refusal {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

// googletest finds this by argument lookup and shows the row's name in its output; without it a
// failing row would be printed as raw bytes.
void PrintTo(const tz_refusal& c, std::ostream* os) { *os << c.name; }

class moongen_tz_refused : public testing::TestWithParam<tz_refusal> {};

TEST_P(moongen_tz_refused, exit_2_one_line_nothing_written)
{
    const tz_refusal& c = GetParam();
    temp_dir dir;
    const run_result r = moongen(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "moongen: " + c.message + "\n");
    // Status 2 marks a command line that cannot be used, found before even the Moon directory is
    // made.
    EXPECT_FALSE(fs::exists(dir.path / "Moon"));
}

// The rows on offsets follow from a file having one fixed offset in whole minutes. Moscow changed
// its standard time during 2011, so no single offset fits that year; Monrovia's 44 min 30 s is not
// whole minutes. Apia has one standard offset in 2010 and another in 2012: either year would do
// alone, but both in one run would put two time scales in one directory.
const tz_refusal tz_refusals[] = {
    {"unknown_zone", {"--tz", "Mars/Olympus", "2026"}, "--tz Mars/Olympus: unknown time zone"},
    {"a_city_alone", {"--tz", "Paris", "2026"}, "--tz Paris: unknown time zone; did you mean Europe/Paris?"},
    {"a_city_in_two_zones", {"--tz=indianapolis", "2026"},
     "--tz indianapolis: unknown time zone; did you mean America/Indiana/Indianapolis or America/Indianapolis?"},
    {"with_utc_offset", {"--tz", "Asia/Tokyo", "--utc-offset", "+09:00", "2026"},
     "--tz cannot be combined with --utc-offset"},
    {"with_utc_offset_before", {"--utc-offset=+09:00", "--tz=Asia/Tokyo", "2026"},
     "--tz cannot be combined with --utc-offset"},
    {"standard_changed_within_the_year", {"--tz", "Europe/Moscow", "2011"},
     "--tz Europe/Moscow: the standard offset changed within 2011, from UTC+03:00 to UTC+04:00; give --utc-offset "
     "instead"},
    {"not_whole_minutes", {"--tz", "Africa/Monrovia", "1960"},
     "--tz Africa/Monrovia: standard time UTC-00:44:30 in 1960 is not a whole number of minutes within 14:00 of UTC; "
     "give --utc-offset instead"},
    {"other_standard_in_another_year", {"--tz", "Pacific/Apia", "2010", "2012"},
     "--tz Pacific/Apia: standard time UTC-11:00 in 2010 but UTC+13:00 in 2012; write those years in separate "
     "directories"},
    {"needs_a_value", {"2026", "--tz"}, "--tz needs a value"},
};

INSTANTIATE_TEST_SUITE_P(moongen, moongen_tz_refused, testing::ValuesIn(tz_refusals),
                         test_support::row_name());

}  // namespace
