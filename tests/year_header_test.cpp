// The header clauses moongen writes, picked out for titles and the time
// format; anything else shown as it is.
#include "shown.hpp"
#include "row_name.hpp"
#include "year_header.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These clauses follow the offset in the greenwich row, whose title must stop at UTC+00:00 and
// carry none of them.
const std::string fields = "; fields: YMD yyyymmdd, HMS hhmmss";

// A header whose place cannot be read is its own expected title, even when its step and time
// clauses are well formed, as in the no_height row; only a trailing carriage return is dropped.
struct title_row {
    const char* name;
    std::string header;
    std::string title;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// title_row; without it a failing row would be printed as raw bytes.
void PrintTo(const title_row& r, std::ostream* os) { *os << r.name; }

class header_title : public testing::TestWithParam<title_row> {};

TEST_P(header_title, shows_the_clauses_or_the_line)
{
    const title_row& t = GetParam();
    // The raw line goes in beside its parse because it is the title to fall back on when the parse
    // yields no place.
    EXPECT_EQ(shown::header_title(t.header, year_file::parse_header(t.header)), t.title);
}

// A coordinate's sign turns into a letter and its trailing zeros go: lon -0.000500 is shown as
// 0.0005° W, and zero counts as N or E. A height keeps its sign, as -12.5 m does. The word lat
// must stand alone, so "flat +1" is free text.
INSTANTIATE_TEST_SUITE_P(
    year_header, header_title, testing::ValuesIn(std::vector<title_row>{
        {"greenwich",
         "Moon from eraMoon98 for observer lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84); step 60 s; time "
         "UTC+00:00" + fields,
         "Moon at 51.4769\u00b0 N, 0.0005\u00b0 W, 46 m; times UTC+00:00; step 60 s"},
        {"south_east_negative_offset_fraction_height",
         "observer lat -33.868800 lon +151.209300 deg height -12.5 m (WGS84); step 21600 s; time UTC-09:30",
         "Moon at 33.8688\u00b0 S, 151.2093\u00b0 E, -12.5 m; times UTC-09:30; step 21600 s"},
        {"extra_clauses_between", "lat +0.000000 lon +0.000000 deg height 0.0 m; ephemeris X; step 90 s; tz; time UTC+14:00",
         "Moon at 0\u00b0 N, 0\u00b0 E, 0 m; times UTC+14:00; step 90 s"},
        {"place_only", "lat +10.5 lon -20.25 deg height 3 m", "Moon at 10.5\u00b0 N, 20.25\u00b0 W, 3 m"},
        {"no_height", "lat +10.5 lon -20.25 deg; step 60 s; time UTC+00:00", "lat +10.5 lon -20.25 deg; step 60 s; time UTC+00:00"},
        {"not_a_number", "lat nan lon +1 deg height 1 m", "lat nan lon +1 deg height 1 m"},
        {"inside_a_word", "flat +1 lon +1 deg height 1 m", "flat +1 lon +1 deg height 1 m"},
        {"free_text", "my own samples", "my own samples"},
        {"free_text_of_a_crlf_file", "my own samples\r", "my own samples"},
        {"empty", "", ""},
    }),
    test_support::row_name());

struct clause_row {
    const char* name;
    std::string header;
    // Seconds between samples, and signed minutes ahead of UTC; nullopt where the clause is absent
    // or malformed.
    std::optional<std::int32_t> step_s, offset_min;
};

void PrintTo(const clause_row& r, std::ostream* os) { *os << r.name; }

class step_and_offset : public testing::TestWithParam<clause_row> {};

TEST_P(step_and_offset, read_as_moongen_writes_them)
{
    const clause_row& t = GetParam();
    const year_file::year_header h = year_file::parse_header(t.header);
    // An empty optional equals only another empty one, so a malformed clause that was accepted
    // fails here just as a wrong number does.
    EXPECT_EQ(h.step_s, t.step_s);
    EXPECT_EQ(h.utc_offset_min, t.offset_min);
}

// The offset is hours * 60 + minutes under one sign: +05:45 is 5 * 60 + 45 = 345, and -00:30 is
// -30 although its hours are zero. A step of a whole day, 86400 s, is accepted, while 0 and 86401
// are refused.
INSTANTIATE_TEST_SUITE_P(
    year_header, step_and_offset,
    testing::ValuesIn(std::vector<clause_row>{
        {"minutes_and_quarter_hours", "step 60 s; time UTC+05:45", 60, 345},
        {"a_day_and_minus_half_an_hour", "step 86400 s; time UTC-00:30", 86400, -30},
        {"step_zero", "step 0 s", std::nullopt, std::nullopt},
        {"step_not_whole", "step 1.5 s", std::nullopt, std::nullopt},
        {"other_units_one_digit_hour", "step 60 min; time UTC+5:45", std::nullopt, std::nullopt},
        {"two_spaces_sixty_minutes", "step  60 s; time UTC+05:60", std::nullopt, std::nullopt},
        {"offset_cut_short", "time UTC+05:4", std::nullopt, std::nullopt},
        {"step_past_a_day", "step 86401 s", std::nullopt, std::nullopt},
    }),
    test_support::row_name());

// The zone is moongen's clause, and only a name that stays inside the zone
// database and inside its clause is read as one.
TEST(year_header, the_zone_clause)
{
    const std::string start(year_file::moongen_header_start);
    // This ends without a semicolon, so each row supplies the separator before its own clause.
    const std::string place = "lat +48.856600 lon +2.352200 deg height 35.0 m (WGS84); step 60 s; time UTC+01:00";
    // Slashes may join the parts of a name but not begin it, end it or stand doubled, and ".."
    // could climb out of the zone directory. In "Par\x1bis" the hex escape ends before the i,
    // which leaves one control character inside the name.
    const std::pair<std::string, std::optional<std::string>> rows[] = {
        {start + place + "; zone Europe/Paris; TT = UTC", "Europe/Paris"},
        {start + place + "; zone Europe/Paris", "Europe/Paris"},
        {start + place + "; zone America/Argentina/Buenos_Aires; TT", "America/Argentina/Buenos_Aires"},
        {start + place + "; zone Etc/GMT-14; TT", "Etc/GMT-14"},
        {start + place + "; TT = UTC", std::nullopt},  // an earlier moongen's
        {start + place + "; zone ; TT", std::nullopt},
        {start + place + "; zone ../../etc/passwd; TT", std::nullopt},
        {start + place + "; zone /etc/localtime; TT", std::nullopt},
        {start + place + "; zone Europe//Paris; TT", std::nullopt},
        {start + place + "; zone Europe/Paris/; TT", std::nullopt},
        {start + place + "; zone Europe/Paris x; TT", std::nullopt},
        {start + place + "; zone Europe/Par\x1bis; TT", std::nullopt},
        {start + place + "; zone " + std::string(65, 'a') + "; TT", std::nullopt},
        {start + place + "; zones Europe/Paris; TT", std::nullopt},
        {place + "; zone Europe/Paris; TT", std::nullopt},  // not moongen's line
    };
    for (const auto& [line, zone] : rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(year_file::parse_header(line).zone, zone);
    }
    // The clause comes without its "; " separator, in the same form that the rows above read back
    // as Europe/Paris.
    EXPECT_EQ(year_file::zone_clause("Europe/Paris"), "zone Europe/Paris");
}

}  // namespace

namespace {

// What a file was made for, as every reader and moongen compare it: the
// observer, step and offset clauses as they stand, or nothing without one.
TEST(year_header, made_for)
{
    const std::string start(year_file::moongen_header_start);
    const std::string place = "lat +48.856600 lon +2.352200 deg height 35.0 m (WGS84)";
    // The three clauses are joined by commas instead of semicolons, and the zone and what follows
    // it are left out, so two headers that differ only there compare equal.
    EXPECT_EQ(year_file::made_for(start + place + "; step 60 s; time UTC+01:00; zone Europe/Paris; TT = UTC"),
              place + ", step 60 s, time UTC+01:00");
    // A missing step, or a missing offset in the next check, empties the whole result instead of
    // leaving a partial one that could match another file's.
    EXPECT_EQ(year_file::made_for(start + place + "; time UTC+01:00; TT = UTC"), "");
    EXPECT_EQ(year_file::made_for(start + place + "; step 60 s; TT = UTC"), "");
    // Place and offset are the same here, so the step alone, 60 s against 600 s, must tell the two
    // apart.
    EXPECT_NE(year_file::made_for(start + place + "; step 60 s; time UTC+01:00"),
              year_file::made_for(start + place + "; step 600 s; time UTC+01:00"));
}

}  // namespace
