// The day scan on in-memory blocks.
#include "block_records.hpp"
#include "day_scan.hpp"
#include "row_name.hpp"

#include "lines.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using year_file::day_info;
using year_file::get_day_info;
using year_file::scan_end;

namespace {

// A record with elevation el at minute `minute` of date stamp ymd; every
// record has the same byte length.
std::string record(int ymd, int minute, double el)
{
    // packed takes seconds of the day and gives the HMS stamp: minute 2 is 120 s and becomes 200,
    // that is 2 minutes 0 seconds.
    return test_support::record(ymd, test_support::packed(minute * 60), el);
}

// One block of the given elevations, followed by the first record of the
// next date's block (elevation `after`).
std::string block(const std::vector<double>& els, double after = -50)
{
    std::string text;
    // The index of an elevation is its minute of the day, so the tables below can name a sample by
    // its place in the list.
    for (std::size_t i = 0; i < els.size(); ++i)
        text += record(20260101, int(i), els[i]);
    // The change of date stamp is what ends the block. Without this record the scan would report
    // end_of_data instead of next_block.
    return text + record(20260102, 0, after);
}

// Runs the scan on text and hands back the echo if wanted. The stream is local, so tests that
// check the position after the scan call get_day_info themselves.
day_info scan(const std::string& text, std::string* echo = nullptr)
{
    std::istringstream in(text);
    std::ostringstream out;
    day_info info = get_day_info(in, out);
    if (echo)
        *echo = out.str();
    return info;
}

// "none" or the minute of the day a found time stands for.
std::string minute(const std::optional<year_file::time>& t)
{
    if (!t)
        return "none";
    // The samples made here lie on whole minutes, so any seconds mean that a stamp was split
    // wrongly.
    EXPECT_EQ(t->seconds, 0);
    return std::to_string(t->hours * 60 + t->minutes);
}

// The expected times are minutes as text, equal to indexes into els, or "none" for an event that
// must not be found.
struct event_case {
    const char* name;
    std::vector<double> els;
    const char* rise;
    const char* culmination;
    const char* setting;
};

void PrintTo(const event_case& c, std::ostream* os) { *os << c.name; }

class events : public testing::TestWithParam<event_case> {};

TEST_P(events, found_at_the_right_sample)
{
    const event_case& c = GetParam();
    const day_info info = scan(block(c.els));
    EXPECT_EQ(info.end, scan_end::next_block);
    EXPECT_EQ(minute(info.rise), c.rise);
    EXPECT_EQ(minute(info.culmination), c.culmination);
    EXPECT_EQ(minute(info.setting), c.setting);
}

// An event is dated by the later sample of its step: in the first row -1 to 1 is a rise at index
// 2, and 2 to -1 a setting at index 5. Signs are strict, so -1, 0, 2 has no rise. A culmination
// must exceed both neighbours, and all three must be above 0: {0, 5, 1} has none. In {-2, 3, -1,
// 4} the rise at 3 replaces the one at 1. In {1, 2, 3} the drop to the next date's -50 is not a
// setting.
const event_case event_cases[] = {
    {"rise_culmination_setting", {-2, -1, 1, 3, 2, -1, -3}, "2", "3", "5"},
    {"zero_is_not_above", {-1, 0, 2}, "none", "none", "none"},
    {"zero_is_not_below", {2, 0, -1}, "none", "none", "none"},
    {"flat_top_is_no_culmination", {5, 10, 10, 5}, "none", "none", "none"},
    {"maximum_below_horizon", {-3, -1, -2}, "none", "none", "none"},
    {"neighbour_on_horizon", {0, 5, 1}, "none", "none", "none"},
    {"last_finding_wins", {-2, 3, -1, 4}, "3", "none", "2"},
    {"first_sample_is_never_culmination", {5, 3, 4}, "none", "none", "none"},
    {"step_into_next_block_is_not_tested", {1, 2, 3}, "none", "none", "none"},
    {"single_sample", {-5}, "none", "none", "none"},
    {"second_sample_culminates", {1, 2, 1}, "none", "1", "none"},
};

INSTANTIATE_TEST_SUITE_P(day_scan, events, testing::ValuesIn(event_cases),
                         test_support::row_name());

TEST(day_scan, step_from_last_sample_to_next_block_finds_nothing)
{
    // From -1 to the next date's 5 is a sign change that would be a rise inside one block; the
    // line below does the same for a setting.
    EXPECT_FALSE(scan(block({-1, -1}, 5)).rise);
    EXPECT_FALSE(scan(block({1, 1}, -5)).setting);
}

TEST(day_scan, split_hms)
{
    // The stamp is read as pairs of decimal digits from the right, not as a count of seconds: 100
    // is one minute, and 5, with its leading zeros gone, is five seconds.
    const auto t = year_file::split_hms(123456);
    EXPECT_EQ(t.hours, 12);
    EXPECT_EQ(t.minutes, 34);
    EXPECT_EQ(t.seconds, 56);
    EXPECT_EQ(year_file::split_hms(5).seconds, 5);
    EXPECT_EQ(year_file::split_hms(100).minutes, 1);
    EXPECT_EQ(year_file::split_hms(100).seconds, 0);
}

TEST(day_scan, echoes_every_record_after_the_first_two)
{
    std::vector<double> els(24, 1.0);
    std::string echo;
    scan(block(els, 7.25), &echo);
    const std::vector<std::string> got = test_support::lines_of(echo);
    // 24 samples and the next block's first record make 25; the first two are not echoed, which
    // leaves 23. The last line is therefore the next date's record.
    ASSERT_EQ(got.size(), 23u);
    EXPECT_EQ(got.front(), "20260101 200 2.46104e+06 384400 1 180 0.5 90");
    EXPECT_EQ(got.back(), "20260102 0 2.46104e+06 384400 7.25 180 0.5 90");
}

TEST(day_scan, reader_and_finder_hand_over_the_block_and_the_event_samples)
{
    std::istringstream in(block({-2, -1, 1, 3, 2, -1, -3}, 7));
    const test_support::block_records got = test_support::read_block_records(in);
    std::vector<double> seen;
    for (const year_file::sample& s : got.samples)
        seen.push_back(s.El);
    EXPECT_EQ(seen, (std::vector<double>{-2, -1, 1, 3, 2, -1, -3}));  // not the next block's 7
    EXPECT_EQ(got.end, scan_end::next_block);
    ASSERT_TRUE(got.events.rise && got.events.culmination && got.events.setting);
    EXPECT_EQ(got.events.rise->El, 1);
    EXPECT_EQ(got.events.rise->HMS, 200);
    EXPECT_EQ(got.events.culmination->El, 3);
    EXPECT_EQ(got.events.culmination->HMS, 300);
    EXPECT_EQ(got.events.setting->El, -1);
    EXPECT_EQ(got.events.setting->HMS, 500);

    // The same events as get_day_info's, the same stream position after it.
    std::istringstream again(block({-2, -1, 1, 3, 2, -1, -3}, 7));
    std::ostringstream echo;
    const day_info echoed = get_day_info(again, echo);
    EXPECT_EQ(echoed.rise_at.HMS, got.events.rise->HMS);
    EXPECT_EQ(echoed.culmination_at.HMS, got.events.culmination->HMS);
    EXPECT_EQ(echoed.setting_at.HMS, got.events.setting->HMS);
    EXPECT_EQ(again.tellg(), in.tellg());
}

TEST(day_scan, echo_uses_six_significant_digits)
{
    std::string echo;
    // Stamp 2 ends the block at the third record, which is still echoed, being neither of the
    // first two. The fourth is never echoed, as the scan has stopped by then.
    scan("1 0 0 0 1 0 0 0\n1 100 0 0 1 0 0 0\n"
         "2 5 -12.3456789 1.5e7 0.5 0.0001 0.00001 123456.7\n"
         "2 6 1234567 -0 100000 -1e-300 1E5 .25\n",
         &echo);
    EXPECT_EQ(echo, "2 5 -12.3457 1.5e+07 0.5 0.0001 1e-05 123457\n");
}

TEST(day_scan, block_length_and_position_across_line_ends)
{
    const std::string lf = "1 0 1 2 3 4 5 6\n";
    const std::string crlf = "1 0 1 2 3 4 5 6\r\n";
    const std::string tabs = "1\t0\t1\t2\t3\t4\t5\t6\n";
    for (const std::string& rec : {lf, crlf, tabs}) {
        std::string next = rec;
        // Changes the date stamp but not the length, so the byte counts below hold for both
        // blocks.
        next[0] = '2';
        std::istringstream in(rec + rec + rec + next + next);
        std::ostringstream out;
        const day_info info = get_day_info(in, out);
        EXPECT_EQ(info.end, scan_end::next_block);
        // Line ends count towards the size: three records make 48 bytes with LF and 51 with CRLF.
        EXPECT_EQ(info.day_size, std::int32_t(3 * rec.size())) << rec;
        // Just past the last number of the next block's first record.
        EXPECT_EQ(std::int64_t(in.tellg()), std::int64_t(4 * rec.size() - (rec.size() - rec.find('6') - 1)));
    }
}

TEST(day_scan, end_of_data_keeps_what_was_found)
{
    for (const char* tail : {"", "\n", "  \r\n\t\n"}) {
        // The last record has no line end of its own, so the empty tail checks a number that stops
        // at the very end of the data. The culmination at minute 2 needs that record as its later
        // neighbour.
        std::string text = "1 0 0 0 -1 0 0 0\n1 100 0 0 1 0 0 0\n1 200 0 0 2 0 0 0\n1 300 0 0 1 0 0 0";
        std::string echo;
        const day_info info = scan(text + tail, &echo);
        EXPECT_EQ(info.end, scan_end::end_of_data);
        EXPECT_EQ(minute(info.rise), "1");
        EXPECT_EQ(minute(info.culmination), "2");
        EXPECT_EQ(echo, "1 200 0 0 2 0 0 0\n1 300 0 0 1 0 0 0\n");
    }
}

TEST(day_scan, no_record)
{
    for (const char* text : {"", " \n\n"})
        EXPECT_EQ(scan(text).end, scan_end::no_record);
}

struct bad_case {
    const char* name;
    const char* text;
    // Bytes from the start of the data to where the error is reported.
    std::int64_t offset;
    bool cut_short;
    // What was already written when the bad record was met; it is not taken back.
    const char* echo;
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

class bad_records : public testing::TestWithParam<bad_case> {};

TEST_P(bad_records, reported_at_their_byte)
{
    const bad_case& c = GetParam();
    std::string echo;
    const day_info info = scan(c.text, &echo);
    EXPECT_EQ(info.end, scan_end::bad_record);
    EXPECT_EQ(info.error.offset, c.offset);
    EXPECT_EQ(info.error.kind == year_file::read_failure::cut_short, c.cut_short);
    EXPECT_EQ(echo, c.echo);
}

// A field that is no number is reported at its first byte, one that overflows just past its last:
// 2147483648 starts at byte 2 and is reported at 12. A record cut short is reported at the end of
// the data, as in 3 * 16 + 5 = 53.
const bad_case bad_cases[] = {
    {"word_in_first_record", "1 0 0 0 up 0 0 0\n", 8, false, ""},
    {"cut_short_first_record", "1 0 0 0 1", 9, true, ""},
    {"cut_short_later", "1 0 0 0 1 0 0 0\n1 1 0 0 1 0 0 0\n1 2 0 0 1 0 0 0\n1 3 0", 53, true,
     "1 2 0 0 1 0 0 0\n"},
    {"nan", "1 0 0 0 nan 0 0 0\n", 8, false, ""},
    {"inf", "1 0 0 0 inf 0 0 0\n", 8, false, ""},
    {"int_overflow", "1 2147483648 0 0 1 0 0 0\n", 12, false, ""},
    {"double_overflow", "1 0 0 0 1e999 0 0 0\n", 13, false, ""},
    {"binary", "1 0 0 0 1 0 0 0\n\x01\xff\x7f", 16, false, ""},
};

INSTANTIATE_TEST_SUITE_P(day_scan, bad_records, testing::ValuesIn(bad_cases),
                         test_support::row_name());

// A field of more than 4096 characters is refused where it begins, without
// being read to its end (so memory stays small on any file); one of 4096
// characters is read.
constexpr std::size_t max_field = 4096;

struct field_row {
    const char* name;
    bool in_hms;  // the field is the second record's HMS, else its El
    std::string field;
    bool ok;
};

void PrintTo(const field_row& r, std::ostream* os) { *os << r.name; }

class field_length : public testing::TestWithParam<field_row> {};

TEST_P(field_length, bounds_what_a_number_may_take)
{
    const field_row& c = GetParam();
    const std::string head = "1 0 0 0 1 0 0 0\n1 ";
    const std::string next = " 0 0 0\n2 0 0 0 1 0 0 0\n";
    const std::string text = c.in_hms ? head + c.field + " 0 0 1" + next : head + "1 0 0 " + c.field + next;
    // The field follows head directly as HMS, or 6 bytes later as El, after "1 0 0 ".
    const std::int64_t at = std::int64_t(head.size() + (c.in_hms ? 0 : 6));
    std::istringstream in(text);
    std::ostringstream out;
    const day_info info = get_day_info(in, out);
    if (c.ok) {
        EXPECT_EQ(info.end, scan_end::next_block);
        return;
    }
    EXPECT_EQ(info.end, scan_end::bad_record);
    EXPECT_EQ(info.error.offset, at);
    EXPECT_EQ(info.error.kind, year_file::read_failure::malformed);
    // The stream must be back at the field's first byte and not in a failed state, since tellg
    // would then give -1.
    EXPECT_EQ(std::int64_t(in.tellg()), at);
}

// Signs, points and exponents count towards the length: "-", 4092 zeros and "1.5" make exactly
// 4096. The rows past the bound by one would otherwise be valid numbers, so only their length can
// refuse them. The megabyte of sevens would overflow a double, yet it must be malformed at its
// start, not an overflow at its end.
INSTANTIATE_TEST_SUITE_P(
    day_scan, field_length,
    testing::ValuesIn(std::vector<field_row>{
        {"int_at_the_bound", true, std::string(max_field - 1, '0') + "1", true},
        {"int_past_the_bound", true, std::string(max_field, '0') + "1", false},
        {"double_at_the_bound", false, "-" + std::string(max_field - 4, '0') + "1.5", true},
        {"double_past_the_bound", false, "1." + std::string(max_field - 1, '0'), false},
        {"exponent_past_the_bound", false, "1e" + std::string(max_field - 1, '0'), false},
        {"megabyte_of_digits", false, std::string(1 << 20, '7'), false},
    }),
    test_support::row_name());

}  // namespace
