// moontable's lunar eclipses from Greenwich's year files: the lines under
// the date of the greatest eclipse, the contacts among the events with the
// Moon's elevation, and the TSV columns, in the zone asked for.
#include "row_name.hpp"
#include "lines.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include <string>
#include <vector>

using namespace test_support;

namespace {

// moongen's files for 2025 and 2026 at Greenwich and for 2026 at New York,
// made once.
class TableEclipses : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new temp_dir;
        std::filesystem::create_directory(dir->path / "greenwich");
        std::filesystem::create_directory(dir->path / "new_york");
        ASSERT_TRUE(generate(dir->path / "greenwich", {"--step", "600", "2025", "2026"}));
        ASSERT_TRUE(generate(dir->path / "new_york", {"--lat", "40.7128", "--lon", "-74.006", "--height", "10",
                                                       "--step", "600", "2026"}));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static run_result table(const std::string& place, const std::vector<std::string>& args)
    {
        return run(MOONTABLE_BIN, args, dir->path / place, "");
    }
    static temp_dir* dir;
};

temp_dir* TableEclipses::dir = nullptr;

// The lines of out from the one that starts with `date` to the next date's.
std::vector<std::string> date_lines(const std::string& out, const std::string& date)
{
    std::vector<std::string> found;
    for (const std::string& l : lines_of(out)) {
        if (!found.empty() && l.size() >= 10 && l[0] != ' ')
            break;
        if (!found.empty() || l.rfind(date, 0) == 0)
            found.push_back(l);
    }
    return found;
}

struct text_case {
    const char* name;
    const char* place;
    std::vector<std::string> args;
    const char* date;
    std::vector<std::string> under;  // the lines under the date's own
};

const text_case text_cases[] = {
    // The Moon sets during totality.
    {"sets_during",
     "greenwich",
     {"2025", "3"},
     "2025-03-14",
     {"            full moon 06:55", "            total eclipse 03:57\u201310:00, greatest 06:59, magnitude 1.179",
      "            seen here 03:57\u201306:22, until moonset"}},
    // It rises in the umbra, at the row's moonrise; in British Summer Time.
    {"rises_into",
     "greenwich",
     {"--tz", "Europe/London", "2025", "9"},
     "2025-09-07",
     {"            full moon 19:09", "            total eclipse 16:28\u201321:55, greatest 19:12, magnitude 1.362",
      "            seen here 19:30\u201321:55, from moonrise"}},
    // By day: below the horizon throughout.
    {"not_seen",
     "greenwich",
     {"--seconds", "2026", "3"},
     "2026-03-03",
     {"            full moon 11:37:59",
      "            total eclipse 08:44:31\u201314:23:10, greatest 11:33:47, magnitude 1.151",
      "            not seen here: the Moon is below the horizon"}},
    // A partial eclipse after midnight that the Moon sets during.
    {"after_midnight",
     "greenwich",
     {"2026", "8"},
     "2026-08-28",
     {"            full moon 04:19", "            partial eclipse 01:24\u201307:02, greatest 04:13, magnitude 0.930",
      "            seen here 01:24\u201305:15, until moonset"}},
    // The same all night in New York, from the evening before: its line
    // is under the date of the greatest eclipse.
    {"all_of_it",
     "new_york",
     {"--tz", "America/New_York", "2026", "8"},
     "2026-08-28",
     {"            full moon 00:19", "            partial eclipse 21:24\u201303:02, greatest 00:13, magnitude 0.930",
      "            seen here 21:24\u201303:02, all of it"}},
};

class TableEclipseLines : public TableEclipses, public ::testing::WithParamInterface<text_case> {};

TEST_P(TableEclipseLines, UnderTheDate)
{
    const text_case& c = GetParam();
    const run_result r = table(c.place, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = date_lines(r.out, c.date);
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> under(lines.begin() + 1, lines.end());
    EXPECT_EQ(under, c.under);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableEclipseLines, ::testing::ValuesIn(text_cases), test_support::row_name{});

// Each contact in its place among the events, the Moon's apparent
// elevation its value (the geometric one from 5 degrees down), the moonrise between two contacts, and no line of another kind
// for the eclipse.
TEST_F(TableEclipses, ContactsAmongTheEvents)
{
    const run_result r = table("greenwich", {"--events", "--tz", "Europe/London", "2025", "9"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> around;
    for (const std::string& l : lines_of(r.out))
        if (l >= "2025-09-07T16" && l < "2025-09-07T22")
            around.push_back(l);
    EXPECT_EQ(around, (std::vector<std::string>{
                          "2025-09-07T16:28:20+01:00\tpenumbral eclipse begins\t-28.1",
                          "2025-09-07T17:27:00+01:00\tumbral eclipse begins\t-19.6",
                          "2025-09-07T18:30:39+01:00\ttotal eclipse begins\t-9.9",
                          "2025-09-07T19:08:48+01:00\tfull moon\t1.00",
                          "2025-09-07T19:11:43+01:00\tgreatest eclipse\t-3.4",
                          "2025-09-07T19:29:53+01:00\trise\t99.7",
                          "2025-09-07T19:52:48+01:00\ttotal eclipse ends\t2.9",
                          "2025-09-07T20:56:27+01:00\tumbral eclipse ends\t12.0",
                          "2025-09-07T21:55:01+01:00\tpenumbral eclipse ends\t19.6",
                      }));
}

// The eight eclipse columns on the row of the date of the greatest eclipse
// (the first row, when a date has two), empty on every other.
TEST_F(TableEclipses, TsvColumns)
{
    const run_result r = table("greenwich", {"--tsv", "--tz", "Europe/London", "2025", "9"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GT(lines.size(), 1u);
    // The eight columns from "eclipse" on (the dark hours follow them).
    const std::vector<std::string> header = fields_of(lines[0]);
    const long at = std::find(header.begin(), header.end(), "eclipse") - header.begin();
    ASSERT_LE(std::size_t(at) + 8, header.size());
    EXPECT_EQ(std::vector<std::string>(header.begin() + at, header.begin() + at + 8),
              (std::vector<std::string>{"eclipse", "eclipse_begins", "eclipse_greatest", "eclipse_ends", "eclipse_umbral",
                                        "eclipse_penumbral", "eclipse_seen_from", "eclipse_seen_to"}));
    int with = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = fields_of(lines[i]);
        ASSERT_EQ(f.size(), header.size()) << lines[i];
        const std::vector<std::string> eclipse(f.begin() + at, f.begin() + at + 8);
        if (f[0] != "2025-09-07") {
            EXPECT_EQ(eclipse, std::vector<std::string>(8)) << lines[i];
            continue;
        }
        ++with;
        EXPECT_EQ(eclipse, (std::vector<std::string>{"total", "2025-09-07T16:28:20+01:00", "2025-09-07T19:11:43+01:00",
                                                     "2025-09-07T21:55:01+01:00", "1.362", "2.344",
                                                     "2025-09-07T19:29:53+01:00", "2025-09-07T21:55:01+01:00"}));
    }
    EXPECT_EQ(with, 1);
}

}  // namespace
