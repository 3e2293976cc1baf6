// Offsets as people type them, and the standard offsets of time zones.
#include "moongen_args.hpp"
#include "row_name.hpp"
#include "zone.hpp"

#include <gtest/gtest.h>

#include <date/tz.h>

#include <cstdlib>
#include <optional>

using namespace moongen;

namespace {

// Runs two tables of cases through the option parser and the zone lookup, and compares results and
// message texts exactly. Each row of the first table puts a typed value after --utc-offset, hands
// it to parse_args, and checks either the stored seconds or the refusal. Each row of the second
// looks a zone up with find_zone and passes what it found to standard_offset_in for one year. The
// plain tests at the end cover refused zone names, the printing of offsets, and lookups while the
// TZ variable of the process is changed.
struct offset_case {
    const char* name;
    const char* value;
    // An optional, because 0 is itself an accepted offset ("-00:00") and could not also mark a
    // refusal.
    std::optional<int> seconds;  // accepted as this offset, or refused with message
    // The error text after "--utc-offset "; not read for accepted rows, which leave it empty.
    const char* message;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of offset_case;
// without it a failing row is printed as raw bytes.
void PrintTo(const offset_case& c, std::ostream* os) { *os << c.name; }

class typed_offset : public testing::TestWithParam<offset_case> {};

TEST_P(typed_offset, accepted_or_refused_with_the_form_meant)
{
    const offset_case& c = GetParam();
    // Four pointers and no closing null, so the count given to parse_args must change together
    // with this list.
    const char* argv[] = {"moongen", "--utc-offset", c.value, "2026"};
    gen_options opts;
    const std::string error = parse_args(4, argv, opts);
    // Asks whether a value is present, not whether it is nonzero: the row for "-00:00" takes this
    // branch with 0.
    if (c.seconds) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(opts.req.utc_offset_s, *c.seconds);
    } else {
        EXPECT_EQ(error, std::string("--utc-offset ") + c.message);
    }
}

// A macro and not a constant, since only adjacent literals are joined at compile time: each
// refused row becomes one const char* holding the typed text, this phrase and any suggestion.
#define REFUSED " is not +HH:MM or -HH:MM within 14:00"
const offset_case offset_cases[] = {
    {"two_digit_hour", "+05:30", 19800, ""},
    {"one_digit_hour", "+5:30", 19800, ""},
    {"negative", "-03:30", -12600, ""},
    {"negative_one_digit_hour", "-9:30", -34200, ""},
    {"negative_zero", "-00:00", 0, ""},
    {"largest", "+14:00", 50400, ""},
    {"smallest", "-14:00", -50400, ""},
    {"utc_and_hours", "UTC+1", std::nullopt, "UTC+1" REFUSED "; did you mean +01:00?"},
    {"gmt_and_negative_hours", "GMT-3", std::nullopt, "GMT-3" REFUSED "; did you mean -03:00?"},
    {"utc_lower_case", "utc+5:30", std::nullopt, "utc+5:30" REFUSED "; did you mean +05:30?"},
    {"utc_and_the_form", "UTC+05:30", std::nullopt, "UTC+05:30" REFUSED "; did you mean +05:30?"},
    {"utc_alone", "UTC", std::nullopt, "UTC" REFUSED "; did you mean +00:00?"},
    {"utc_minus_zero", "UTC-0", std::nullopt, "UTC-0" REFUSED "; did you mean +00:00?"},
    {"zulu", "Z", std::nullopt, "Z" REFUSED "; did you mean +00:00?"},
    {"signed_hours", "+1", std::nullopt, "+1" REFUSED "; did you mean +01:00?"},
    {"signed_two_digit_hours", "-05", std::nullopt, "-05" REFUSED "; did you mean -05:00?"},
    {"unsigned_hours", "5", std::nullopt, "5" REFUSED "; did you mean +05:00?"},
    {"unsigned_form", "5:30", std::nullopt, "5:30" REFUSED "; did you mean +05:30?"},
    {"no_colon", "+0530", std::nullopt, "+0530" REFUSED "; did you mean +05:30?"},
    {"no_colon_one_digit_hour", "-930", std::nullopt, "-930" REFUSED "; did you mean -09:30?"},
    {"decimal_hours", "+5.5", std::nullopt, "+5.5" REFUSED "; did you mean +05:30?"},
    {"decimal_quarter_hours", "+5.75", std::nullopt, "+5.75" REFUSED "; did you mean +05:45?"},
    {"typeset_minus", "\xe2\x88\x92" "05:00", std::nullopt, "\\xe2\\x88\\x9205:00" REFUSED "; did you mean -05:00?"},
    {"zone_name", "Europe/Paris", std::nullopt, "Europe/Paris" REFUSED "; did you mean --tz Europe/Paris?"},
    {"unknown_zone_name", "Mars/Olympus", std::nullopt, "Mars/Olympus" REFUSED},
    {"minutes_past_59", "+05:60", std::nullopt, "+05:60" REFUSED},
    {"past_14_hours", "+14:01", std::nullopt, "+14:01" REFUSED},
    {"utc_past_14_hours", "UTC+15", std::nullopt, "UTC+15" REFUSED},
    {"three_digit_hour", "+005:30", std::nullopt, "+005:30" REFUSED},
    {"one_digit_minutes", "+5:3", std::nullopt, "+5:3" REFUSED},
    {"decimal_not_whole_minutes", "+5.33", std::nullopt, "+5.33" REFUSED},
    {"a_word", "east", std::nullopt, "east" REFUSED},
    // A suggestion only for what clocks keep, a whole number of quarter
    // hours; the accepted form takes any minutes.
    {"digits_that_are_no_offset", "256", std::nullopt, "256" REFUSED},
    {"signed_digits_that_are_no_offset", "+256", std::nullopt, "+256" REFUSED},
    {"minutes_not_a_quarter_hour", "0056", std::nullopt, "0056" REFUSED},
    {"decimal_not_a_quarter_hour", "+5.1", std::nullopt, "+5.1" REFUSED},
    {"utc_and_minutes_not_a_quarter_hour", "UTC+2:56", std::nullopt, "UTC+2:56" REFUSED},
    {"digits_of_a_quarter_hour", "545", std::nullopt, "545" REFUSED "; did you mean +05:45?"},
    {"digits_of_chatham", "+1245", std::nullopt, "+1245" REFUSED "; did you mean +12:45?"},
    {"accepted_form_any_minutes", "+02:56", 10560, ""},
};
#undef REFUSED

INSTANTIATE_TEST_SUITE_P(moongen, typed_offset, testing::ValuesIn(offset_cases),
                         test_support::row_name());

// Standard offsets as the zones' laws give them (the legal standard times,
// not read from the database), and the years in which they changed.
struct zone_case {
    const char* name;
    const char* zone;
    int year;
    civil_time::standard_status status;
    // Seconds east of UTC; when the status is changed, the offset before the change.
    int offset_s;
    // The offset after the change, or 0 when there was none. As 0 is also a real offset, the
    // status tells the two apart.
    int changed_to_s;
};

void PrintTo(const zone_case& c, std::ostream* os) { *os << c.name; }

// Shares its name with civil_time::standard_offset, so the test body must qualify the result type;
// unqualified, the name means this fixture.
class standard_offset : public testing::TestWithParam<zone_case> {};

TEST_P(standard_offset, of_the_year)
{
    const zone_case& c = GetParam();
    const civil_time::zone_lookup z = civil_time::find_zone(c.zone);
    // ASSERT and not EXPECT, because the pointer is dereferenced below; a zone that is not found
    // ends this row only.
    ASSERT_NE(z.zone, nullptr) << z.error;
    EXPECT_EQ(z.error, "");
    const civil_time::standard_offset s = civil_time::standard_offset_in(*z.zone, c.year);
    EXPECT_EQ(int(s.status), int(c.status));
    EXPECT_EQ(s.offset_s, c.offset_s);
    EXPECT_EQ(s.changed_to_s, c.changed_to_s);
}

using civil_time::standard_status;
// Summer time must not leak into the result: Sydney expects 10 * 3600 = 36000 although its clocks
// are an hour ahead in January and December. Apia's change in 2011 is 46800 + 39600 = 86400
// seconds, a whole day.
const zone_case zone_cases[] = {
    {"sydney_summer_in_december", "Australia/Sydney", 2026, standard_status::ok, 36000, 0},
    {"new_york", "America/New_York", 2026, standard_status::ok, -18000, 0},
    {"london", "Europe/London", 2026, standard_status::ok, 0, 0},
    {"kolkata_half_hour", "Asia/Kolkata", 2026, standard_status::ok, 19800, 0},
    {"kathmandu_quarter_hour", "Asia/Kathmandu", 2026, standard_status::ok, 20700, 0},
    {"chatham_dst_past_13_hours", "Pacific/Chatham", 2026, standard_status::ok, 45900, 0},
    {"kiritimati_14_hours", "Pacific/Kiritimati", 2026, standard_status::ok, 50400, 0},
    {"etc_sign_reversed", "Etc/GMT+12", 2026, standard_status::ok, -43200, 0},
    {"utc", "UTC", 2026, standard_status::ok, 0, 0},
    // Irish Standard Time is the summer offset; the winter's is marked as saving.
    {"dublin_standard_is_summer", "Europe/Dublin", 2026, standard_status::ok, 3600, 0},
    {"sao_paulo_with_saving_in_2018", "America/Sao_Paulo", 2018, standard_status::ok, -10800, 0},
    {"moscow_2011_permanent_summer", "Europe/Moscow", 2011, standard_status::changed, 10800, 14400},
    {"moscow_2014_back", "Europe/Moscow", 2014, standard_status::changed, 14400, 10800},
    {"apia_2011_across_the_date_line", "Pacific/Apia", 2011, standard_status::changed, -39600, 46800},
    {"apia_2012", "Pacific/Apia", 2012, standard_status::ok, 46800, 0},
    {"monrovia_1960_seconds", "Africa/Monrovia", 1960, standard_status::ok, -2670, 0},
};

INSTANTIATE_TEST_SUITE_P(civil_time, standard_offset, testing::ValuesIn(zone_cases),
                         test_support::row_name());

// The rows for "Indianapolis" and "Eastern" need a database that also installs the older names,
// such as US/Eastern, since both suggestions are compared.
TEST(civil_time_zone, unknown_names_are_values_not_exceptions)
{
    // Each with the zones whose last part is the name's, up to three, in
    // the database's order: the city alone, in any case, with spaces for
    // underscores, or under a wrong area.
    const std::pair<const char*, const char*> cases[] = {
        {"Mars/Olympus", "unknown time zone"},
        {"", "unknown time zone"},
        {"Australia/Sydney/", "unknown time zone"},
        {"../etc/passwd", "unknown time zone"},
        {"australia/sydney", "unknown time zone; did you mean Australia/Sydney?"},
        {"Paris", "unknown time zone; did you mean Europe/Paris?"},
        {"PARIS", "unknown time zone; did you mean Europe/Paris?"},
        {"America/Paris", "unknown time zone; did you mean Europe/Paris?"},
        {"new york", "unknown time zone; did you mean America/New_York?"},
        {"Indianapolis", "unknown time zone; did you mean America/Indiana/Indianapolis or America/Indianapolis?"},
        {"Eastern", "unknown time zone; did you mean Canada/Eastern or US/Eastern?"},
    };
    for (const auto& [name, error] : cases) {
        const civil_time::zone_lookup z = civil_time::find_zone(name);
        // EXPECT is enough here, as the pointer is not followed, and the loop goes on to the
        // remaining names.
        EXPECT_EQ(z.zone, nullptr) << name;
        EXPECT_EQ(z.error, error) << name;
    }
}

TEST(civil_time_zone, offset_text)
{
    EXPECT_EQ(civil_time::utc_offset_text(36000), "UTC+10:00");
    // The sign is split off before dividing: 12600 is 3 hours 30 minutes, where rounding -3.5
    // hours down would print -04:30.
    EXPECT_EQ(civil_time::utc_offset_text(-12600), "UTC-03:30");
    EXPECT_EQ(civil_time::utc_offset_text(0), "UTC+00:00");
    // 2670 seconds are 44 minutes 30 seconds; the seconds appear only when they are not zero.
    EXPECT_EQ(civil_time::utc_offset_text(-2670), "UTC-00:44:30");
}

// The machine's own zone plays no part: the same answers under any TZ.
TEST(civil_time_zone, the_machines_zone_plays_no_part)
{
    const char* saved = std::getenv("TZ");
    // Copied before the loop, since setenv may overwrite or free the text that getenv points to.
    const std::string kept = saved ? saved : "";
    for (const char* tz : {"Pacific/Kiritimati", "America/Los_Angeles", ":/nonexistent", "UTC"}) {
        setenv("TZ", tz, 1);
        const civil_time::zone_lookup z = civil_time::find_zone("Australia/Sydney");
        ASSERT_NE(z.zone, nullptr) << tz;
        EXPECT_EQ(civil_time::standard_offset_in(*z.zone, 2026).offset_s, 36000) << tz;
    }
    // From here the pointer only tells whether TZ was set; an unset variable is removed again,
    // because an empty TZ is not the same as none.
    if (saved)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
}

}  // namespace
