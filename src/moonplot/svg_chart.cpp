#include "svg_chart.hpp"

#include "calendar.hpp"
#include "clock_axis.hpp"
#include "svg_parts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace moonplot {
namespace {

using svg::num;
using svg::rect;
using svg::text;
using svg::text_width;

constexpr double day_s = 86400;
constexpr double title_px = 16, subtitle_px = 13;

// The chart's size and where its plot lies, in user units.
struct geometry {
    double width, left, right, top, height;  // height: the plot's, 24 hours of the clock
    double column;                           // a night's width
    double gap;                              // between two nights' columns
    double bar_from, bar_to;                 // the Moon's bar across a column, as fractions of it
};

// The classes of the charts beyond the shared ones: the Sun's light
// deeper than the day picture's pastels, so that the night reads as
// night and the dark hours darkest of all.
const char* const style =
    ".light-day { fill: #f4f1e6; }\n"
    ".light-civil { fill: #c9d3e6; }\n"
    ".light-nautical { fill: #8c9ec4; }\n"
    ".light-astronomical { fill: #56668f; }\n"
    ".light-night { fill: #2e3a62; }\n"
    ".dark { fill: #0b0f20; }\n"
    ".moon { fill: #ffe7a0; }\n"
    ".no-sun { fill: #d9dde3; }\n"
    ".undecided { fill: url(#hatch); }\n"
    ".hour-line { stroke: #8a8f99; stroke-opacity: 0.45; stroke-width: 0.6; }\n"
    ".phase-line { stroke: #d9661a; stroke-width: 1.6; }\n"
    ".split { stroke: #ffffff; stroke-width: 1; stroke-dasharray: 2 2; }\n"
    ".date { font-size: 11px; fill: #333; }\n"
    ".weekday { font-size: 9px; fill: #666; }\n"
    ".weekend { font-size: 9px; fill: #222; font-weight: bold; }\n"
    ".hours { font-size: 9px; fill: #0b0f20; }\n"
    ".phase-time { font-size: 9px; fill: #333; }\n"
    ".month { font-size: 11px; fill: #333; }\n";
// The eclipses' marks, in the style only of a chart that has one.
const char* const eclipse_style =
    ".eclipse-penumbral { fill: #c98a6b; stroke: #ffffff; stroke-width: 1; }\n"
    ".eclipse-partial { fill: #d9661a; stroke: #ffffff; stroke-width: 1; }\n"
    ".eclipse-total { fill: #8c1c12; stroke: #ffffff; stroke-width: 1; }\n";

// The hatch of what the samples leave undecided.
const char* const hatch =
    "<defs><pattern id=\"hatch\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
    "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#e9e4da\"/>"
    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#a99f8c\" stroke-width=\"2\"/></pattern></defs>\n";

// A stretch of a night drawn at one place of its column: from UTC second
// from to `to`, the clock `s` seconds past noon at `from`, across the
// whole column (half 0) or its left or right half (1, 2: the first and
// second time the clocks show an hour they go back over).
struct piece {
    double from, to, s;
    int half;
};

// The clock's seconds past noon at instant t in z, 0 to 86400.
double since_noon(const civil_time::zone& z, double t)
{
    const double s = civil_time::to_civil(z, std::int64_t(std::floor(t))).second_of_day - 43200.0;
    return s < 0 ? s + day_s : s;
}

// A night's pieces: one, unless the clocks change in it. Going forward
// they skip ahead (a gap in the column); going back they show the hour
// before the change again, which the column's halves hold side by side.
// A change of whole days (Samoa's) leaves the clock's time of day as it
// was.
std::vector<piece> pieces_of(const civil_time::zone& z, double start, double end)
{
    std::vector<piece> out;
    double t = start, s = since_noon(z, start);
    for (const clock_change& c : clock_changes(z, start, end)) {
        std::int32_t d = ((c.after_s - c.before_s) % 86400 + 86400) % 86400;
        if (d > 43200)
            d -= 86400;
        const double at_change = s + (c.t - t) + d;  // the clock past noon just after the change
        if (d >= 0) {
            out.push_back({t, c.t, s, 0});
        } else {
            const double again = std::max(t, c.t + d);  // the clock shows again what it showed from here
            out.push_back({t, again, s, 0});
            out.push_back({again, c.t, s + (again - t), 1});
            const double second_to = std::min(end, c.t - d);
            out.push_back({c.t, second_to, at_change, 2});
            t = second_to;
            s = at_change + (second_to - c.t);
            continue;
        }
        t = c.t;
        s = at_change;
    }
    out.push_back({t, end, s, 0});
    out.erase(std::remove_if(out.begin(), out.end(), [](const piece& p) { return !(p.to > p.from); }), out.end());
    return out;
}

// Down, in user units, of the clock's seconds past noon.
double y_of(const geometry& g, double s)
{
    return g.top + g.height * s / day_s;
}

// The rectangles of UTC seconds a to b in a night's column at x, across
// the fractions lo to hi of the column (of its half, in a split hour).
std::string span_rects(const geometry& g, const std::vector<piece>& pieces, double x, double a, double b, double lo,
                       double hi, const std::string& attrs)
{
    std::string out;
    for (const piece& p : pieces) {
        const double from = std::max(a, p.from), to = std::min(b, p.to);
        if (!(to > from))
            continue;
        const double share = p.half == 0 ? 1 : 0.5, off = p.half == 2 ? 0.5 : 0;
        const double w = g.column - g.gap;
        const double x0 = x + g.gap / 2 + w * (off + lo * share), x1 = x + g.gap / 2 + w * (off + hi * share);
        const double y0 = y_of(g, p.s + (from - p.from)), y1 = y_of(g, p.s + (to - p.from));
        out += rect(x0, y0, x1 - x0, y1 - y0, attrs);
    }
    return out;
}

// The y of instant t in a night: on the piece that holds it.
double y_at(const geometry& g, const std::vector<piece>& pieces, double t)
{
    for (const piece& p : pieces)
        if (t >= p.from && t < p.to)
            return y_of(g, p.s + (t - p.from));
    return y_of(g, pieces.empty() ? 0 : pieces.back().s + (t - pieces.back().from));
}

// "21:02–01:47, 04:10–06:45": spans in the zone's clock time.
std::string spans_words(const chart_input& in, const std::vector<almanac::time_span>& spans)
{
    std::string out;
    for (const almanac::time_span& s : spans)
        out += (out.empty() ? "" : ", ") + almanac::clock_text(in.zone, std::llround(s.from), false) + "\u2013" +
               almanac::clock_text(in.zone, std::llround(s.to), false);
    return out;
}

double seconds_of(const std::vector<almanac::time_span>& spans)
{
    double s = 0;
    for (const almanac::time_span& d : spans)
        s += d.to - d.from;
    return s;
}

// "6.9": hours to a tenth.
std::string hours_text(double seconds)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", seconds / 3600);
    return buf;
}

// The tooltip of a night: its dark hours and the Moon's.
std::string night_title(const chart_input& in, const chart_night& n)
{
    std::string t = "night of " + calendar::iso_date_text(n.date);
    if (!n.up)
        return t + ": not decided by the samples";
    if (n.decided_to < n.end)
        t += " (decided until " + almanac::clock_text(in.zone, std::llround(n.decided_to), false) + ")";
    if (!n.light.empty())
        t += "; dark " + (n.dark.empty() ? std::string("none") : spans_words(in, n.dark) + " (" +
                                                                 hours_text(seconds_of(n.dark)) + " h)");
    char lit[16];
    std::snprintf(lit, sizeof lit, "%.0f%%", n.fraction * 100);
    return t + "; Moon up " + (n.up->empty() ? std::string("never") : spans_words(in, *n.up)) + ", " + lit + " lit";
}

// A night's column: its light, its dark hours, the Moon, its marks.
std::string night_column(const geometry& g, const chart_input& in, const chart_night& n, double x)
{
    const std::vector<piece> pieces = pieces_of(in.zone, n.start, n.end);
    std::string out = "<g id=\"night-" + calendar::iso_date_text(n.date) + "\" class=\"night\">\n<title>" +
                      svg::escaped(night_title(in, n)) + "</title>\n";
    if (n.light.empty())
        out += span_rects(g, pieces, x, n.start, n.end, 0, 1, "class=\"no-sun\"");
    for (const almanac::sun_light& l : n.light)
        out += span_rects(g, pieces, x, l.from, l.to, 0, 1, std::string("class=\"") + svg::band_class(l.band) + "\"");
    for (const almanac::time_span& d : n.dark)
        out += span_rects(g, pieces, x, d.from, d.to, 0, 1, "class=\"dark\"");
    if (!n.up || n.decided_to < n.end)
        out += span_rects(g, pieces, x, n.up ? n.decided_to : n.start, n.end, 0, 1, "class=\"undecided\"");
    if (n.up) {
        char opacity[48];
        std::snprintf(opacity, sizeof opacity, "class=\"moon\" fill-opacity=\"%.2f\"", 0.12 + 0.88 * n.fraction);
        for (const almanac::time_span& u : *n.up)
            out += span_rects(g, pieces, x, u.from, u.to, g.bar_from, g.bar_to, opacity);
    }
    // An hour the clocks show twice: a line down the middle of the split.
    for (const piece& p : pieces)
        if (p.half == 1) {
            const double mid = x + g.column / 2;
            out += svg::line(mid, y_of(g, p.s), mid, y_of(g, p.s + (p.to - p.from)), "split");
        }
    if (!in.year)
        for (const chart_night::phase& p : n.phases) {
            const double y = y_at(g, pieces, double(p.second));
            out += svg::line(x + 1, y, x + g.column - 1, y, "phase-line");
        }
    // A mark stays visible in a year's narrow columns.
    for (const night_mark& m : n.marks) {
        const double y = y_at(g, pieces, m.t);
        out += "<circle cx=\"" + num(x + g.column / 2) + "\" cy=\"" + num(y) + "\" r=\"" +
               num(std::max(3.5, g.column / 3)) + "\" class=\"" + svg::escaped(m.cls) + "\"><title>" +
               svg::escaped(m.words) + "</title></circle>\n";
    }
    return out + "</g>\n";
}

// The clock's hours down both sides, every third labelled.
std::string hour_axis(const geometry& g)
{
    std::string out;
    for (int h = 0; h <= 24; h += 3) {
        const double y = y_of(g, h * 3600.0);
        char label[8];
        std::snprintf(label, sizeof label, "%02d:00", (12 + h) % 24);
        out += text(g.left - 6, y + 4, "end", "tick", label) + text(g.right + 6, y + 4, "start", "tick", label);
    }
    return out;
}


// Under a month's columns: each night's date, its weekday and its dark
// hours ("?" undecided, nothing without the Sun).
std::string month_footer(const geometry& g, const chart_input& in, double& y)
{
    std::string out;
    const double bottom = g.top + g.height;
    out += text(g.left - 6, bottom + 14, "end", "date", "night of");
    if (in.light_note.empty())
        out += text(g.left - 6, bottom + 40, "end", "hours", "dark h");
    for (std::size_t i = 0; i < in.nights.size(); ++i) {
        const chart_night& n = in.nights[i];
        const double mid = g.left + g.column * (double(i) + 0.5);
        const std::string weekday = svg::weekday_name(n.date);
        const bool weekend = weekday == "Saturday" || weekday == "Sunday";
        out += text(mid, bottom + 14, "middle", "date", std::to_string(n.date.day));
        out += text(mid, bottom + 26, "middle", weekend ? "weekend" : "weekday", weekday.substr(0, 2));
        if (in.light_note.empty())
            out += text(mid, bottom + 40, "middle", "hours",
                        n.up && n.decided_to >= n.end ? hours_text(seconds_of(n.dark)) : "?");
    }
    y = bottom + 40;
    return out;
}

// Under a year's columns: the months, a tick where each begins.
std::string year_footer(const geometry& g, const chart_input& in, double& y)
{
    std::string out;
    const double bottom = g.top + g.height;
    std::size_t first = 0;
    for (std::size_t i = 0; i <= in.nights.size(); ++i) {
        if (i < in.nights.size() && in.nights[i].date.month == in.nights[first].date.month)
            continue;
        const double x0 = g.left + g.column * double(first), x1 = g.left + g.column * double(i);
        out += svg::line(x0, g.top, x0, bottom + 6, "hour-line");
        out += text((x0 + x1) / 2, bottom + 16, "middle", "month", svg::month_name(in.nights[first].date.month).substr(0, 3));
        first = i;
    }
    y = bottom + 16;
    return out;
}

// The principal phases: a disc over the night of each, a month's with the
// time under it.
std::string phase_row(const geometry& g, const chart_input& in)
{
    std::string out;
    int n = 0;
    for (std::size_t i = 0; i < in.nights.size(); ++i)
        for (const chart_night::phase& p : in.nights[i].phases) {
            const double mid = g.left + g.column * (double(i) + 0.5);
            const std::string id = "phase-" + std::to_string(++n);
            if (in.year) {
                out += svg::phase_disc(p.kind, mid, g.top - 9, 4, in.south, id);
                continue;
            }
            out += svg::phase_disc(p.kind, mid, g.top - 24, 6, in.south, id);
            out += text(mid, g.top - 6, "middle", "phase-time", almanac::clock_text(in.zone, p.second, false),
                        id + "-time");
        }
    return out;
}

// Whether any night's clocks change, for the legend's word on it.
bool any_change(const chart_input& in)
{
    for (const chart_night& n : in.nights)
        if (!clock_changes(in.zone, n.start, n.end).empty())
            return true;
    return false;
}

// The legend: the Sun's bands, the dark hours, the Moon and the phases,
// and what a skipped or repeated hour looks like when there is one.
std::string legend(const geometry& g, const chart_input& in, double& y)
{
    // The bands that the nights have, in the order of the Sun's descent.
    std::vector<svg::legend_entry> entries;
    for (const sky::light band :
         {sky::light::day, sky::light::civil, sky::light::nautical, sky::light::astronomical, sky::light::night}) {
        const bool there = std::any_of(in.nights.begin(), in.nights.end(), [&](const chart_night& n) {
            return std::any_of(n.light.begin(), n.light.end(), [&](const almanac::sun_light& l) { return l.band == band; });
        });
        if (there)
            entries.push_back({svg::band_class(band), band == sky::light::night ? "night, the Moon up" : sky::light_name(band)});
    }
    if (std::any_of(in.nights.begin(), in.nights.end(), [](const chart_night& n) { return !n.dark.empty(); }))
        entries.push_back({"dark", "dark hours: night, the Moon down"});
    entries.push_back({"moon", "the Moon above the horizon, as bright as it is full"});
    // An eclipse's night, when the chart has one: a ring at its greatest.
    for (const char* kind : {"penumbral", "partial", "total"}) {
        const std::string cls = std::string("eclipse-") + kind;
        const bool there = std::any_of(in.nights.begin(), in.nights.end(), [&](const chart_night& n) {
            return std::any_of(n.marks.begin(), n.marks.end(), [&](const night_mark& m) { return m.cls == cls; });
        });
        if (there)
            entries.push_back({cls, std::string(kind) + " eclipse of the Moon, at its greatest"});
    }
    y += 24;
    std::string out = svg::legend_lines(entries, g.left, y, g.right - g.left, 17);
    y += 19;
    // The phases' discs, with their names.
    double x = g.left;
    for (const sky::lunar_kind k :
         {sky::lunar_kind::new_moon, sky::lunar_kind::first_quarter, sky::lunar_kind::full_moon, sky::lunar_kind::last_quarter}) {
        out += svg::phase_disc(k, x + 6, y - 4, 5, in.south);
        out += text(x + 15, y, "start", "tick", sky::kind_name(k));
        x += 15 + text_width(sky::kind_name(k), 11, false) + 18;
    }
    if (any_change(in)) {
        y += 17;
        out += text(g.left, y, "start", "tick",
                    "the clocks change: a blank stretch is the hour they skip going forward; a split one the hour "
                    "they show twice going back, the first time left");
    }
    if (!in.light_note.empty()) {
        y += 17;
        out += text(g.left, y, "start", "tick", in.light_note, "light-note");
    }
    return out;
}

}  // namespace

std::string chart_svg(const chart_input& in)
{
    geometry g{};
    g.width = in.year ? 1200 : 900;
    g.left = 58;
    g.right = g.width - 58;
    g.height = in.year ? 360 : 480;
    // Whole units a column, so that columns side by side meet on a pixel's
    // edge and show no seam; a month's apart by a gap.
    const double nights = double(std::max<std::size_t>(in.nights.size(), 1));
    g.column = in.year ? 3 : std::floor((g.right - g.left) / nights);
    g.right = g.left + g.column * nights;
    g.width = g.right + 58;
    g.gap = in.year ? 0 : 2;
    g.bar_from = in.year ? 0 : 0.22;
    g.bar_to = in.year ? 1 : 0.78;

    const double line_width = g.right - g.left;
    const std::vector<std::string> title =
        svg::wrapped({svg::fitted(in.place, line_width, title_px, true), in.span}, " \u2014 ", line_width, title_px, true);
    const std::string scale = in.time_scale.empty() ? "the clock's time of day" : "times " + in.time_scale;
    const std::vector<std::string> subtitle = svg::wrapped(
        {"each column a night, from the noon of its date at the top to the next noon at the bottom", scale},
        "; ", line_width, subtitle_px, false);
    std::string head;
    double y = 28;
    for (const std::string& l : title) {
        head += text(g.left, y, "start", "title", l);
        y += 20;
    }
    y += 2;
    for (const std::string& l : subtitle) {
        head += text(g.left, y, "start", "subtitle", l);
        y += 17;
    }
    g.top = y + (in.year ? 10 : 26);

    std::string body = hour_axis(g);
    for (std::size_t i = 0; i < in.nights.size(); ++i)
        body += night_column(g, in, in.nights[i], g.left + g.column * double(i));
    double foot = 0;
    const std::string footer = in.year ? year_footer(g, in, foot) : month_footer(g, in, foot);
    const std::string key = legend(g, in, foot);
    const double height = std::ceil(foot + 14);
    // Faint lines over the columns at every third hour, to read the times
    // across.
    std::string lines;
    for (int h = 3; h < 24; h += 3)
        lines += svg::line(g.left, y_of(g, h * 3600.0), g.right, y_of(g, h * 3600.0), "hour-line");
    lines += rect(g.left, g.top, g.right - g.left, g.height, "class=\"frame\"");
    const bool eclipses = std::any_of(in.nights.begin(), in.nights.end(), [](const chart_night& n) {
        return std::any_of(n.marks.begin(), n.marks.end(), [](const night_mark& m) { return m.cls.rfind("eclipse-", 0) == 0; });
    });
    return svg::open_svg(g.width, height) + style + (eclipses ? eclipse_style : "") + "</style>\n" + hatch + rect(0, 0, g.width, height, "fill=\"#ffffff\"") +
           head + body + lines + phase_row(g, in) + footer + key + "</svg>\n";
}

}  // namespace moonplot
