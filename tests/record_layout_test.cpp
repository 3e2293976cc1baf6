// The day scan on blocks whose records repeat one layout, as moongen's do:
// the reader takes such records by their layout, and must give for them,
// and for every record that breaks the layout at any character, what
// formatted extraction gives; and the reader over files whose layout
// changes while the fields it converts change record by record.
#include "field_subset.hpp"
#include "reference_scan.hpp"
#include "row_name.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Record i of a block: its date stamp and its place in the block.
using record_text = std::function<std::string(int ymd, int i)>;

std::string format(const char* f, int ymd, int i)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, f, ymd, i * 100, 2461041.5 + i * 0.000694, 363205.656 + i * 1.969,
                  -0.35 + 0.2 * i, 254.08428 + i * 0.22613, 0.835831 + i * 0.000061, 51.827264 + i * 0.010258);
    return buf;
}

// moongen's own widths; El's sign changes inside the block.
std::string moongen_record(int ymd, int i)
{
    return format("%08d %06d %.6f %.3f %+012.8f %09.5f %.6f %010.6f\n", ymd, i);
}

// The same with T, at offset 16, written as t.
std::string with_t(int ymd, int i, const std::string& t)
{
    return moongen_record(ymd, i).replace(16, 14, t);
}

struct layout_case {
    const char* name;
    record_text record;
};

void PrintTo(const layout_case& c, std::ostream* os) { *os << c.name; }

const layout_case layout_cases[] = {
    {"moongen", moongen_record},
    // 8 whole and 7 fraction digits: the most a layout field holds.
    {"widest_fields",
     [](int ymd, int i) { return with_t(ymd, i, "1234567" + std::to_string(i) + ".123456" + std::to_string(9 - i)); }},
    // No whole digits, no fraction digits, an unsigned El, tabs and CR LF.
    {"bare_points",
     [](int ymd, int i) {
         return std::to_string(ymd) + "\t00010" + std::to_string(i) + " ." + std::to_string(i) + "5 " +
                std::to_string(i) + ". 4" + std::to_string(i) + ".5 1.0 0.5 9\r\n";
     }},
    // Negative integers.
    {"negative_integers",
     [](int ymd, int i) { return format("-%08d -%06d %.6f %.3f %+012.8f %09.5f %.6f %010.6f\n", ymd, i); }},
    // A date of three digits: its 8 characters would begin before the
    // record, so no layout either.
    {"short_date",
     [](int ymd, int i) { return format("%d %06d %.6f %.3f %+012.8f %09.5f %.6f %010.6f\n", ymd % 1000, i); }},
    // Longer than a layout can be: read the plain way every time.
    {"too_long",
     [](int ymd, int i) { return format("%08d %06d %070.6f %.3f %+012.8f %09.5f %.6f %010.6f\n", ymd, i); }},
    // 9 whole digits, 9 fraction digits: no layout either.
    {"nine_whole",
     [](int ymd, int i) { return format("%08d %06d %.6f %013.3f %+012.8f %09.5f %.6f %010.6f\n", ymd, i); }},
    {"nine_fraction",
     [](int ymd, int i) { return format("%08d %06d %.6f %.3f %+013.9f %09.5f %.6f %010.6f\n", ymd, i); }},
    // 16 digits: past 2^53 from the fourth record on, where the layout's
    // exact conversion would no longer be exact.
    {"sixteen_digits",
     [](int ymd, int i) { return with_t(ymd, i, i < 3 ? "02461041.50000000" : "90782541.79105733"); }},
};

// Six records of one date and the first of the next.
std::string block(const record_text& record)
{
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += record(20260101, i);
    return text + record(20260102, 6);
}

std::string mismatch(const std::string& text)
{
    const test_support::reference_result want = test_support::reference_scan(text);
    std::istringstream in(text), again(text), all(text), some(text);
    const std::string scanned = test_support::scan_mismatch(want, in);
    const std::string sunk = scanned.empty() ? test_support::sink_mismatch(want, again) : scanned;
    // The almanac's fields: the layout path converts only these.
    const year_file::field_set almanac_fields =
        year_file::field_HMS | year_file::field_El | year_file::field_Az | year_file::field_FI;
    return sunk.empty() ? test_support::field_subset_mismatch(all, some, almanac_fields) : sunk;
}

class layouts : public testing::TestWithParam<layout_case> {};

TEST_P(layouts, read_as_formatted_extraction_reads_them)
{
    const std::string text = block(GetParam().record);
    ASSERT_EQ(test_support::reference_scan(text).end, year_file::scan_end::next_block);
    EXPECT_EQ(mismatch(text), "");
}

// Every character of the fourth record replaced, dropped or doubled: the
// records before it set the layout, the ones after it are read by it again.
TEST_P(layouts, a_record_that_breaks_the_layout_anywhere_reads_the_same)
{
    const std::string text = block(GetParam().record);
    std::size_t first = 0;
    for (int i = 0; i < 3; ++i)
        first += GetParam().record(20260101, i).size();
    const std::size_t last = first + GetParam().record(20260101, 3).size();
    for (std::size_t k = first; k < last; ++k) {
        for (const char c : std::string(" \t\n.+-e059x") + '\0') {
            std::string changed = text;
            changed[k] = c;
            ASSERT_EQ(mismatch(changed), "") << "byte " << k - first << " made " << int(c);
            ASSERT_EQ(mismatch(std::string(text).insert(k, 1, c)), "") << "byte " << int(c) << " before " << k - first;
        }
        ASSERT_EQ(mismatch(std::string(text).erase(k, 1)), "") << "byte " << k - first << " dropped";
    }
}

INSTANTIATE_TEST_SUITE_P(day_scan, layouts, testing::ValuesIn(layout_cases),
                         test_support::row_name());

struct changing_case {
    const char* name;
    std::string text;
};

void PrintTo(const changing_case& c, std::ostream* os) { *os << c.name; }

// n records of date ymd from record k on, by `record`.
std::string records(const record_text& record, int ymd, int k, int n)
{
    std::string text;
    for (int i = k; i < k + n; ++i)
        text += record(ymd, i % 6);
    return text;
}

const changing_case changing_cases[] = {
    // El's sign flips twice a date, and R's point moves: a new layout each
    // time, learnt again and read by.
    {"el_sign_and_r_point",
     records(moongen_record, 20260101, 0, 6) +
         records([](int ymd, int i) { return format("%08d %06d %.6f %.3f %+012.8f %09.5f %.6f %010.6f\n", ymd, i)
                                                  .replace(31, 10, "1363205.65"); },
                 20260102, 0, 6)},
    // The date's digits stay where a layout put them, a sign before them:
    // the same eight characters there, another date.
    {"date_gains_a_sign",
     records(moongen_record, 20260101, 0, 4) +
         records([](int ymd, int i) { return "-" + moongen_record(ymd, i); }, 20260101, 0, 4) +
         records([](int ymd, int i) { return "-" + moongen_record(ymd, i); }, 20260102, 0, 3)},
};

class changing_layouts : public testing::TestWithParam<changing_case> {};

// Record after record, another set of fields converted (as the almanac
// asks for T on a block's first record only): the steps, and the values of
// the fields converted, are formatted extraction's.
TEST_P(changing_layouts, read_as_formatted_extraction_reads_them)
{
    const year_file::field_set almanac = year_file::field_HMS | year_file::field_R | year_file::field_El |
                                         year_file::field_Az | year_file::field_FI | year_file::field_LG;
    const year_file::field_set sets[] = {year_file::all_fields, almanac | year_file::field_T, almanac,
                                         year_file::field_LG, 0, year_file::field_T | year_file::field_HMS,
                                         year_file::all_fields, year_file::field_El | year_file::field_FI};
    std::istringstream in(GetParam().text), reference(GetParam().text);
    year_file::record_reader reader(*in.rdbuf());
    std::int32_t block_date = 0;
    for (int k = 0;; ++k) {
        const year_file::field_set wanted = sets[k % std::size(sets)];
        reader.convert_only(wanted);
        year_file::sample got{}, want{};
        const year_file::read_status r = reader.next(got);
        if (!(reference >> want.YMD >> want.HMS >> want.T >> want.R >> want.El >> want.Az >> want.FI >> want.LG)) {
            ASSERT_EQ(r.step, year_file::record_step::end_of_data) << "record " << k;
            break;
        }
        const year_file::record_step step = k == 0 || want.YMD == block_date ? year_file::record_step::record
                                                                             : year_file::record_step::end_of_block;
        block_date = want.YMD;
        ASSERT_EQ(r.step, step) << "record " << k;
        ASSERT_EQ(reader.offset(), std::int64_t(reference.tellg())) << "record " << k;
        for (year_file::field_set bit = 1; bit <= year_file::field_LG; bit <<= 1) {
            if ((wanted | year_file::field_YMD) & bit) {
                ASSERT_TRUE(test_support::same_field(got, want, bit)) << "field " << bit << " of record " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(record_reader, changing_layouts, testing::ValuesIn(changing_cases),
                         test_support::row_name());

}  // namespace
