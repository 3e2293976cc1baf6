#include "table_format.hpp"

#include "calendar.hpp"
#include "date_view.hpp"

#include <cstdio>
#include <vector>

namespace moontable {
namespace {

using almanac::all_day;
using almanac::kind;

// The cells of one line in column order; an empty cell for a missing value.
struct row_cells {
    std::string date, rise, rise_az, culm, culm_el, transit, transit_el, set, set_az, fraction, sky;
};

std::string fixed(double x, int decimals, const char* unit)
{
    return date_view::degrees_text(x, decimals, unit, false);
}

// The k-th event of a kind on a day, or null.
const almanac::event* nth(const almanac::civil_day& d, kind what, std::size_t k)
{
    for (const almanac::event& e : d.events)
        if (e.what == what && k-- == 0)
            return &e;
    return nullptr;
}

std::size_t lines_of(const almanac::civil_day& d)
{
    std::size_t n = 1;
    for (const kind k : {kind::rise, kind::set, kind::culmination, kind::transit})
        while (nth(d, k, n))
            ++n;
    return n;
}

const char* sky_text(all_day s)
{
    switch (s) {
    case all_day::up:
        return "up";
    case all_day::down:
        return "down";
    case all_day::undecided:
        return "?";
    default:
        return "";
    }
}

// Line k of a day; unit follows each angle ("°" in the text, nothing in TSV).
row_cells cells(const month_table& t, const almanac::civil_day& d, std::size_t k, bool seconds, const char* unit)
{
    row_cells c{year_file::iso_date_text(d.date), {}, {}, {}, {}, {}, {}, {}, {}, fixed(d.fraction, 2, ""), sky_text(d.sky)};
    auto put = [&](kind what, std::string& time, std::string* angle, int decimals) {
        if (const almanac::event* e = nth(d, what, k)) {
            time = almanac::clock_text(t.zone, *e, seconds);
            if (angle)
                *angle = fixed(e->value, decimals, unit);
        }
    };
    put(kind::rise, c.rise, &c.rise_az, 0);
    put(kind::culmination, c.culm, &c.culm_el, 1);
    put(kind::transit, c.transit, &c.transit_el, 1);
    put(kind::set, c.set, &c.set_az, 0);
    return c;
}

std::string left(const std::string& s, std::size_t w)
{
    return s + std::string(w > date_view::display_width(s) ? w - date_view::display_width(s) : 0, ' ');
}

std::string right(const std::string& s, std::size_t w)
{
    return std::string(w > date_view::display_width(s) ? w - date_view::display_width(s) : 0, ' ') + s;
}

const char* const dash = "\u2014";

// What an empty time cell shows on line k of a day: on the first line the
// mark of a day without a rise or set, "?" on a date the samples do not
// cover, else "—"; nothing on a second line.
std::string missing(const almanac::civil_day& d, std::size_t k, bool crossing)
{
    if (k > 0)
        return "";
    if (!d.complete)
        return "?";
    if (crossing && (d.sky == all_day::up || d.sky == all_day::down))
        return sky_text(d.sky);
    return dash;
}

std::string text_line(const almanac::civil_day& d, std::size_t k, row_cells c, std::size_t tw)
{
    auto time = [&](const std::string& v, bool crossing) { return left(v.empty() ? missing(d, k, crossing) : v, tw); };
    if (k > 0)
        c.date = c.fraction = "";
    std::string line = left(c.date, 10) + "  " + time(c.rise, true) + " " + right(c.rise_az, 4) + "  " +
                       time(c.culm, false) + " " + right(c.culm_el, 5) + "  " + time(c.transit, false) + "  " +
                       time(c.set, true) + " " + right(c.set_az, 4) + "  " + right(c.fraction, 5);
    line.erase(line.find_last_not_of(' ') + 1);
    return line + '\n';
}

const char* kind_name(kind k)
{
    switch (k) {
    case kind::rise:
        return "rise";
    case kind::set:
        return "set";
    case kind::culmination:
        return "culmination";
    default:
        return "transit";
    }
}

}  // namespace

std::string text_table(const month_table& t, bool seconds)
{
    const std::size_t tw = seconds ? 8 : 5;
    std::string out = t.title + "\n";
    out += "\u2014 none on the date; up, down: above, below the horizon all day; ? undecided\n";
    out += left("date", 10) + "  " + left("rise", tw) + " " + right("az", 4) + "  " + left("culm.", tw) + " " +
           right("el", 5) + "  " + left("transit", tw) + "  " + left("set", tw) + " " + right("az", 4) + "  " +
           right("illum", 5) + "\n";
    for (std::size_t i = 0; i < t.days.size(); ++i) {
        const almanac::civil_day& d = t.days[i];
        if (i > 0 && d.date.month != t.days[i - 1].date.month)
            out += '\n';
        for (std::size_t k = 0; k < lines_of(d); ++k)
            out += text_line(d, k, cells(t, d, k, seconds, "\u00b0"), tw);
    }
    if (!t.undecided.empty())
        out += "? " + t.undecided + "\n";
    return out;
}

std::string tsv_table(const month_table& t)
{
    std::string out = "date\trise\trise_az\tculmination\tculmination_el\ttransit\ttransit_el\tset\tset_az\t"
                      "illuminated\tall_day\n";
    for (const almanac::civil_day& d : t.days)
        for (std::size_t k = 0; k < lines_of(d); ++k) {
            const row_cells c = cells(t, d, k, true, "");
            for (const std::string* f : {&c.date, &c.rise, &c.rise_az, &c.culm, &c.culm_el, &c.transit,
                                         &c.transit_el, &c.set, &c.set_az, &c.fraction})
                out += *f + '\t';
            out += c.sky + '\n';
        }
    return out;
}

std::string event_lines(const month_table& t)
{
    std::string out;
    for (const almanac::civil_day& d : t.days)
        for (const almanac::event& e : d.events)
            out += civil_time::rfc3339(civil_time::to_civil(t.zone, e.second)) + '\t' + kind_name(e.what) + '\t' +
                   fixed(e.value, 1, "") + '\n';
    return out;
}

}  // namespace moontable
