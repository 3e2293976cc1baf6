// The zone that moongen --tz records in the header: moontable and moonplot
// show its civil time by default, summer time included, and say so in the
// title; --tz still chooses another, --file-offset the file's own offset,
// and a file without the clause (an earlier moongen's, or --utc-offset)
// is shown at its offset as before.
#include "run_tool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_support;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> paris = {"--lat", "48.8566", "--lon", "2.3522", "--height", "35", "--step", "600"};

class remembered_zone : public testing::Test {
protected:
    // zoned: written with --tz Europe/Paris; fixed: the same place at the
    // same offset, +01:00, given as --utc-offset, so without a zone.
    static void SetUpTestSuite()
    {
        dir = new temp_dir;
        using scale_of = std::pair<const char*, std::vector<std::string>>;
        for (const auto& [sub, scale] :
             {scale_of{"zoned", {"--tz", "Europe/Paris"}}, scale_of{"fixed", {"--utc-offset", "+01:00"}}}) {
            fs::create_directory(dir->path / sub);
            std::vector<std::string> args = {"--dir", sub};
            args.insert(args.end(), paris.begin(), paris.end());
            args.insert(args.end(), scale.begin(), scale.end());
            args.push_back("2027");
            const run_result r = run(MOONGEN_BIN, args, dir->path, "");
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static run_result in(const char* sub, const std::string& program, const std::vector<std::string>& args)
    {
        return run(program, args, dir->path / sub, "");
    }
    static temp_dir* dir;
};
temp_dir* remembered_zone::dir = nullptr;

std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

TEST_F(remembered_zone, moontable_shows_the_zones_civil_time_across_the_spring_change)
{
    // March 2027: the clocks in Paris go from +01:00 to +02:00 on the 28th.
    const run_result shown = in("zoned", MOONTABLE_BIN, {"2027", "3"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(first_line(shown.out), "Moon at 48.8566\u00b0 N, 2.3522\u00b0 E, 35 m; times Europe/Paris; step 600 s");
    EXPECT_EQ(shown.out, in("zoned", MOONTABLE_BIN, {"--tz", "Europe/Paris", "2027", "3"}).out);
    const std::string events = in("zoned", MOONTABLE_BIN, {"--events", "2027", "3"}).out;
    EXPECT_NE(events.find("2027-03-27T"), std::string::npos);
    EXPECT_NE(events.find("+01:00\t"), std::string::npos) << "before the change";
    EXPECT_NE(events.find("2027-03-29T"), std::string::npos);
    EXPECT_NE(events.find("+02:00\t"), std::string::npos) << "after the change";
    // Without the zone clause the file's offset is shown, as before; and
    // --file-offset shows the zoned file the same way.
    const run_result fixed = in("fixed", MOONTABLE_BIN, {"2027", "3"});
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(first_line(fixed.out), "Moon at 48.8566\u00b0 N, 2.3522\u00b0 E, 35 m; times UTC+01:00; step 600 s");
    EXPECT_NE(fixed.out, shown.out);
    EXPECT_EQ(in("zoned", MOONTABLE_BIN, {"--file-offset", "2027", "3"}).out, fixed.out);
    EXPECT_EQ(in("zoned", MOONTABLE_BIN, {"--file-offset", "--events", "2027", "3"}).out,
              in("fixed", MOONTABLE_BIN, {"--events", "2027", "3"}).out);
    // --tz still wins over the header's zone.
    const run_result tokyo = in("zoned", MOONTABLE_BIN, {"--tz", "Asia/Tokyo", "2027", "3"});
    EXPECT_EQ(first_line(tokyo.out), "Moon at 48.8566\u00b0 N, 2.3522\u00b0 E, 35 m; times Asia/Tokyo; step 600 s");
    EXPECT_EQ(tokyo.out, in("fixed", MOONTABLE_BIN, {"--tz", "Asia/Tokyo", "2027", "3"}).out);
}

TEST_F(remembered_zone, moonplot_draws_the_zones_day)
{
    // 28 March 2027 in Paris has 23 hours.
    const run_result shown = in("zoned", MOONPLOT_BIN, {"2027", "3", "28"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, in("zoned", MOONPLOT_BIN, {"--tz", "Europe/Paris", "2027", "3", "28"}).out);
    EXPECT_NE(shown.out.find("time of day, Europe/Paris"), std::string::npos);
    const run_result fixed = in("fixed", MOONPLOT_BIN, {"2027", "3", "28"});
    EXPECT_NE(fixed.out.find("time of day, UTC+01:00"), std::string::npos);
    EXPECT_EQ(in("zoned", MOONPLOT_BIN, {"--file-offset", "2027", "3", "28"}).out, fixed.out);
    EXPECT_EQ(in("zoned", MOONPLOT_BIN, {"--file-offset", "--night", "2027", "3", "27"}).out,
              in("fixed", MOONPLOT_BIN, {"--night", "2027", "3", "27"}).out);
}

TEST_F(remembered_zone, a_zone_this_system_lacks_is_said_and_the_offset_shown)
{
    // The header's zone renamed to one the database lacks, the rest as is.
    temp_dir other;
    std::string text = slurp(dir->path / "zoned/Moon/moon2027.dat");
    const std::string clause = "; zone Europe/Paris;";
    ASSERT_NE(text.find(clause), std::string::npos);
    text.replace(text.find(clause), clause.size(), "; zone Mars/Olympus;");
    write_file(other.path / "Moon/moon2027.dat", text);
    for (const std::string& program : {std::string(MOONTABLE_BIN), std::string(MOONPLOT_BIN)}) {
        const std::string name = program.substr(program.rfind('/') + 1);
        const std::vector<std::string> date =
            name == "moontable" ? std::vector<std::string>{"2027", "3"} : std::vector<std::string>{"2027", "3", "28"};
        const run_result r = run(program, date, other.path, "");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, name + ": note: Moon/moon2027.dat: zone Mars/Olympus of the header: unknown time zone; "
                                "the times are the file's fixed offset\n");
        EXPECT_EQ(r.out, in("fixed", program, date).out);
    }
}

TEST_F(remembered_zone, a_zone_and_the_files_offset_are_not_both_asked_for)
{
    using program_date = std::pair<std::string, std::vector<std::string>>;
    for (const auto& [program, date] :
         {program_date{MOONTABLE_BIN, {"2027"}}, program_date{MOONPLOT_BIN, {"2027", "3", "28"}}}) {
        std::vector<std::string> args = {"--tz", "Europe/Paris", "--file-offset"};
        args.insert(args.end(), date.begin(), date.end());
        const run_result r = in("zoned", program, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, program.substr(program.rfind('/') + 1) +
                             ": --tz and --file-offset are two time scales: give one (try --help)\n");
    }
}

}  // namespace
