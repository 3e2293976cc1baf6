// The record reader on in-memory files: blocks one after the other, the
// seek, the failures as values with their offsets, the echo text.
#include "record_reader.hpp"

#include "row_name.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

namespace {

using year_file::record_reader;
using year_file::record_step;
using year_file::sample;

// Three blocks of 3, 2 and 1 records.
std::string three_blocks()
{
    std::string text;
    // The file's text has dates 1000, 1001 and 1002 in records of 60 bytes, so the blocks begin at
    // offsets 0, 180 and 300, the positions the tests below count on.
    for (int k = 0; k < 3; ++k)
        text += test_support::record(1000, k * 10000, k - 1.5);
    for (int k = 0; k < 2; ++k)
        text += test_support::record(1001, k * 10000, k + 0.5);
    return text + test_support::record(1002, 0, -3);
}

TEST(record_reader, runs_across_blocks)
{
    std::istringstream in(three_blocks());
    record_reader reader(*in.rdbuf());
    sample s{};
    std::vector<record_step> steps;
    std::vector<std::int32_t> dates;
    for (;;) {
        const year_file::read_status r = reader.next(s);
        steps.push_back(r.step);
        // end_of_block also fills s: it hands over the first record of the next block, so its date
        // is kept like that of a plain record. The other steps bring no record and end the loop
        // before the push.
        if (r.step != record_step::record && r.step != record_step::end_of_block)
            break;
        dates.push_back(s.YMD);
    }
    // Six records give seven steps. The block of 1002 has one record, which arrives as the
    // end_of_block of 1001, so end_of_data follows it directly.
    EXPECT_EQ(steps, (std::vector<record_step>{record_step::record, record_step::record, record_step::record,
                                               record_step::end_of_block, record_step::record,
                                               record_step::end_of_block, record_step::end_of_data}));
    EXPECT_EQ(dates, (std::vector<std::int32_t>{1000, 1000, 1000, 1001, 1001, 1002}));
    // Finding the end of the data consumes the last newline as well, hence the full 360 bytes.
    EXPECT_EQ(reader.offset(), 6 * 60);
    EXPECT_TRUE(reader.data_ended());
}

TEST(record_reader, seek_begins_a_block)
{
    std::istringstream in(three_blocks());
    record_reader reader(*in.rdbuf());
    sample s{};
    ASSERT_EQ(reader.next(s).step, record_step::record);
    // Byte 240 is the second record of block 1001, with El 1.5. One record of date 1000 has been
    // read by now, so a reader that still compared dates with it would report end_of_block here.
    ASSERT_EQ(reader.seek(4 * 60), 0);
    EXPECT_EQ(reader.next(s).step, record_step::record);  // not the end of block 0
    EXPECT_EQ(s.YMD, 1001);
    EXPECT_EQ(s.El, 1.5);
    EXPECT_EQ(reader.next(s).step, record_step::end_of_block);
    // A record ends after its last field. The newline stays unread until the next call, so the
    // offset is 359 and not 360.
    EXPECT_EQ(reader.offset(), 6 * 60 - 1);
}

// A seek inside the data read ahead takes it from there; one past it, or
// back before it, reads the stream again: the same records either way.
TEST(record_reader, seek_inside_and_outside_the_data_read_ahead)
{
    std::string text;
    // The dates change after 100 records and El grows in steps of 0.5 within a date, so the two
    // together identify a record. Halves are exact in binary, which lets El be compared with
    // EXPECT_EQ.
    for (int k = 0; k < 3000; ++k)  // 180 kB, past the reader's 64 KiB read-ahead
        text += test_support::record(1000 + k / 100, k % 100, k % 100 * 0.5);
    std::istringstream in(text);
    record_reader reader(*in.rdbuf());
    sample s{};
    // The order matters, as each seek starts from where the one before left the reader. Record
    // 2500 is at byte 150000, beyond the first 65536; record 2600 is 6000 bytes further on, within
    // one read-ahead of it.
    const struct {
        int record;
        const char* where;
    } seeks[] = {{1, "read ahead"}, {2500, "past the read-ahead"}, {2600, "read ahead again"}, {0, "back"}};
    for (const auto& c : seeks) {
        ASSERT_EQ(reader.seek(std::int64_t(c.record) * 60), 0) << c.where;
        ASSERT_EQ(reader.next(s).step, record_step::record) << c.where;
        EXPECT_EQ(s.YMD, 1000 + c.record / 100) << c.where;
        EXPECT_EQ(s.El, c.record % 100 * 0.5) << c.where;
        // 59 and not 60, because the record's newline is still unread.
        EXPECT_EQ(reader.offset(), std::int64_t(c.record) * 60 + 59) << c.where;
    }
}

struct failure_case {
    const char* name;
    std::string text;
    year_file::read_failure kind;
    std::int64_t offset;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

class reader_failure : public testing::TestWithParam<failure_case> {};

TEST_P(reader_failure, is_a_value_with_its_offset)
{
    const failure_case& c = GetParam();
    std::istringstream in(c.text);
    record_reader reader(*in.rdbuf());
    sample s{};
    year_file::read_status r{};
    // Rows with a good first record give it the same date, 1, as the broken one. The
    // integer_overflow row fails on the first call.
    do
        r = reader.next(s);
    while (r.step == record_step::record);
    // The loop also stops at end_of_block and end_of_data, so the step is checked before the
    // error's fields are compared.
    ASSERT_EQ(r.step, record_step::error);
    EXPECT_EQ(r.error.kind, c.kind);
    EXPECT_EQ(r.error.offset, c.offset);
    // These failures lie in the text, not in reading the stream, so no system error number goes
    // with them.
    EXPECT_EQ(r.error.system_error, 0);
}

// Offsets count from the start of the data, past the good record's 60 bytes. A malformed field is
// reported at the character where its number stops: the x at 60 + 4 = 64, the space after the sign
// at 67, the end of the ten digits at 10. A record cut short is reported at the end of the data,
// so "1 0 0 1e-" gives 60 + 9 = 69.
INSTANTIATE_TEST_SUITE_P(
    records, reader_failure,
    testing::Values(failure_case{"word_for_a_number", test_support::record(1, 0, 1) + "1 0 x", year_file::read_failure::malformed, 64},
                    failure_case{"cut_short", test_support::record(1, 0, 1) + "1 0 0 0", year_file::read_failure::cut_short, 67},
                    // The data ending inside a number, after characters
                    // that only begin one, is a record cut short too.
                    failure_case{"cut_short_after_a_sign", test_support::record(1, 0, 1) + "1 0 0 -",
                                 year_file::read_failure::cut_short, 67},
                    failure_case{"cut_short_after_a_plus", test_support::record(1, 0, 1) + "1 0 0 +",
                                 year_file::read_failure::cut_short, 67},
                    failure_case{"cut_short_after_an_integers_sign", test_support::record(1, 0, 1) + "1 -",
                                 year_file::read_failure::cut_short, 63},
                    failure_case{"cut_short_after_the_last_fields_sign", test_support::record(1, 0, 1) + "1 0 0 0 0 0 0 -",
                                 year_file::read_failure::cut_short, 75},
                    failure_case{"cut_short_in_an_exponent", test_support::record(1, 0, 1) + "1 0 0 1e-",
                                 year_file::read_failure::cut_short, 69},
                    failure_case{"cut_short_after_a_point", test_support::record(1, 0, 1) + "1 0 0 .",
                                 year_file::read_failure::cut_short, 67},
                    failure_case{"sign_before_a_space", test_support::record(1, 0, 1) + "1 0 0 - 0 0 0 0\n",
                                 year_file::read_failure::malformed, 67},
                    failure_case{"integer_overflow", "2147483648 0 0 0 0 0 0 0\n", year_file::read_failure::malformed, 10}),
    test_support::row_name());

TEST(record_reader, put_last_is_formatted_insertion)
{
    // Both lines have the same date, so the second next gives record and not end_of_block.
    std::istringstream in("20260101 5 -12.3456789 1.5e7 0.5 0.0001 0.00001 123456.7\n"
                          "20260101 120000 2461041.500000 384400.125 +01.50000000 180.00000 0.500000 090.000000\n");
    record_reader reader(*in.rdbuf());
    sample s{};
    char text[year_file::record_text_max];
    ASSERT_EQ(reader.next(s).step, record_step::record);
    // put_last returns the end of what it wrote, and the string is built from that range, so no
    // terminating null is needed. Numbers have six significant digits, as a stream gives by
    // default: 123456.7 becomes 123457, and 0.00001 turns to an exponent while 0.0001 does not.
    EXPECT_EQ(std::string(text, reader.put_last(text, s)), "20260101 5 -12.3457 1.5e+07 0.5 0.0001 1e-05 123457");
    ASSERT_EQ(reader.next(s).step, record_step::record);
    // The input's plus sign, leading zeros and trailing zeros are gone, and the integer 120000 is
    // written in full whatever its size.
    EXPECT_EQ(std::string(text, reader.put_last(text, s)), "20260101 120000 2.46104e+06 384400 1.5 180 0.5 90");
}

}  // namespace
