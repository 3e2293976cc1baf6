// The pictures' text: measured with DejaVu Sans's advances, set on lines
// that break only between phrases (or, for a phrase wider than a line,
// between its words), and cut only where one word is wider than a line.
#include "row_name.hpp"
#include "svg_parts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using moonplot::svg::fitted;
using moonplot::svg::text_width;
using moonplot::svg::wrapped;

// The font's own advances at 2048 units an em: "0" is 1303, "i" 569,
// "W" 2025; bold "0" 1425; a wide (CJK) character an em.
TEST(svg_parts, text_is_measured_by_the_fonts_advances)
{
    EXPECT_DOUBLE_EQ(text_width("0", 2048, false), 1303);
    EXPECT_DOUBLE_EQ(text_width("iW", 2048, false), 569 + 2025);
    EXPECT_DOUBLE_EQ(text_width("0", 2048, true), 1425);
    EXPECT_DOUBLE_EQ(text_width("\u00b0\u2014", 2048, false), 1024 + 2048);
    EXPECT_DOUBLE_EQ(text_width("\u6708", 2048, false), 2048);
    EXPECT_DOUBLE_EQ(text_width("", 12, false), 0);
    // r i s e, a space, 1 3 : 3 4: 10291 units at 12 px.
    EXPECT_DOUBLE_EQ(text_width("rise 13:34", 12, false), 10291 * 12 / 2048.0);
}

struct wrap_row {
    const char* name;
    std::vector<std::string> phrases;
    double width;  // at 10 px: a digit is 6.36 units
    std::vector<std::string> lines;
};

class wrapping : public testing::TestWithParam<wrap_row> {};

TEST_P(wrapping, breaks_between_phrases_then_words)
{
    const wrap_row& r = GetParam();
    const std::vector<std::string> lines = wrapped(r.phrases, " | ", r.width, 10, false);
    EXPECT_EQ(lines, r.lines);
    for (const std::string& l : lines)
        EXPECT_LE(text_width(l, 10, false), r.width) << l;
}

INSTANTIATE_TEST_SUITE_P(
    svg_parts, wrapping,
    testing::Values(
        wrap_row{"all_on_one_line", {"rise 01:47", "set 10:11"}, 500, {"rise 01:47 | set 10:11"}},
        wrap_row{"a_phrase_to_the_next_line_whole", {"rise 01:47 (134\u00b0)", "set 10:11 (225\u00b0)"}, 100,
                 {"rise 01:47 (134\u00b0)", "set 10:11 (225\u00b0)"}},
        wrap_row{"a_phrase_wider_than_a_line_breaks_between_its_words",
                 {"Moon at 48.8566\u00b0 N, 2.3522\u00b0 E, 35 m", "1 May"}, 100,
                 {"Moon at 48.8566\u00b0", "N, 2.3522\u00b0 E, 35 m", "1 May"}},
        // x is 5.92 units, the ellipsis 10: eight and it fill 57.3 of 60.
        wrap_row{"a_word_wider_than_a_line_is_cut", {"xxxxxxxxxxxxxxxxxxxxxxxx"}, 60, {"xxxxxxxx\u2026"}},
        wrap_row{"nothing", {}, 100, {}}),
    test_support::row_name());

// A title's place: whole when it fits, else cut after its last whole word
// that leaves room for the ellipsis, or inside a word that fills most of
// the line.
TEST(svg_parts, a_place_too_long_for_its_line_is_cut_after_a_word)
{
    EXPECT_EQ(fitted("Moon at Paris", 500, 10, false), "Moon at Paris");
    EXPECT_EQ(fitted("header of another program written long ago", 150, 10, false), "header of another program\u2026");
    // "a " keeps too little of the line: cut inside the word, 22 of its x.
    EXPECT_EQ(fitted("a " + std::string(40, 'x'), 150, 10, false), "a " + std::string(22, 'x') + "\u2026");
}

}  // namespace
