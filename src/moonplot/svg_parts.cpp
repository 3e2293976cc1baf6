/*
 * Builds SVG markup as plain strings and measures text in order to lay it out. No state is kept
 * between calls: each element function returns its markup, and the caller joins the pieces in
 * drawing order. Coordinates pass through num, and shown words pass through escaped inside text.
 * Measuring decodes UTF-8 one character at a time, sums font advances and scales them to pixels;
 * wrapping, cutting and the legend all rest on that sum. open_svg must come first, and it leaves
 * its style element open for the caller to add classes and close.
 */
#include "svg_parts.hpp"

#include "shown.hpp"

#include <cmath>
#include <cstdio>

namespace moonplot::svg {
namespace {

// DejaVu Sans's advances in 1/2048 em (its units per em) for U+0020 to
// U+007E, Book and Bold, from the font's hmtx table.
constexpr unsigned short book_ascii[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,  1303, 1303, 1303,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294,
    1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403,
    1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186,
    569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr unsigned short bold_ascii[95] = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};

// The signs the pictures write beyond ASCII: code point, Book, Bold.
struct sign_width {
    // In Unicode scalar values, as code_at returns them, not UTF-8 bytes. The table is searched
    // from the start, so its order carries no meaning.
    char32_t code;
    unsigned short book, bold;
};
constexpr sign_width signs[] = {
    {0xb0, 1024, 1024},   // degree
    {0xb7, 651, 778},     // middle dot
    {0xb9, 821, 897},     // superscript one
    {0xb2, 821, 897},     // superscript two
    {0x2013, 1024, 1024}, // en dash
    {0x2014, 2048, 2048}, // em dash
    {0x2026, 2048, 2048}, // ellipsis
    {0x2192, 1716, 1716}, // rightwards arrow
    {0x2212, 1716, 1716}, // minus
    {0xfffd, 2100, 2280}, // replacement character
};

// The code point of the UTF-8 character at s[i], and its length (1 for a
// byte that starts none: shown_text has made such bytes U+FFFD already).
char32_t code_at(const std::string& s, std::size_t i, std::size_t& n)
{
    // n is set to at least 1 on each path, which the loops that step by n need in order to end.
    n = shown::utf8_length(s, i);
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (n <= 1) {
        n = 1;
        return c < 0x80 ? c : 0xfffd;
    }
    // The mask strips the length bits of the lead byte, and each later byte adds six bits. For the
    // en dash, bytes E2 80 93 with n = 3: E2 & 0F = 2, then 0x80, then 0x2013.
    char32_t code = c & (0xff >> (n + 1));
    for (std::size_t k = 1; k < n; ++k)
        code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    return code;
}

// Whether a code point is set an em wide: the East Asian wide blocks.
bool wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1faff) || (c >= 0x20000 && c <= 0x3fffd);
}

// The advance in 1/2048 em, looked up from the most exact source to the roughest: the ASCII
// tables, the signs, the wide blocks, then a digit's width. Both ASCII tables are indexed by c -
// 0x20, so they must keep 95 entries in code point order.
double advance(char32_t c, bool bold)
{
    if (c >= 0x20 && c < 0x7f)
        return bold ? bold_ascii[c - 0x20] : book_ascii[c - 0x20];
    for (const sign_width& s : signs)
        if (s.code == c)
            return bold ? s.bold : s.book;
    if (wide(c))
        return 2048;
    return bold ? 1425 : 1303;
}

// The words of a phrase, split at its spaces.
std::vector<std::string> words_of(const std::string& s)
{
    std::vector<std::string> out;
    std::string word;
    for (const char c : s) {
        if (c == ' ') {
            // Skipping empty words makes a run of spaces count as one and drops those at either
            // end; a phrase of nothing but spaces gives no words.
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        out.push_back(word);
    return out;
}

// The longest start of the text that fits in width with "…" after it.
std::string cut_to_width(const std::string& word, double width, double px, bool bold)
{
    std::string out;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t n;
        code_at(word, i, n);
        // The ellipsis is measured with every trial, so the result fits once it is added. Steps
        // are whole characters, so no UTF-8 sequence is split. If not even one character fits, the
        // ellipsis is returned alone, whatever its width.
        if (text_width(out + word.substr(i, n) + "\u2026", px, bold) > width)
            break;
        out += word.substr(i, n);
        i += n;
    }
    return out + "\u2026";
}

// Pieces no line may cut: the phrases, or where one is wider than a line
// its words (each joined to the next by a space), a word wider than a line
// cut short.
struct piece {
    std::string text;
    // Tells wrapped what to put before this piece when it continues a line: the separator if true,
    // a single space if it is a later word of a broken phrase.
    bool starts_phrase;
};

std::vector<piece> pieces_of(const std::vector<std::string>& phrases, double width, double px, bool bold)
{
    std::vector<piece> out;
    for (const std::string& p : phrases) {
        if (text_width(p, px, bold) <= width) {
            out.push_back({p, true});
            continue;
        }
        bool first = true;
        for (const std::string& w : words_of(p)) {
            out.push_back({text_width(w, px, bold) <= width ? w : cut_to_width(w, width, px, bold), first});
            first = false;
        }
    }
    return out;
}

}  // namespace

std::string num(double v)
{
    char buf[32];
    // The decimal mark follows the C library's numeric locale. It has to be a point, because SVG
    // numbers use one and the curve's point list separates x from y with a comma.
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string escaped(const std::string& s)
{
    std::string out;
    for (const char c : shown::shown_text(s)) {
        // One pass over the bytes, so the ampersand of an entity just written is not escaped
        // again. Bytes of multi-byte UTF-8 characters are 0x80 or above and cannot match these
        // ASCII signs.
        if (c == '&' || c == '<' || c == '>' || c == '"')
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;";
        else
            out += c;
    }
    return out;
}

std::string text(double x, double y, const char* anchor, const std::string& cls, const std::string& s,
                 const std::string& id)
{
    // Of the strings, s alone is escaped; id, anchor and cls go in as they are, so callers must
    // pass values that are valid inside a quoted attribute.
    return "<text" + (id.empty() ? "" : " id=\"" + id + "\"") + " x=\"" + num(x) + "\" y=\"" + num(y) +
           "\" text-anchor=\"" + anchor + "\" class=\"" + cls + "\">" + escaped(s) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* cls)
{
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
           "\" class=\"" + cls + "\"/>\n";
}

// attrs is written unescaped and may be empty, as it is for the rectangles inside clip paths,
// which need no styling.
std::string rect(double x, double y, double w, double h, const std::string& attrs)
{
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) + "\" " +
           attrs + "/>\n";
}

std::string open_svg(double width, double height)
{
    // Whole units, as the pictures' sizes are: the pixels of a PNG.
    const std::string w = std::to_string(std::lround(width)), h = std::to_string(std::lround(height));
    // The viewBox repeats the rounded size, so one user unit is one pixel. The font sizes below
    // must agree with the px values passed to text_width, such as 16 bold for titles and 11 for
    // ticks; changing one without the other makes lines wrap or collide in the wrong places.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\">\n"
           "<style>\n"
           "text { font-family: 'DejaVu Sans', 'Liberation Sans', Arial, sans-serif; font-size: 12px; fill: #222; }\n"
           ".title { font-size: 16px; font-weight: bold; }\n"
           ".subtitle { font-size: 13px; fill: #444; }\n"
           ".tick { font-size: 11px; fill: #555; }\n"
           ".axis { font-size: 12px; fill: #444; }\n"
           ".note { font-size: 15px; fill: #555; font-style: italic; }\n"
           ".grid { stroke: #c9cfd6; stroke-width: 0.6; }\n"
           ".frame { fill: none; stroke: #888; stroke-width: 0.8; }\n"
           ".halo { paint-order: stroke; stroke: #fff; stroke-opacity: 0.85; stroke-width: 4px; stroke-linejoin: round; }\n"
           ".swatch { stroke: #888; stroke-width: 0.6; }\n"
           ".clock-change { stroke: #5a4a2a; stroke-width: 1.2; stroke-dasharray: 3 3; }\n"
           ".phase-dark { fill: #2b2f3a; stroke: #2b2f3a; stroke-width: 1; }\n"
           ".phase-light { fill: #fff6d8; stroke: #2b2f3a; stroke-width: 1; }\n"
           ".light-day { fill: #f6f9fd; }\n"
           ".light-civil { fill: #dbe5f2; }\n"
           ".light-nautical { fill: #c0cee4; }\n"
           ".light-astronomical { fill: #a7b7d4; }\n"
           ".light-night { fill: #8e9fc2; }\n";
}

// Takes the text before escaping: an ampersand counts as one glyph, not as the five characters of
// its entity. Two digits in Book at 12 px give 2606 * 12 / 2048, about 15.27 units.
double text_width(const std::string& s, double px, bool bold)
{
    double units = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n;
        units += advance(code_at(s, i, n), bold);
        i += n;
    }
    return units * px / 2048;
}

std::vector<std::string> wrapped(const std::vector<std::string>& phrases, const std::string& sep, double width,
                                 double px, bool bold)
{
    std::vector<std::string> lines;
    std::string line_text;
    for (const piece& p : pieces_of(phrases, width, px, bold)) {
        const std::string joined = line_text.empty() ? p.text : line_text + (p.starts_phrase ? sep : " ") + p.text;
        // The first piece of a line is taken without a check, since pieces_of has already cut it
        // to the width. When a line breaks, the separator is dropped rather than left at either
        // end.
        if (line_text.empty() || text_width(joined, px, bold) <= width) {
            line_text = joined;
            continue;
        }
        lines.push_back(line_text);
        line_text = p.text;
    }
    if (!line_text.empty())
        lines.push_back(line_text);
    return lines;
}

std::string fitted(const std::string& s, double width, double px, bool bold)
{
    if (text_width(s, px, bold) <= width)
        return s;
    const std::string cut = cut_to_width(s, width, px, bold);  // inside whatever word the line ends in
    const std::size_t space = cut.rfind(' ');
    // With a width of 790, the words before the last space must fill at least 395 units; otherwise
    // the cut inside the word stands. Text up to that space is shorter than the first cut, so it
    // still fits with its ellipsis.
    if (space != std::string::npos && text_width(cut.substr(0, space), px, bold) >= width / 2)
        return cut.substr(0, space) + "\u2026";
    return cut;
}

std::string weekday_name(const calendar::civil_date& d)
{
    // 1 January 1970 was a Thursday.
    static const char* const names[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    const std::int64_t n = calendar::days_from_civil(d);
    // The remainder is negative for dates before 1970, hence the second step: 31 December 1969 is
    // day -1, which gives index 6, Wednesday.
    return names[((n % 7) + 7) % 7];
}

std::string month_name(std::int32_t month)
{
    const std::string words = calendar::long_date_text({2000, month, 1});  // "1 March 2000"
    // Drops "1 " in front and " 2000" behind, 7 characters in all, which is why the date passed
    // has a one-digit day and a four-digit year.
    return words.substr(2, words.size() - 7);
}

const char* band_class(sky::light band)
{
    switch (band) {
    case sky::light::day: return "light-day";
    case sky::light::civil: return "light-civil";
    case sky::light::nautical: return "light-nautical";
    case sky::light::astronomical: return "light-astronomical";
    case sky::light::night: return "light-night";
    }
    // Reached for a value outside the enumerators above. The names returned must match the classes
    // in open_svg's style, or the band loses its fill.
    return "";
}

// y is read as well as written: it comes in as the first baseline and stays there if the entries
// fit on one line or there are none.
std::string legend_lines(const std::vector<legend_entry>& entries, double x, double& y, double width, double step)
{
    constexpr double swatch = 14, gap = 5, between = 16, px = 11;
    std::string out;
    double at = x;
    bool first = true;
    for (const legend_entry& e : entries) {
        const double w = (e.swatch_class.empty() ? 0 : swatch + gap) + text_width(e.words, px, false);
        // The first entry never wraps, so one wider than the line runs past it instead of leaving
        // an empty line above. at already includes the 16-unit space: with x = 0, width 300 and
        // entries of 140, the second starts at 156 and ends at 296, and the third wraps.
        if (!first && at + w > x + width) {
            y += step;
            at = x;
        }
        if (!e.swatch_class.empty()) {
            out += rect(at, y - 10, swatch, 12, "class=\"" + e.swatch_class + " swatch\"");
            at += swatch + gap;
        }
        out += text(at, y, "start", "tick", e.words);
        at += text_width(e.words, px, false) + between;
        first = false;
    }
    return out;
}

std::string phase_disc(sky::lunar_kind kind, double cx, double cy, double r, bool south, const std::string& id)
{
    const std::string c = num(cx), y = num(cy), rr = num(r);
    const std::string ident = id.empty() ? "" : " id=\"" + id + "\"";
    // The id goes on the circle and not on a quarter's path, so it stays unique in the document.
    const std::string disc = "<circle" + ident + " cx=\"" + c + "\" cy=\"" + y + "\" r=\"" + rr + "\" class=\"";
    if (kind == sky::lunar_kind::new_moon)
        return disc + "phase-dark\"/>\n";
    if (kind == sky::lunar_kind::full_moon)
        return disc + "phase-light\"/>\n";
    // A quarter: the disc light, its dark half drawn over it. North of the
    // equator the first quarter is lit on the right, so its left half is
    // dark; the last quarter the reverse; south of it, mirrored.
    const bool dark_left = (kind == sky::lunar_kind::first_quarter) != south;
    const std::string top = num(cy - r), bottom = num(cy + r);
    // The arc runs from the top of the disc to its bottom, and Z closes it along the vertical
    // diameter. Sweep flag 0 goes counter-clockwise, through the left side; 1 goes through the
    // right.
    return disc + "phase-light\"/>\n<path d=\"M " + c + " " + top + " A " + rr + " " + rr + " 0 0 " +
           (dark_left ? "0" : "1") + " " + c + " " + bottom + " Z\" class=\"phase-dark\"/>\n";
}

}  // namespace moonplot::svg
