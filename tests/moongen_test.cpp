// moongen's parts: the command line, the ephemeris shortcuts, the records.
#include "date_records.hpp"
#include "lunar_ephemeris.hpp"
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

namespace {

// One command line and the exact text parse_args must give back for it. The argv here leaves out
// the program's name, which the test puts in front. The name becomes the end of the test's name,
// so GoogleTest needs it to be unique and made of letters, digits and underscores.
struct args_case {
    const char* name;
    std::vector<const char*> argv;
    const char* error;  // "" when the arguments are good
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// args_case. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const args_case& c, std::ostream* os) { *os << c.name; }

class args : public testing::TestWithParam<args_case> {};

// Compares the returned message alone; what a good command line stores in gen_options is checked
// by the two moongen_args tests below.
TEST_P(args, parsed_or_refused)
{
    const args_case& c = GetParam();
    std::vector<const char*> argv{"moongen"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    gen_options opts;
    EXPECT_EQ(parse_args(int(argv.size()), argv.data(), opts), c.error);
}

// Values are judged by their form first and their range second, and the message tells which
// failed: nan is "not a number", while 1e400 has the form of a number and is "outside". The ends
// of a range belong to it, so 90 passes and 90.000001 does not. Messages repeat the value as
// typed, hence the two spaces in "--lat  5", except that a newline is shown as the four characters
// \x0a.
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
    {"hexadecimal_float", {"--lon", "0x1p-1", "2026"}, "--lon 0x1p-1 is not a number (expected -180 to 180)"},
    {"hexadecimal_height", {"--height", "0X10", "2026"}, "--height 0X10 is not a number (expected -1000 to 10000)"},
    {"leading_space", {"--lat", " 5", "2026"}, "--lat  5 is not a number (expected -90 to 90)"},
    {"exponent_without_digits", {"--lat", "1e", "2026"}, "--lat 1e is not a number (expected -90 to 90)"},
    {"decimal_forms", {"--lat", "+.5e1", "--lon", "-1.E2", "--height", "1E+3", "2026"}, ""},
    {"hexadecimal_step", {"--step", "0x3c", "2026"}, "--step 0x3c is not a whole number (expected a divisor of 86400)"},
    {"exponent_step", {"--step", "6e1", "2026"}, "--step 6e1 is not a whole number (expected a divisor of 86400)"},
    {"plus_threads", {"--threads", "+2", "2026"}, ""},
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

INSTANTIATE_TEST_SUITE_P(moongen, args, testing::ValuesIn(args_cases),
                         [](const testing::TestParamInfo<args_case>& p) { return std::string(p.param.name); });

// Gives values both as "--lon=151.21" and as a separate argument, with a negative number after an
// option, to show that neither form shifts what follows it.
TEST(moongen_args, values_land_where_they_belong)
{
    const char* argv[] = {"moongen", "--lat", "-33.86", "--lon=151.21", "--height", "58", "--step", "10",
                          "--utc-offset", "-03:30", "--dir", "out", "--threads", "3", "2025", "2026"};
    gen_options o;
    // The 16 is the number of elements in argv counted by hand, program name included, and has to
    // change with the list; one less would drop the year 2026.
    ASSERT_EQ(parse_args(16, argv, o), "");
    EXPECT_EQ(o.req.where.lat_deg, -33.86);
    EXPECT_EQ(o.req.where.lon_deg, 151.21);
    EXPECT_EQ(o.req.where.height_m, 58);
    EXPECT_EQ(o.req.step_s, 10);
    // The sign covers the minutes as well as the hours: -03:30 is -(10800 + 1800) = -12600 s,
    // where negating the hours alone would give -9000 s.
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
    // A value left in the struct beforehand must be overwritten by the default ".", so a
    // gen_options that was already used does not carry its old directory into the next parse.
    o.dir = "stale";
    ASSERT_EQ(parse_args(3, argv, o), "");
    EXPECT_EQ(o.req.where.lat_deg, 51.4769);
    EXPECT_EQ(o.req.where.lon_deg, -0.0005);
    EXPECT_EQ(o.req.where.height_m, 46);
    EXPECT_EQ(o.req.step_s, 60);
    EXPECT_EQ(o.req.utc_offset_s, 0);
    EXPECT_EQ(o.dir, ".");
    // Zero stands for no --threads on the command line; it cannot be asked for, since the table
    // above expects "--threads 0" to be refused.
    EXPECT_EQ(o.threads, 0u);
    EXPECT_TRUE(o.force);
    EXPECT_EQ(o.years, std::vector<int>{2026});
}

// Programs that read year files parse these clauses of the header, each
// ended by "; ", on one line.
TEST(year_writer, header_keeps_the_clauses_that_readers_parse)
{
    // The request is the observer (latitude, longitude, height), then the step in seconds, then
    // the UTC offset in seconds. The offset of -12600 s has to come out as UTC-03:30.
    const std::string h = header_line({{-33.86, 151.21, 58}, 600, -(3 * 3600 + 30 * 60)});
    // With a start position of 0, rfind can match nowhere but at the beginning, so a result of 0
    // means that the header starts with this text, and anything else gives npos.
    EXPECT_EQ(h.rfind("Moon from eraMoon98 for observer lat -33.860000 lon +151.210000 deg height 58.0 m (WGS84); "
                      "step 600 s; time UTC-03:30; ",
                      0),
              0u)
        << h;
    // Readers such as samples_of in moongen_samples_test.cpp skip one line and take the rest as
    // records, so a line break inside the header would turn its tail into a record.
    EXPECT_EQ(h.find('\n'), std::string::npos);
    EXPECT_NE(h.find("T JD(UTC) to 1e-6 d (86 ms)"), std::string::npos);
}

// The first line of a year file that already exists, and the reason header_difference must give
// for not accepting it; an empty reason means that place, step and offset all agree with the
// request.
struct difference_case {
    const char* name;
    std::string existing;
    std::string why;
};

void PrintTo(const difference_case& c, std::ostream* os) { *os << c.name; }

// The request the headers below are held against.
const year_request difference_req{{51.4769, -0.0005, 46}, 60, 0};

// The rows pin down which parts of a header count. Place, step and time are compared, and
// differences are listed in that order; wording after them is ignored, and the last clause may
// lack its "; ". The row own_header ties the two functions together: what header_line writes for a
// request must be accepted for the same request.
std::vector<difference_case> difference_cases()
{
    // This is difference_req's observer as header_line prints it, with six decimals for the angles
    // and one for the height, so the two have to be changed together.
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
    // In the expected text, what follows "made for" comes from the existing header and what
    // follows "not" comes from the request, so swapping the two would fail the rows that differ.
    EXPECT_EQ(header_difference(GetParam().existing, difference_req), GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(year_writer, header_difference_of, testing::ValuesIn(difference_cases()),
                         test_support::row_name());

// Seconds of arc between two directions.
double arcsec(const double a[3], const double b[3])
{
    // eraSepp gives the angle in radians and does not need unit vectors, so positions can be
    // passed as they are. It only reads its arguments; the casts are there for declarations that
    // take plain double pointers.
    return eraSepp(const_cast<double*>(a), const_cast<double*>(b)) * ERFA_DR2D * 3600;
}

// Builds a one-hour frame at dates spread over the years and compares moon_position with eraMoon98
// at the same instants. Only directions are compared, so an error in distance alone would not show
// here.
TEST(lunar_ephemeris, hourly_interpolation_matches_the_series)
{
    double worst = 0;
    // The step is not a whole number of days, so the time of day at which the hour starts moves by
    // 0.3 day from one round to the next instead of staying the same.
    for (double day = -14000; day < 37000; day += 97.3) {  // 1962 to 2100
        const hour_frame f = make_frame(make_slow_terms(2451545.0, day), 2451545.0, day, 1.0 / 24);
        // Every fifth minute from 0 to 60, both ends included, as k minutes are k / 1440 of a day.
        for (int k = 0; k <= 60; k += 5) {
            double p[3], pv[2][3];
            moon_position(f, 2451545.0, day + k / 1440.0, p);
            eraMoon98(2451545.0, day + k / 1440.0, pv);
            // pv[0] is the position and pv[1] the velocity, which is not used.
            worst = std::max(worst, arcsec(p, pv[0]));
        }
    }
    EXPECT_LT(worst, 0.001);
}

// Slow terms interpolated across half a day and kept for an hour, against
// evaluating everything at the sample itself.
TEST(lunar_ephemeris, shared_slow_terms_cost_under_a_hundredth_arcsecond)
{
    const site where = make_site({69.65, 18.96, 10});
    double worst_el = 0, worst_az = 0, worst_fi = 0, worst_lg = 0;
    // Fourteen dates two days apart span about one revolution of the Moon, so the errors are taken
    // at many places along its orbit.
    for (int day = 1; day <= 27; day += 2) {
        // Both instants are on the same date, at 0h and at 12h UTC, so "tomorrow" holds the slow
        // terms of noon and not those of the next day.
        const instant d0 = make_instant(2026, 2, day, 0), d1 = make_instant(2026, 2, day, 43200);
        const slow_terms today = make_slow_terms(d0.tt1, d0.tt2), tomorrow = make_slow_terms(d1.tt1, d1.tt2);
        // The hours 0, 3, 6 and 9 all lie between the two instants above, so the slow terms are
        // interpolated and never carried beyond them.
        for (int hour = 0; hour < 12; hour += 3) {
            const instant start = make_instant(2026, 2, day, hour * 3600);
            // 1/48 day is half an hour: the slow terms are taken at the middle of the hour, which
            // keeps a sample at most 30 minutes from the time they belong to.
            const double mid = start.tt2 + 1.0 / 48;
            const hour_frame shared =
                make_frame(interpolate(today, tomorrow, start.tt1, mid), start.tt1, start.tt2, 1.0 / 24);
            for (int s = 0; s <= 3600; s += 600) {
                const instant t = make_instant(2026, 2, day, hour * 3600 + s);
                // Everything evaluated at the sample, over a span too short to matter.
                const hour_frame exact = make_frame(make_slow_terms(t.tt1, t.tt2), t.tt1, t.tt2 - 1e-7, 2e-7);
                // Site and instant are the same in both calls, so whatever differs comes from the
                // frame.
                const moon_sample a = observe(shared, where, t), b = observe(exact, where, t);
                worst_el = std::max(worst_el, std::fabs(a.El_deg - b.El_deg) * 3600);
                // Azimuth circles shrink towards the zenith, so the difference is scaled by the
                // cosine of the elevation to get an angle on the sky: 10" of azimuth at an
                // elevation of 60 degrees counts as 5".
                worst_az = std::max(worst_az, std::fabs(a.Az_deg - b.Az_deg) * 3600 * std::cos(b.El_deg * ERFA_DD2R));
                // FI is compared as it stands, without the factor 3600 of the angles, and
                // therefore has a bound of its own below.
                worst_fi = std::max(worst_fi, std::fabs(a.FI - b.FI));
                worst_lg = std::max(worst_lg, std::fabs(a.LG_deg - b.LG_deg) * 3600);
            }
        }
    }
    EXPECT_LT(worst_el, 0.01);
    EXPECT_LT(worst_az, 0.01);
    EXPECT_LT(worst_lg, 0.01);
    EXPECT_LT(worst_fi, 1e-7);
}

TEST(lunar_ephemeris, leap_second_day_keeps_tt_continuous)
{
    // 2016-12-31 ended with a leap second: TAI-UTC goes from 36 s to 37 s.
    const instant before = make_instant(2016, 12, 31, 86399), after = make_instant(2017, 1, 1, 0);
    // The parts are subtracted before they are added, so the large day numbers cancel first. A
    // whole Julian Date in one double resolves only about 40 microseconds, too coarse for the
    // tolerance of 1e-6 s.
    const double tt_step = ((after.tt1 - before.tt1) + (after.tt2 - before.tt2)) * 86400;
    // From 23:59:59 to the next midnight two seconds pass, because 23:59:60 lies between them.
    EXPECT_NEAR(tt_step, 2.0, 1e-6);
    const instant noon = make_instant(2016, 12, 31, 43200);
    // TT is TAI + 32.184 s, so at noon the offset from UTC is 68.184 s; the leap second at the end
    // of the date must not be counted yet.
    EXPECT_NEAR(((noon.tt1 - noon.utc1) + (noon.tt2 - noon.utc2)) * 86400, 36 + 32.184, 1e-6);
}

// A year has one block more than it has days, 366 + 1 for 2024 and 365 + 1 for 2026, which agrees
// with the 2026 file starting on 2025-12-31 in moongen_samples_test.cpp. The century years check
// the calendar rule: 2000 is a leap year and 2100 is not.
TEST(year_writer, blocks_in_year)
{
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
        const year_request req{where, 300, -5 * 3600};
        std::string text;
        // Days 1, 10, 19 and 28. append_date has to add to the text and not replace it, or the
        // count after the loop would be that of one date.
        for (int day = 1; day <= 28; day += 9)
            append_date(text, req, make_site(where), 2026, 3, day);
        std::istringstream lines(text);
        int n = 0;
        for (std::string line; std::getline(lines, line); ++n) {
            // getline drops the line break, so 84 is the length without it. The assertion ends the
            // test at a short line before substr could throw for a start past its end.
            ASSERT_EQ(line.size(), 84u) << line;
            const std::string el = line.substr(42, 12);
            EXPECT_TRUE(el[0] == '+' || el[0] == '-') << line;
            // The point at index 3 leaves room for a sign and two digits, so an elevation below 10
            // degrees must be padded to keep the columns in place.
            EXPECT_EQ(el.find('.'), 3u) << line;
        }
        // Four dates at a step of 300 s give 86400 / 300 = 288 records each, 1152 in all.
        EXPECT_EQ(n, 4 * 288);
    }
}

// A date's instants from its constants are make_instant's own doubles, at
// every second of the date: on dates of whole-second TAI-UTC by the short
// path, and before 1972 or on a leap-second date by make_instant itself.
struct utc_date_case {
    const char* name;
    int year, month, day;
    bool full;  // by make_instant itself
};

void PrintTo(const utc_date_case& c, std::ostream* os) { *os << c.name; }

class utc_dates : public testing::TestWithParam<utc_date_case> {};

// Goes through a whole date second by second and compares instant_on, which works from the
// utc_date, with make_instant, which starts from the calendar date.
TEST_P(utc_dates, give_make_instants_doubles_at_every_second)
{
    const utc_date_case& c = GetParam();
    double djm0, djm;
    // djm is the Modified Julian Date at 0h, a whole number, so the conversion to long below loses
    // nothing. A status other than 0 would mean that the table holds a date that does not exist.
    ASSERT_EQ(eraCal2jd(c.year, c.month, c.day, &djm0, &djm), 0);
    const utc_date d = make_utc_date(long(djm));
    EXPECT_EQ(d.full, c.full);
    // Packing the date as yyyymmdd, such as 20161231, checks in one comparison that make_utc_date
    // turns the day number back into the same calendar date.
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, c.year * 10000 + c.month * 100 + c.day);
    long differ = 0;
    for (int s = 0; s < 86400; ++s) {
        const instant fast = instant_on(d, s), full = make_instant(c.year, c.month, c.day, s);
        // Exact equality without a tolerance, on both parts of each time, since two different
        // splits can have the same sum. Counting the mismatches gives one failure for the date
        // instead of up to 86400.
        differ += !(fast.utc1 == full.utc1 && fast.utc2 == full.utc2 && fast.tt1 == full.tt1 && fast.tt2 == full.tt2);
    }
    EXPECT_EQ(differ, 0);
}

// The rows sit on both sides of each change of path: 1971-12-31 and 1972-01-01, then 2016-12-31
// and the day after. Before 1972 TAI-UTC drifts within a date, so one offset cannot serve all its
// seconds. The first and last rows are the day before the earliest year that parse_args accepts
// and the last day of the latest.
const utc_date_case utc_date_cases[] = {
    {"before_utc_1959_12_31", 1959, 12, 31, true},
    {"drifting_rate_1960_06_15", 1960, 6, 15, true},
    {"last_drifting_date_1971_12_31", 1971, 12, 31, true},
    {"first_whole_seconds_1972_01_01", 1972, 1, 1, false},
    {"leap_second_2016_12_31", 2016, 12, 31, true},
    {"after_the_leap_2017_01_01", 2017, 1, 1, false},
    {"leap_day_2016_02_29", 2016, 2, 29, false},
    {"midsummer_2026_06_21", 2026, 6, 21, false},
    {"past_the_table_2100_12_31", 2100, 12, 31, false},
};

INSTANTIATE_TEST_SUITE_P(moongen, utc_dates, testing::ValuesIn(utc_date_cases),
                         test_support::row_name());

}  // namespace
