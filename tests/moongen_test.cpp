// moongen's parts: the command line and the records.
#include "date_records.hpp"
#include "moongen_args.hpp"
#include "row_name.hpp"
#include "year_writer.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

using namespace moongen;
using namespace ephemeris;

namespace {

// One row of the command line table: the arguments as typed after the program's name, and the
// whole message that parse_args must return for them. The name labels the row in test output.
struct args_case {
    const char* name;
    std::vector<const char*> argv;
    const char* error;  // "" when the arguments are good
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of args_case.
// With it a failing row is reported by its name; without it gtest would print the bytes of the
// struct.
void PrintTo(const args_case& c, std::ostream* os) { *os << c.name; }

class args : public testing::TestWithParam<args_case> {};

// Runs once for each row of args_cases and looks only at the returned message. What a good command
// line stores in gen_options is checked by values_land_where_they_belong and defaults below.
TEST_P(args, parsed_or_refused)
{
    const args_case& c = GetParam();
    // The program's name takes the first place, as in main, so a row of {"2026"} gives a count of
    // 2.
    std::vector<const char*> argv{"moongen"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    gen_options opts;
    // The vector has no null pointer after its last element, as main's argv would have, so the
    // parser has to stop at the count it is given.
    EXPECT_EQ(parse_args(int(argv.size()), argv.data(), opts), c.error);
}

// Messages are compared whole, so a change of wording in parse_args has to be made here too. Both
// ends of a range are accepted: 90 passes and 90.000001 is refused. A refused value is quoted as
// typed, 1e5 and not 100000, and one given as --lon=-0,5 is reported with a space in place of the
// equals sign. Numbers beyond a double or a long count as out of range, but 1e-400, too small for
// a double, is accepted. A step must divide 86400: 7 leaves 6 over, and 172800 is a multiple, not
// a divisor.
const args_case args_cases[] = {
    {"year_only", {"2026"}, ""},
    {"all_options", {"--lat", "-33.86", "--lon=151.21", "--height", "58", "--step", "10", "--utc-offset", "+10:00",
                     "--dir", "/tmp", "--threads", "3", "2025", "2026"}, ""},
    {"negative_value_after_option", {"--lon", "-0.5", "2026"}, ""},
    {"help_needs_no_year", {"--help"}, ""},
    {"first_and_last_year", {"1960", "2100"}, ""},
    {"no_year", {"--lat", "10"}, "no year given (try --help)"},
    {"unknown_option", {"--latitude", "10", "2026"}, "unknown option --latitude (try --help)"},
    {"missing_value", {"2026", "--lat"}, "--lat needs a value"},
    {"north_pole", {"--lat", "90", "2026"}, ""},
    {"south_pole", {"--lat", "-90", "2026"}, ""},
    {"longitude_east_end", {"--lon", "180", "2026"}, ""},
    {"longitude_west_end", {"--lon", "-180", "2026"}, ""},
    {"lowest_height", {"--height", "-1000", "2026"}, ""},
    {"highest_height", {"--height", "10000", "2026"}, ""},
    {"latitude_just_past_the_pole", {"--lat", "90.000001", "2026"}, "--lat 90.000001 is outside -90 to 90"},
    {"height_just_below", {"--height", "-1000.001", "2026"}, "--height -1000.001 is outside -1000 to 10000"},
    {"latitude_range", {"--lat", "90.5", "2026"}, "--lat 90.5 is outside -90 to 90"},
    {"longitude_range", {"--lon", "-181", "2026"}, "--lon -181 is outside -180 to 180"},
    {"height_range", {"--height", "1e5", "2026"}, "--height 1e5 is outside -1000 to 10000"},
    {"not_a_number", {"--lat", "north", "2026"}, "--lat north is not a number (expected -90 to 90)"},
    {"nan", {"--lat", "nan", "2026"}, "--lat nan is not a number (expected -90 to 90)"},
    {"infinity", {"--lat", "inf", "2026"}, "--lat inf is not a number (expected -90 to 90)"},
    {"negative_infinity", {"--lon", "-infinity", "2026"}, "--lon -infinity is not a number (expected -180 to 180)"},
    {"hexadecimal", {"--lat", "0x10", "2026"}, "--lat 0x10 is not a number (expected -90 to 90)"},
    {"decimal_comma", {"--lat", "48,8566", "2026"},
     "--lat 48,8566 is not a number (expected -90 to 90); use a decimal point: 48.8566"},
    {"decimal_comma_negative", {"--lon=-0,5", "2026"},
     "--lon -0,5 is not a number (expected -180 to 180); use a decimal point: -0.5"},
    {"decimal_comma_height", {"--height", "35,5", "2026"},
     "--height 35,5 is not a number (expected -1000 to 10000); use a decimal point: 35.5"},
    {"two_commas", {"--lat", "48,85,66", "2026"}, "--lat 48,85,66 is not a number (expected -90 to 90)"},
    {"comma_and_point", {"--lat", "1,000.5", "2026"}, "--lat 1,000.5 is not a number (expected -90 to 90)"},
    {"a_comma_alone", {"--lat", ",", "2026"}, "--lat , is not a number (expected -90 to 90)"},
    {"hexadecimal_float", {"--lon", "0x1p-1", "2026"}, "--lon 0x1p-1 is not a number (expected -180 to 180)"},
    {"hexadecimal_height", {"--height", "0X10", "2026"}, "--height 0X10 is not a number (expected -1000 to 10000)"},
    {"leading_space", {"--lat", " 5", "2026"}, "--lat  5 is not a number (expected -90 to 90)"},
    {"exponent_without_digits", {"--lat", "1e", "2026"}, "--lat 1e is not a number (expected -90 to 90)"},
    {"decimal_forms", {"--lat", "+.5e1", "--lon", "-1.E2", "--height", "1E+3", "2026"}, ""},
    {"hexadecimal_step", {"--step", "0x3c", "2026"}, "--step 0x3c is not a whole number (expected a divisor of 86400)"},
    {"exponent_step", {"--step", "6e1", "2026"}, "--step 6e1 is not a whole number (expected a divisor of 86400)"},
    {"plus_threads", {"--threads", "+2", "2026"}, "--threads +2 is not a whole number (expected 1 to 256)"},
    {"plus_step", {"--step", "+10", "2026"}, "--step +10 is not a whole number (expected a divisor of 86400)"},
    {"plus_year", {"+2026"}, "'+2026' is not a year (expected 1960 to 2100)"},
    {"negative_threads", {"--threads", "-2", "2026"}, "--threads -2 is outside 1 to 256"},
    {"hexadecimal_threads", {"--threads", "0x2", "2026"}, "--threads 0x2 is not a whole number (expected 1 to 256)"},
    {"hexadecimal_year", {"0x7ea"}, "'0x7ea' is not a year (expected 1960 to 2100)"},
    {"too_large_for_a_double", {"--lat", "1e400", "2026"}, "--lat 1e400 is outside -90 to 90"},
    {"too_small_for_a_double_is_zero", {"--lat", "1e-400", "2026"}, ""},
    {"trailing_text", {"--lat", "51x", "2026"}, "--lat 51x is not a number (expected -90 to 90)"},
    {"empty_value_after_equals", {"--lat=", "2026"}, "--lat needs a value"},
    {"empty_value_argument", {"--lon", "", "2026"}, "--lon needs a value"},
    {"empty_dir", {"--dir=", "2026"}, "--dir needs a value"},
    {"flag_with_value", {"--help=x"}, "--help takes no value"},
    {"force_with_value", {"--force=yes", "2026"}, "--force takes no value"},
    {"force", {"--force", "2026"}, ""},
    {"step_not_divisor", {"--step", "7", "2026"}, "--step 7 is not a divisor of 86400"},
    {"step_zero", {"--step", "0", "2026"}, "--step 0 is not a divisor of 86400"},
    {"step_past_a_day", {"--step", "172800", "2026"}, "--step 172800 is not a divisor of 86400"},
    {"step_too_large_for_a_long", {"--step", "99999999999999999999", "2026"},
     "--step 99999999999999999999 is not a divisor of 86400"},
    {"step_fraction", {"--step", "1.5", "2026"}, "--step 1.5 is not a whole number (expected a divisor of 86400)"},
    {"offset_form", {"--utc-offset", "5", "2026"},
     "--utc-offset 5 is not +HH:MM or -HH:MM within 14:00; did you mean +05:00?"},
    {"offset_minutes", {"--utc-offset", "+05:60", "2026"}, "--utc-offset +05:60 is not +HH:MM or -HH:MM within 14:00"},
    {"offset_range", {"--utc-offset", "-14:01", "2026"}, "--utc-offset -14:01 is not +HH:MM or -HH:MM within 14:00"},
    {"threads_range", {"--threads", "0", "2026"}, "--threads 0 is outside 1 to 256"},
    {"threads_too_large_for_a_long", {"--threads", "99999999999999999999", "2026"},
     "--threads 99999999999999999999 is outside 1 to 256"},
    {"threads_fraction", {"--threads", "2.5", "2026"}, "--threads 2.5 is not a whole number (expected 1 to 256)"},
    {"year_too_early", {"1959"}, "year 1959 is outside 1960 to 2100"},
    {"year_too_late", {"2101"}, "year 2101 is outside 1960 to 2100"},
    {"negative_year", {"-5"}, "year -5 is outside 1960 to 2100"},
    {"year_not_number", {"20x6"}, "'20x6' is not a year (expected 1960 to 2100)"},
    {"year_too_large_for_a_long", {"99999999999999999999"}, "year 99999999999999999999 is outside 1960 to 2100"},
    {"control_bytes_shown_escaped", {"--step", "7\n2026"},
     "--step 7\\x0a2026 is not a whole number (expected a divisor of 86400)"},
};

// gtest makes each test's full name from the suffix that row_name() returns. Suffixes must be
// unique within the suite and hold only letters, digits and underscores, which limits what a new
// row can be called.
INSTANTIATE_TEST_SUITE_P(moongen, args, testing::ValuesIn(args_cases),
                         test_support::row_name());

// Gives every option that takes a value one that differs from its default, so a value that was
// dropped or stored in the wrong field shows up. Both spellings are used, --lat with a separate
// value and --lon with an equals sign.
TEST(moongen_args, values_land_where_they_belong)
{
    const char* argv[] = {"moongen", "--lat", "-33.86", "--lon=151.21", "--height", "58", "--step", "10",
                          "--utc-offset", "-03:30", "--dir", "out", "--threads", "3", "2025", "2026"};
    gen_options o;
    // 16 is the number of elements in argv above and must change with it; a smaller count would
    // cut off the years at the end. The test stops here on an error, since the fields would then
    // mean nothing.
    ASSERT_EQ(parse_args(16, argv, o), "");
    // Exact equality holds for these doubles because the text and the literal round to the same
    // nearest value. A parser that went through float would fail here.
    EXPECT_EQ(o.req.where.lat_deg, -33.86);
    EXPECT_EQ(o.req.where.lon_deg, 151.21);
    EXPECT_EQ(o.req.where.height_m, 58);
    EXPECT_EQ(o.req.step_s, 10);
    // The sign covers the minutes as well as the hours: -03:30 is -(10800 + 1800) = -12600 s.
    // Applied to the hours alone it would give -9000 s.
    EXPECT_EQ(o.req.utc_offset_s, -(3 * 3600 + 30 * 60));
    EXPECT_EQ(o.dir, "out");
    EXPECT_EQ(o.threads, 3u);
    EXPECT_EQ(o.years, (std::vector<int>{2025, 2026}));
    EXPECT_FALSE(o.force);
}

// The defaults come from the table of options, through the same checks.
TEST(moongen_args, defaults)
{
    const char* argv[] = {"moongen", "--force", "2026"};
    gen_options o;
    // A value left from before must not survive: parse_args has to write the default even into a
    // field that is already set, so dir is "." afterwards.
    o.dir = "stale";
    ASSERT_EQ(parse_args(3, argv, o), "");
    EXPECT_EQ(o.req.where.lat_deg, 51.4769);
    EXPECT_EQ(o.req.where.lon_deg, -0.0005);
    EXPECT_EQ(o.req.where.height_m, 46);
    EXPECT_EQ(o.req.step_s, 60);
    EXPECT_EQ(o.req.utc_offset_s, 0);
    EXPECT_EQ(o.dir, ".");
    // This 0 is what threads holds when the option is absent. Typed on the command line, 0 is
    // refused, as the row threads_range shows.
    EXPECT_EQ(o.threads, 0u);
    EXPECT_TRUE(o.force);
    EXPECT_EQ(o.years, std::vector<int>{2026});
}

// Programs that read year files parse these clauses of the header, each
// ended by "; ", on one line.
TEST(year_writer, header_keeps_the_clauses_that_readers_parse)
{
    // The braces fill year_request in order: the observer's latitude, longitude and height, then
    // the step in seconds, then the offset from UTC in seconds, here -12600 for UTC-03:30.
    const std::string h = header_line({{-33.86, 151.21, 58}, 600, -(3 * 3600 + 30 * 60)});
    // rfind with position 0 can match only at the start, so a result of 0 means that the header
    // begins with this text. Latitude and longitude carry a sign and six decimals, the height one
    // decimal.
    EXPECT_EQ(h.rfind("Moon from eraMoon98 for observer lat -33.860000 lon +151.210000 deg height 58.0 m (WGS84); "
                      "step 600 s; time UTC-03:30; ",
                      0),
              0u)
        << h;
    EXPECT_EQ(h.find('\n'), std::string::npos);
    // The two figures agree: 1e-6 of a day of 86400 s is 0.0864 s, or 86 ms.
    EXPECT_NE(h.find("T JD(UTC) to 1e-6 d (86 ms)"), std::string::npos);
}

// An existing header line and what header_difference must say of it, "" when it fits the request.
// The members are std::string because the rows are put together at run time.
struct difference_case {
    const char* name;
    std::string existing;
    std::string why;
};

void PrintTo(const difference_case& c, std::ostream* os) { *os << c.name; }

// The request the headers below are held against.
const year_request difference_req{{51.4769, -0.0005, 46}, 60, 0};

// The rows fix how headers are compared. Words after the three clauses don't count, and the last
// clause may end with the line instead of "; ". Clauses are compared whole, so "step 6 s" is not
// taken for "step 60 s". Differences are listed in the header's order, joined by commas, and a
// missing step reads "no step". A line without the opening words is refused even if all its
// clauses match.
std::vector<difference_case> difference_cases()
{
    // This is the observer of difference_req as header_line writes it. The two must be changed
    // together, or the rows that expect no difference will fail.
    const std::string greenwich = "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)";
    const std::string prefix = "Moon from eraMoon98 for observer ";
    return {
        {"own_header", header_line(difference_req), ""},
        {"earlier_words", prefix + greenwich + "; step 60 s; time UTC+00:00; fields: YMD yyyymmdd", ""},
        {"clauses_at_the_end", prefix + greenwich + "; step 60 s; time UTC+00:00", ""},
        {"height", prefix + "lat +51.476900 lon -0.000500 deg height 46.1 m (WGS84); step 60 s; time UTC+00:00",
         "made for lat +51.476900 lon -0.000500 deg height 46.1 m (WGS84), not " + greenwich},
        {"step_prefix_of_ours", prefix + greenwich + "; step 6 s; time UTC+00:00",
         "made for step 6 s, not step 60 s"},
        {"offset", prefix + greenwich + "; step 60 s; time UTC+01:00",
         "made for time UTC+01:00, not time UTC+00:00"},
        {"no_step_clause", prefix + greenwich + "; time UTC+00:00", "made for no step, not step 60 s"},
        {"all_three", prefix + "lat +1.000000 lon +2.000000 deg height 3.0 m (WGS84); step 1 s; time UTC-01:00",
         "made for lat +1.000000 lon +2.000000 deg height 3.0 m (WGS84), step 1 s, time UTC-01:00, not " + greenwich +
             ", step 60 s, time UTC+00:00"},
        {"another_program", "Moon table; " + greenwich + "; step 60 s; time UTC+00:00",
         "not a year file written by moongen"},
        {"empty", "", "not a year file written by moongen"},
    };
}

class header_difference_of : public testing::TestWithParam<difference_case> {};

TEST_P(header_difference_of, names_what_differs)
{
    EXPECT_EQ(header_difference(GetParam().existing, difference_req), GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(year_writer, header_difference_of, testing::ValuesIn(difference_cases()),
                         test_support::row_name());

TEST(year_writer, blocks_in_year)
{
    // One block more than the year has days: 2024 has 366 and gives 367. The century years test
    // the Gregorian rule: 2000 divides by 400 and is a leap year, 2100 does not and is a common
    // one.
    EXPECT_EQ(blocks_in_year(2024), 367);
    EXPECT_EQ(blocks_in_year(2026), 366);
    EXPECT_EQ(blocks_in_year(2000), 367);
    EXPECT_EQ(blocks_in_year(2100), 366);
}

TEST(year_writer, every_record_has_the_same_length_and_signed_elevation)
{
    // Observers whose values take every sign and width.
    const observer places[] = {{51.4769, -0.0005, 46}, {-33.86, 151.21, 58}, {69.65, 18.96, 10}, {0, -179.9, 0}};
    for (const observer& where : places) {
        // A step of 300 s gives 86400 / 300 = 288 records for each date.
        const year_request req{where, 300, -5 * 3600};
        std::string text;
        // Takes the dates 1, 10, 19 and 28 March, spread over the month. append_date adds to the
        // end of text, so all four dates gather in one string.
        for (int day = 1; day <= 28; day += 9)
            append_date(text, req, make_site(where), 2026, 3, day);
        std::istringstream lines(text);
        int n = 0;
        for (std::string line; std::getline(lines, line); ++n) {
            // getline has removed the newline, so the 84 characters do not include it. This has to
            // be an ASSERT: on a line shorter than 42 characters the substr below would throw.
            ASSERT_EQ(line.size(), 84u) << line;
            // The elevation takes 12 characters from index 42: a sign, two places for whole
            // degrees, the point at index 3, then eight more.
            const std::string el = line.substr(42, 12);
            EXPECT_TRUE(el[0] == '+' || el[0] == '-') << line;
            EXPECT_EQ(el.find('.'), 3u) << line;
        }
        // Without this count the test would pass on empty text, as the loop would check nothing.
        // Four dates of 288 records make 1152.
        EXPECT_EQ(n, 4 * 288);
    }
}

}  // namespace
