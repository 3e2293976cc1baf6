/*
 * Turns numbers, places and header lines into display text. utf8_length judges one sequence at a
 * time and shown_text replaces what it rejects, while numbers go through fixed_text, which the
 * place text trims and the degree text signs. header_title joins such pieces into one line but
 * leaves the header's bytes as they are, so read_table passes its result through shown_text.
 */
#include "shown.hpp"

#include "calendar.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace shown {
namespace {

// x with `decimals` decimals, trailing zeros (and a bare point) removed.
std::string trimmed(double x, int decimals)
{
    std::string s = fixed_text(x, decimals);
    // Without a point the zeros count: "100" would shrink to "1". With one, 46 at one decimal goes
    // from "46.0" to "46." to "46".
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    // -0.04 at one decimal arrives as "-0.0" and is trimmed to "-0".
    return s == "-0" ? "0" : s;
}

std::string hemisphere_degrees(double v, const char* positive, const char* negative)
{
    // The letter carries the sign: -0.0005 with "W" as negative gives "0.0005° W", and zero takes
    // the positive letter.
    return trimmed(std::fabs(v), 6) + "\u00b0 " + (v < 0 ? negative : positive);
}

}  // namespace


std::size_t utf8_length(const std::string& s, std::size_t i)
{
    const unsigned char c = s[i];
    // Bytes 0x80 to 0xc1 and 0xf5 up cannot lead: they are continuations, overlong two-byte forms
    // or values past U+10FFFF.
    const std::size_t n = c < 0x80 ? 1 : c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
            return 0;
    // The length check above guarantees s[i + 1] for a longer sequence; the fallback serves a
    // one-byte character at the end of s.
    const unsigned char d = s[i + 1 < s.size() ? i + 1 : i];
    if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d >= 0xa0) || (c == 0xf0 && d < 0x90) || (c == 0xf4 && d >= 0x90))
        return 0;  // overlong, a surrogate, or past U+10FFFF
    if (c == 0xef && d == 0xbf && static_cast<unsigned char>(s[i + 2]) >= 0xbe)
        return 0;  // U+FFFE and U+FFFF
    return n;
}

std::string shown_text(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8_length(s, i);
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // C1 controls are U+0080 to U+009F: 0xc2 0x80 to 0xc2 0x9f.
        const bool control = (n == 1 && (c < 0x20 || c == 0x7f)) ||
                             (n == 2 && c == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0);
        if (n == 0 || control)
            out += "\ufffd";
        else
            out.append(s, i, n);
        // A malformed lead is skipped one byte at a time, so a well-formed character right after
        // it survives.
        i += n ? n : 1;
    }
    return out;
}

std::size_t display_width(const std::string& s)
{
    std::size_t n = 0;
    for (const unsigned char c : s)
        n += (c & 0xc0) != 0x80;
    return n;
}

std::string fixed_text(double v, int decimals)
{
    // Room for any double: 309 digits before the point, 40 after.
    char buf[360];
    // A sign, 309 digits, the point and 40 decimals take 351 characters, within the buffer.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ec == std::errc() ? r.ptr : buf);
}

std::string degrees_text(double v, int decimals)
{
    // -0.04 at one decimal scales to -0.4, which rounds to zero, so no minus is put before "0.0".
    const bool negative = v < 0 && std::round(v * std::pow(10, decimals)) != 0;
    return (negative ? "\u2212" : "") + fixed_text(std::fabs(v), decimals) + "\u00b0";
}

std::string place_text(const year_file::place& where)
{
    return hemisphere_degrees(where.lat_deg, "N", "S") + ", " + hemisphere_degrees(where.lon_deg, "E", "W") + ", " +
           trimmed(where.height_m, 1) + " m";
}

std::string header_text(const std::string& line)
{
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

std::string header_title(const std::string& line, const year_file::year_header& h, const std::string& zone_name)
{
    // A zone name wins over the header's offset, which is in minutes, hence the factor 60.
    const std::string times = !zone_name.empty() ? "; times " + zone_name
                              : h.utc_offset_min ? "; times " + calendar::utc_offset_text(*h.utc_offset_min * 60)
                                                 : "";
    // With no place the header line is itself the title, and only a zone given by name is added to
    // it.
    if (!h.where)
        return header_text(line) + (zone_name.empty() ? "" : times);
    std::string title = "Moon at " + place_text(*h.where) + times;
    if (h.step_s)
        title += "; step " + std::to_string(*h.step_s) + " s";
    return title;
}

}  // namespace shown
