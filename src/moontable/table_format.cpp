#include "table_format.hpp"

#include <cstdio>
#include <vector>

namespace moontable {
namespace {

// The cells of one row in column order; an empty cell for a missing value.
struct row_cells {
    std::string date, rise, rise_az, culm, culm_el, set, set_az, fraction;
};

std::string fixed(double x, int decimals, const char* unit)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f%s", decimals, x, unit);
    return buf;
}

// unit follows each angle: "°" in the text table, nothing in TSV.
row_cells cells(const table_row& r, bool seconds, const char* unit)
{
    using moonrise::clock_text;
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", int(r.year), int(r.month), int(r.day));
    row_cells c{date, {}, {}, {}, {}, {}, {}, fixed(r.fraction, 2, "")};
    if (r.info.rise) {
        c.rise = clock_text(r.info.rise_at.HMS, seconds);
        c.rise_az = fixed(r.info.rise_at.Az, 0, unit);
    }
    if (r.info.culmination) {
        c.culm = clock_text(r.info.culmination_at.HMS, seconds);
        c.culm_el = fixed(r.info.culmination_at.El, 1, unit);
    }
    if (r.info.setting) {
        c.set = clock_text(r.info.setting_at.HMS, seconds);
        c.set_az = fixed(r.info.setting_at.Az, 0, unit);
    }
    return c;
}

// Columns on a terminal: UTF-8 continuation bytes take none.
std::size_t width(const std::string& s)
{
    std::size_t n = 0;
    for (const unsigned char c : s)
        n += (c & 0xc0) != 0x80;
    return n;
}

std::string left(const std::string& s, std::size_t w)
{
    return s + std::string(w > width(s) ? w - width(s) : 0, ' ');
}

std::string right(const std::string& s, std::size_t w)
{
    return std::string(w > width(s) ? w - width(s) : 0, ' ') + s;
}

const char* const dash = "\u2014";

// One aligned line: a time column is as wide as its times, an angle
// column as wide as "359°" or "89.9°", two spaces between events.
std::string text_line(const row_cells& c, std::size_t tw)
{
    auto time = [&](const std::string& t) { return left(t.empty() ? dash : t, tw); };
    std::string line = left(c.date, 10) + "  " + time(c.rise) + " " + right(c.rise_az, 4) + "  " + time(c.culm) +
                       " " + right(c.culm_el, 5) + "  " + time(c.set) + " " + right(c.set_az, 4) + "  " +
                       right(c.fraction, 5);
    line.erase(line.find_last_not_of(' ') + 1);
    return line + '\n';
}

}  // namespace

std::string text_table(const month_table& t)
{
    const std::size_t tw = t.seconds ? 8 : 5;
    std::string out = t.title + "\n";
    out += left("date", 10) + "  " + left("rise", tw) + " " + right("az", 4) + "  " + left("culm.", tw) + " " +
           right("el", 5) + "  " + left("set", tw) + " " + right("az", 4) + "  " + right("illum", 5) + "\n";
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        if (i > 0 && t.rows[i].month != t.rows[i - 1].month)
            out += '\n';
        out += text_line(cells(t.rows[i], t.seconds, "\u00b0"), tw);
    }
    return out;
}

std::string tsv_table(const month_table& t)
{
    std::string out = "date\trise\trise_az\tculmination\tculmination_el\tset\tset_az\tilluminated\n";
    for (const table_row& r : t.rows) {
        const row_cells c = cells(r, t.seconds, "");
        for (const std::string* f : {&c.date, &c.rise, &c.rise_az, &c.culm, &c.culm_el, &c.set, &c.set_az})
            out += *f + '\t';
        out += c.fraction + '\n';
    }
    return out;
}

}  // namespace moontable
