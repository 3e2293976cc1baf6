#include "table_format.hpp"

#include "calendar.hpp"
#include "date_view.hpp"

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
    return date_view::degrees_text(x, decimals, unit, false);
}

// unit follows each angle: "°" in the text table, nothing in TSV.
row_cells cells(const table_row& r, bool seconds, const char* unit)
{
    using date_view::clock_text;
    row_cells c{year_file::iso_date_text({r.year, r.month, r.day}), {}, {}, {}, {}, {}, {}, fixed(r.fraction, 2, "")};
    const year_file::last_events& e = r.events;
    if (e.rise) {
        c.rise = clock_text(e.rise->HMS, seconds);
        c.rise_az = fixed(e.rise->Az, 0, unit);
    }
    if (e.culmination) {
        c.culm = clock_text(e.culmination->HMS, seconds);
        c.culm_el = fixed(e.culmination->El, 1, unit);
    }
    if (e.setting) {
        c.set = clock_text(e.setting->HMS, seconds);
        c.set_az = fixed(e.setting->Az, 0, unit);
    }
    return c;
}

using date_view::display_width;

std::string left(const std::string& s, std::size_t w)
{
    return s + std::string(w > display_width(s) ? w - display_width(s) : 0, ' ');
}

std::string right(const std::string& s, std::size_t w)
{
    return std::string(w > display_width(s) ? w - display_width(s) : 0, ' ') + s;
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
