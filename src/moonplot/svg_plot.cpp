#include "svg_plot.hpp"

#include "calendar.hpp"
#include "clock_axis.hpp"
#include "shown.hpp"
#include "moon_days.hpp"
#include "svg_parts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace moonplot {
namespace {

using svg::line;
using svg::num;
using svg::rect;
using svg::text;
using svg::text_width;

constexpr double width = 900;
constexpr double plot_height = 352;
// Sizes of the texts, px, as the style sets them.
constexpr double title_px = 16, subtitle_px = 13, label_px = 12, tick_px = 11;

// The plot area in user units, the instants across it and the elevations
// it spans, in degrees.
struct frame {
    double left = 80, right = 870, top = 78, bottom = 78 + plot_height;
    double start = 0, end = 86400;   // UTC seconds
    double el_min, el_max, el_step;  // el_step: degrees between grid lines
};

// Across, in user units, of an instant.
double x_of(const frame& f, double t)
{
    return f.left + (f.right - f.left) * (t - f.start) / (f.end - f.start);
}

// Down, in user units, of an elevation in degrees.
double y_of(const frame& f, double el)
{
    return f.bottom - (f.bottom - f.top) * (el - f.el_min) / (f.el_max - f.el_min);
}

// Degrees with `decimals` decimals and a degree sign, the sign a true minus.
std::string degrees(double v, int decimals)
{
    return shown::degrees_text(v, decimals);
}

// The elevation range: the samples inside the span and the horizon, with
// some room, on a grid of 5, 10, 15 or 30 degrees, with room for the
// labels below the horizon and above the highest point. A date whose Moon
// stays low gets a low range, not -90 to +90. The plot starts at `top`.
frame frame_for(const plot_input& in, double top)
{
    frame f;
    f.top = top;
    f.bottom = top + plot_height;
    f.start = in.start;
    f.end = in.end;
    double lo = 0, hi = 0;
    // The samples of the span itself (the events lie within the 5 degrees
    // of room: a peak between samples stands a fraction of a degree above
    // them at most).
    for (const almanac::point& s : in.samples)
        if (s.t >= in.start && s.t < in.end) {
            lo = std::min(lo, s.el);
            hi = std::max(hi, s.el);
        }
    lo = std::max(lo, -90.0);
    hi = std::min(hi, 90.0);
    f.el_step = 30;
    for (const double step : {5.0, 10.0, 15.0})
        if ((hi - lo + 10) / step <= 10) {
            f.el_step = step;
            break;
        }
    f.el_min = std::max(-90.0, std::floor((lo - 5) / f.el_step) * f.el_step);
    f.el_max = std::min(90.0, std::ceil((hi + 5) / f.el_step) * f.el_step);
    // 70 units under the horizon for two rows of rise and setting labels,
    // 40 over the peak for the culmination's.
    while (y_of(f, 0) > f.bottom - 70 && f.el_min > -90)
        f.el_min -= f.el_step;
    while (y_of(f, hi) < f.top + 40 && f.el_max < 90)
        f.el_max += f.el_step;
    return f;
}

// The classes of this picture beyond the shared ones.
const char* const style =
    ".event { font-weight: bold; }\n"
    ".sun-time { font-size: 11px; fill: #6b4b10; }\n"
    ".phase-time { font-size: 11px; fill: #222; }\n"
    ".sun-tick { stroke: #b07a12; stroke-width: 1.4; }\n"
    ".phase-tick { stroke: #555; stroke-width: 1; }\n"
    ".horizon { stroke: #3a3a3a; stroke-width: 1.6; }\n"
    ".up { fill: none; stroke: #1f4e9c; stroke-width: 2.6; stroke-linejoin: round; }\n"
    ".down { fill: none; stroke: #7d7d7d; stroke-width: 1.4; stroke-dasharray: 5 4; }\n"
    ".marker { fill: #e07b1f; stroke: #fff; stroke-width: 1.5; }\n"
    ".transit { fill: #1f4e9c; stroke: #fff; stroke-width: 1; }\n"
    ".ground { fill: #d9cdb8; fill-opacity: 0.45; }\n";
// The classes of the gaps in the samples, in the style only of a picture
// that has one.
const char* const gap_style =
    ".gap { fill: #ffffff; fill-opacity: 0.75; stroke: #9a9a9a; stroke-dasharray: 2 3; }\n"
    ".gap-note { font-size: 11px; fill: #555; }\n";
// The eclipse's classes, in the style only of a picture that has one.
const char* const eclipse_style =
    ".eclipse-penumbral { fill: none; stroke: #c98a6b; stroke-opacity: 0.45; stroke-width: 12; stroke-linejoin: round; }\n"
    ".eclipse-umbral { fill: none; stroke: #8c2d19; stroke-opacity: 0.6; stroke-width: 12; stroke-linejoin: round; }\n"
    ".eclipse-marker { fill: #8c2d19; stroke: #fff; stroke-width: 1.5; }\n"
    ".eclipse-marker.penumbral { fill: #c98a6b; }\n";

// A box in user units: x0, y0, x1, y1.
struct box {
    double x0, y0, x1, y1;
};

bool boxes_meet(const box& a, const box& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// How far a point lies from a box (0 inside it).
double distance(double x, double y, const box& b)
{
    const double dx = std::max({b.x0 - x, 0.0, x - b.x1}), dy = std::max({b.y0 - y, 0.0, y - b.y1});
    return std::hypot(dx, dy);
}

// "Sunday 4 April".
std::string weekday_date(const civil_time::civil_date& d)
{
    return svg::weekday_name(d) + " " + std::to_string(d.day) + " " + svg::month_name(d.month);
}

// Whether a change of the clocks moves them by whole days (Samoa's in
// 2011): the clock times either side of it are the same.
bool whole_days(const clock_change& c)
{
    return (c.after_s - c.before_s) % 86400 == 0;
}

// The hours of the clock under the plot: a grid line and a label every
// third hour, a short mark at the others; at a change of the clocks, the
// dashed line and the two clock times either side of it (class
// "change-time"), which take the place of any hour's label they would
// touch; with a night, the date under its midnight. In order across.
std::string time_axis(const frame& f, const plot_input& in)
{
    std::vector<std::pair<double, std::string>> parts;  // x and the elements there
    const double y = f.bottom + 16;
    std::vector<box> taken;
    for (const clock_change& c : clock_changes(in.zone, f.start, f.end)) {
        const double x = x_of(f, c.t);
        parts.push_back({x, line(x, f.top, x, f.bottom + 6, "clock-change")});
        if (whole_days(c))
            continue;
        const std::string before = clock_reading(c.t, c.before_s), after = clock_reading(c.t, c.after_s);
        const double wb = text_width(before, tick_px, false), wa = text_width(after, tick_px, false);
        parts.push_back({x, text(x - 3, y, "end", "tick change-time", before) +
                                text(x + 3, y, "start", "tick change-time", after)});
        taken.push_back({x - 3 - wb - 3, y - 11, x + 3 + wa + 3, y + 3});
    }
    for (const hour_tick& t : hour_ticks(in.zone, f.start, f.end)) {
        const double x = x_of(f, t.t);
        if (t.hour % 3 != 0) {
            parts.push_back({x, line(x, f.bottom, x, f.bottom + 4, "grid")});
            continue;
        }
        char label[8];
        std::snprintf(label, sizeof label, "%02d:00", t.hour);
        const double w = text_width(label, tick_px, false);
        const box b{x - w / 2, y - 11, x + w / 2, y + 3};
        std::string here = line(x, f.top, x, f.bottom, "grid");
        if (std::none_of(taken.begin(), taken.end(), [&](const box& o) { return boxes_meet(o, b); }))
            here += text(x, y, "middle", "tick", label);
        // The night's midnight, inside the span, names the date it begins.
        if (in.night && t.hour == 0 && t.t > f.start && t.t < f.end)
            here += text(x, y + 14, "middle", "tick", weekday_date(civil_time::to_civil(in.zone, std::int64_t(t.t)).date),
                         "midnight-date");
        parts.push_back({x, here});
    }
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& p : parts)
        out += p.second;
    return out;
}

// Sky and ground, or the Sun's light in bands across both with the ground
// tinted over them; the grid with its tick labels, without the horizon.
std::string background(const frame& f, const plot_input& in)
{
    const double h = y_of(f, 0);
    std::string out;
    if (in.light.empty()) {
        out += rect(f.left, f.top, f.right - f.left, h - f.top, "fill=\"#eaf2fb\"");
        out += rect(f.left, h, f.right - f.left, f.bottom - h, "fill=\"#f1ede6\"");
    } else {
        for (const almanac::sun_light& l : in.light) {
            const double x0 = x_of(f, std::max(l.from, f.start)), x1 = x_of(f, std::min(l.to, f.end));
            out += rect(x0, f.top, x1 - x0, f.bottom - f.top, std::string("class=\"") + svg::band_class(l.band) + "\"");
        }
        out += rect(f.left, h, f.right - f.left, f.bottom - h, "class=\"ground\"");
    }
    out += time_axis(f, in);
    for (double el = f.el_min; el <= f.el_max + 1e-9; el += f.el_step) {
        const double y = y_of(f, el);
        out += line(f.left, y, f.right, y, "grid");
        out += text(f.left - 6, y + 4, "end", "tick", (el > 0 ? "+" : "") + degrees(el, 0));
    }
    out += rect(f.left, f.top, f.right - f.left, f.bottom - f.top, "class=\"frame\"");
    return out + line(f.left, h, f.right, h, "horizon");
}

// How the clocks change in the span, for the axis's title: "; the clocks
// go forward an hour, from 02:00 to 03:00", "; the clocks go forward a
// day, skipping 30 December".
std::string clock_change_words(const frame& f, const plot_input& in)
{
    std::string out;
    for (const clock_change& c : clock_changes(in.zone, f.start, f.end)) {
        const bool forward = c.after_s > c.before_s;
        const std::int32_t by = std::abs(c.after_s - c.before_s);
        out += std::string("; the clocks go ") + (forward ? "forward " : "back ");
        if (whole_days(c)) {
            out += by == 86400 ? "a day" : std::to_string(by / 86400) + " days";
            if (forward && by == 86400) {
                // The date after the last one shown before the change.
                const civil_time::civil_date last = civil_time::to_civil(in.zone, std::int64_t(c.t) - 1).date;
                const std::string skipped =
                    calendar::long_date_text(civil_time::civil_from_days(civil_time::days_from_civil(last) + 1));
                out += ", skipping " + skipped.substr(0, skipped.rfind(' '));
            }
            continue;
        }
        out += by == 3600 ? "an hour" : by % 3600 == 0 ? std::to_string(by / 3600) + " hours" : std::to_string(by / 60) + " minutes";
        out += ", from " + clock_reading(c.t, c.before_s) + " to " + clock_reading(c.t, c.after_s);
    }
    return out;
}

std::string axes_titles(const frame& f, const plot_input& in)
{
    const std::string scale =
        (in.time_scale.empty() ? "time of day" : "time of day, " + in.time_scale) + clock_change_words(f, in);
    const double mid = (f.top + f.bottom) / 2;
    return text(f.left, f.bottom + 48, "start", "axis", scale) +
           "<text x=\"22\" y=\"" + num(mid) + "\" text-anchor=\"middle\" class=\"axis\" transform=\"rotate(-90 22 " +
           num(mid) + ")\">elevation of the upper limb</text>\n";
}

// The curve's points in user units.
std::vector<std::pair<double, double>> curve_xy(const frame& f, const std::vector<almanac::point>& samples)
{
    std::vector<std::pair<double, double>> xy;
    for (const almanac::point& s : samples)
        xy.push_back({x_of(f, s.t), y_of(f, s.el)});
    return xy;
}

// The stretches of the plot, across, that have samples: all of it but the
// gaps between samples, where no curve is drawn.
std::vector<std::pair<double, double>> sampled_stretches(const frame& f, const plot_input& in)
{
    std::vector<std::pair<double, double>> out;
    double x = f.left;
    for (const auto& [from, to] : in.gaps) {
        const double x0 = std::clamp(x_of(f, from), f.left, f.right), x1 = std::clamp(x_of(f, to), f.left, f.right);
        if (x0 > x)
            out.push_back({x, x0});
        x = std::max(x, x1);
    }
    if (x < f.right)
        out.push_back({x, f.right});
    return out;
}

// Each gap in the samples inside the plot as a band that says so.
std::string gap_bands(const frame& f, const plot_input& in)
{
    std::string out;
    for (const auto& [from, to] : in.gaps) {
        const double x0 = std::clamp(x_of(f, from), f.left, f.right), x1 = std::clamp(x_of(f, to), f.left, f.right);
        if (x1 <= x0)
            continue;
        out += rect(x0, f.top, x1 - x0, f.bottom - f.top, "class=\"gap\"");
        if (x1 - x0 >= 64)
            out += text((x0 + x1) / 2, f.top + 16, "middle", "gap-note", "no samples");
    }
    return out;
}

// The curve once, drawn twice: clipped to the sky solid, to the ground
// dashed (and both to the span across, less the gaps in the samples, so
// that nothing is drawn between the samples on either side of one); what
// is drawn under it (an eclipse's shading, which takes the curve's points)
// between.
std::string curve(const frame& f, const plot_input& in, const std::vector<std::pair<double, double>>& xy,
                  const std::string& under, double picture_height)
{
    const double h = y_of(f, 0);
    std::string points;
    for (const auto& [x, y] : xy)
        points += (points.empty() ? "" : " ") + num(x) + "," + num(y);
    std::string sky, ground;
    for (const auto& [x0, x1] : sampled_stretches(f, in)) {
        sky += rect(x0, 0, x1 - x0, h, "");
        ground += rect(x0, h, x1 - x0, picture_height - h, "");
    }
    return "<defs>\n<clipPath id=\"sky\">" + sky + "</clipPath>\n" + "<clipPath id=\"ground\">" + ground +
           "</clipPath>\n" + "<polyline id=\"curve\" points=\"" + points + "\"/>\n</defs>\n" + under +
           "<use xlink:href=\"#curve\" class=\"down\" clip-path=\"url(#ground)\"/>\n" +
           "<use xlink:href=\"#curve\" class=\"up\" clip-path=\"url(#sky)\"/>\n" + gap_bands(f, in);
}

// The eclipses' phases along the curve, under it: the curve drawn wide
// again, clipped to each phase's stretch of time.
std::string eclipse_shading(const frame& f, const plot_input& in, double picture_height)
{
    std::string clips, uses;
    int n = 0;
    for (const plot_input::eclipse_mark& e : in.eclipses)
        for (const plot_input::eclipse_phase& p : e.phases) {
            const double x0 = x_of(f, std::max(p.from, f.start)), x1 = x_of(f, std::min(p.to, f.end));
            if (x1 <= x0)
                continue;
            const std::string id = "eclipse-" + std::to_string(++n);
            clips += "<clipPath id=\"" + id + "\">" + rect(x0, 0, x1 - x0, picture_height, "") + "</clipPath>\n";
            uses += "<use xlink:href=\"#curve\" class=\"" + std::string(p.umbral ? "eclipse-umbral" : "eclipse-penumbral") +
                    "\" clip-path=\"url(#" + id + ")\"/>\n";
        }
    return clips.empty() ? "" : "<defs>\n" + clips + "</defs>\n" + uses;
}

// A label of two lines at (x, y), its first line's baseline; anchor
// "start" puts it right of x, "end" left of it, "middle" centred.
struct label {
    std::string id, head, detail;
    double x, y;
    std::string anchor;
};

double label_width(const label& l)
{
    return std::max(text_width(l.head, label_px, true), text_width(l.detail, label_px, false));
}

// Where the label's text starts and ends across.
std::pair<double, double> extent(const label& l)
{
    const double w = label_width(l);
    if (l.anchor == "start")
        return {l.x, l.x + w};
    if (l.anchor == "end")
        return {l.x - w, l.x};
    return {l.x - w / 2, l.x + w / 2};
}

// The box a label's lines take, with a little room: from the first line's
// ascent to the second's descent (the first's alone without a detail).
box box_of(const label& l)
{
    const auto [from, to] = extent(l);
    return {from - 4, l.y - 13, to + 4, l.y + (l.detail.empty() ? 4 : 19)};
}

std::string label_text(const label& l)
{
    const char* anchor = l.anchor.c_str();
    return text(l.x, l.y, anchor, "event halo", l.head, l.id + "-label") + text(l.x, l.y + 15, anchor, "halo", l.detail);
}

// Whether the segment from p to q passes through the box (Liang and
// Barsky's clipping: the part of the segment inside each edge's half-plane).
bool segment_meets(std::pair<double, double> p, std::pair<double, double> q, const box& b)
{
    const double dx = q.first - p.first, dy = q.second - p.second;
    double lo = 0, hi = 1;
    const double edges[4][2] = {{-dx, p.first - b.x0}, {dx, b.x1 - p.first}, {-dy, p.second - b.y0}, {dy, b.y1 - p.second}};
    for (const auto& e : edges) {
        if (e[0] == 0) {
            if (e[1] < 0)
                return false;
            continue;
        }
        const double r = e[1] / e[0];
        if (e[0] < 0)
            lo = std::max(lo, r);
        else
            hi = std::min(hi, r);
        if (lo > hi)
            return false;
    }
    return true;
}

bool curve_meets(const std::vector<std::pair<double, double>>& xy, const box& b)
{
    for (std::size_t i = 1; i < xy.size(); ++i)
        if (segment_meets(xy[i - 1], xy[i], b))
            return true;
    return xy.size() == 1 && segment_meets(xy[0], xy[0], b);
}

// The labels placed so far, the boxes that a new one must keep clear of
// (the markers' among them), and the curve.
struct layout {
    const frame& f;
    const std::vector<std::pair<double, double>>& xy;
    std::vector<box> taken;
};

// Of the candidates, the one nearest the point (x, y) that lies inside the
// plot, clear of the labels and markers placed before, and clear of the
// curve; else the nearest clear of the labels; else the first. The label
// chosen takes its place.
label place(layout& lay, const std::vector<label>& candidates, double x, double y)
{
    auto inside = [&](const label& l) {
        const box b = box_of(l);
        return b.y0 >= lay.f.top && b.y1 <= lay.f.bottom && b.x0 >= lay.f.left && b.x1 <= lay.f.right;
    };
    auto clear_of_labels = [&](const label& l) {
        return std::none_of(lay.taken.begin(), lay.taken.end(), [&](const box& t) { return boxes_meet(t, box_of(l)); });
    };
    std::vector<const label*> by_distance;
    for (const label& l : candidates)
        by_distance.push_back(&l);
    std::stable_sort(by_distance.begin(), by_distance.end(), [&](const label* a, const label* b) {
        return distance(x, y, box_of(*a)) < distance(x, y, box_of(*b));
    });
    const label* chosen = nullptr;
    for (const label* l : by_distance)
        if (inside(*l) && clear_of_labels(*l) && !curve_meets(lay.xy, box_of(*l))) {
            chosen = l;
            break;
        }
    for (const label* l : by_distance)
        if (!chosen && inside(*l) && clear_of_labels(*l))
            chosen = l;
    if (!chosen)
        chosen = &candidates.front();
    lay.taken.push_back(box_of(*chosen));
    return *chosen;
}

// Where a rise's or a setting's label may go, around its point on the
// horizon at x: beside it on either side, under the horizon or over it, in
// rows farther off, or centred under or over it.
std::vector<label> horizon_candidates(const frame& f, const label& l, double x)
{
    std::vector<label> out;
    const double h = y_of(f, 0);
    for (const double y : {h + 20, h - 28, h + 54, h - 62, h + 88, h - 96})
        for (const bool right : {true, false})
            out.push_back({l.id, l.head, l.detail, right ? x + 10 : x - 10, y, right ? "start" : "end"});
    for (const double y : {h + 26, h - 34, h + 60, h - 68})
        for (const double dx : {0.0, -20.0, 20.0})
            out.push_back({l.id, l.head, l.detail, x + dx, y, "middle"});
    return out;
}

// The markers' ids: the kinds' names, but "setting" for a set.
const char* kind_word(almanac::kind k)
{
    return k == almanac::kind::set ? "setting" : almanac::kind_name(k);
}

// A marker: a circle of radius r px and class cls at (x, y), whose place
// (12 px square, whatever its radius) the labels placed after it keep
// clear of.
std::string marker(layout& lay, const std::string& id, double x, double y, int r, const char* cls)
{
    lay.taken.push_back({x - 6, y - 6, x + 6, y + 6});
    return "<circle id=\"" + id + "\" cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + std::to_string(r) +
           "\" class=\"" + cls + "\"/>\n";
}

// The markers of every event and the labels of all but the transits, in
// time order.
std::string events(const frame& f, const plot_input& in, layout& lay)
{
    std::string marks, labels;
    int count[4] = {};
    std::vector<std::string> ids;
    for (const almanac::event& e : in.events) {
        const int n = ++count[int(e.what)];
        ids.push_back(kind_word(e.what) + (n > 1 ? "-" + std::to_string(n) : std::string()));
        const double x = x_of(f, e.t);
        const bool crossing = e.what == almanac::kind::rise || e.what == almanac::kind::set;
        const double y = crossing ? y_of(f, 0) : y_of(f, e.el);
        const bool transit = e.what == almanac::kind::transit;
        marks += marker(lay, ids.back(), x, y, transit ? 3 : 5, transit ? "transit" : "marker");
    }
    // The rises' and settings' labels first: on the horizon, with the curve
    // through it, they have the fewer places; a culmination's may move
    // farther along.
    std::vector<std::size_t> order;
    std::vector<std::pair<std::size_t, std::string>> placed;  // each label with its event's place in time
    for (const bool crossings : {true, false})
        for (std::size_t i = 0; i < in.events.size(); ++i) {
            const almanac::kind k = in.events[i].what;
            if ((k == almanac::kind::rise || k == almanac::kind::set) == crossings && k != almanac::kind::transit)
                order.push_back(i);
        }
    for (const std::size_t i : order) {
        const almanac::event& e = in.events[i];
        const std::string time = almanac::marked_clock_text(in.zone, e.second, false);
        const double x = x_of(f, e.t);
        if (e.what == almanac::kind::culmination) {
            const double y = y_of(f, e.el);
            // Over the peak, else beside it or under it, else the nearest
            // place farther off: a peak near the zenith or the plot's edge,
            // with the curve falling away under it, still finds room.
            // Centred over or under it, also slid along so that its text
            // still stands over the peak: as near, and clear of a
            // neighbour's label.
            std::vector<label> candidates;
            const std::string head = "culmination " + time, detail = "elevation " + degrees(e.value, 1);
            for (const double dy : {-26.0, 24.0})
                for (const double dx : {0.0, -20.0, 20.0, -40.0, 40.0})
                    candidates.push_back({ids[i], head, detail, x + dx, y + dy, "middle"});
            for (const double dy : {-26.0, 24.0, -4.0, 44.0, 64.0, 84.0, 104.0, 124.0})
                for (const double dx : {0.0, 12.0, -12.0, 60.0, -60.0, 120.0, -120.0, 200.0, -200.0})
                    candidates.push_back({ids[i], head, detail, x + dx, y + dy, dx == 0 ? "middle" : dx > 0 ? "start" : "end"});
            placed.push_back({i, label_text(place(lay, candidates, x, y))});
            continue;
        }
        const bool rise = e.what == almanac::kind::rise;
        const label l{ids[i], std::string(rise ? "rise " : "set ") + time, "azimuth " + degrees(e.value, 0), x, 0, ""};
        placed.push_back({i, label_text(place(lay, horizon_candidates(f, l, x), x, y_of(f, 0)))});
    }
    std::sort(placed.begin(), placed.end());
    for (const auto& p : placed)
        labels += p.second;
    return marks + labels;
}

// The curve's height at instant t: linear between the samples around it.
double curve_el(const plot_input& in, double t)
{
    for (std::size_t i = 1; i < in.samples.size(); ++i)
        if (in.samples[i].t >= t) {
            const almanac::point& a = in.samples[i - 1];
            const almanac::point& b = in.samples[i];
            return b.t > a.t ? a.el + (b.el - a.el) * (t - a.t) / (b.t - a.t) : b.el;
        }
    return in.samples.empty() ? 0 : in.samples.back().el;
}

// Each greatest eclipse in the span marked on the curve and labelled with
// its kind and time, over or under it.
std::string greatest_eclipses(const frame& f, const plot_input& in, layout& lay)
{
    std::string out;
    for (const plot_input::eclipse_mark& e : in.eclipses) {
        const double t = double(e.greatest);
        if (t < f.start || t >= f.end || in.samples.empty())
            continue;
        const double x = x_of(f, t), y = y_of(f, curve_el(in, t));
        // In the colour of the deepest phase it reaches.
        out += marker(lay, "greatest-eclipse", x, y, 5,
                      e.kind == sky::eclipse_kind::penumbral ? "eclipse-marker penumbral" : "eclipse-marker");
        const std::string head = std::string(sky::eclipse_kind_name(e.kind)) + " eclipse";
        const std::string detail = "greatest " + almanac::clock_text(in.zone, e.greatest, false);
        std::vector<label> candidates;
        for (const double dy : {-26.0, 24.0, -46.0, 44.0, 64.0, -66.0})
            for (const double dx : {0.0, 12.0, -12.0, 60.0, -60.0, 120.0, -120.0})
                candidates.push_back({"greatest-eclipse", head, detail, x + dx, y + dy,
                                      dx == 0 ? "middle" : dx > 0 ? "start" : "end"});
        out += label_text(place(lay, candidates, x, y));
    }
    return out;
}

// The word "horizon" on the horizon line where the curve and the labels
// leave room: at its right end, over or under the line, then its left end,
// then along it.
std::string horizon_word(const frame& f, layout& lay)
{
    const double h = y_of(f, 0);
    std::vector<label> candidates;
    for (const double x : {f.right - 4, f.left + 4, (f.left + f.right) / 2, f.left + 200, f.right - 200})
        for (const double y : {h - 5, h + 14}) {
            const char* anchor = x == f.left + 4 ? "start" : x == f.right - 4 ? "end" : "middle";
            candidates.push_back({"horizon", "horizon", "", x, y, anchor});
        }
    for (const label& l : candidates) {
        const double w = text_width("horizon", tick_px, false);
        const double x0 = l.anchor == "start" ? l.x : l.anchor == "end" ? l.x - w : l.x - w / 2;
        const box b{x0 - 2, l.y - 10, x0 + w + 2, l.y + 3};
        if (!curve_meets(lay.xy, b) &&
            std::none_of(lay.taken.begin(), lay.taken.end(), [&](const box& t) { return boxes_meet(t, b); })) {
            lay.taken.push_back(b);
            return text(l.x, l.y, l.anchor.c_str(), "tick halo", "horizon", "horizon-label");
        }
    }
    const label& l = candidates.front();
    return text(l.x, l.y, l.anchor.c_str(), "tick halo", "horizon", "horizon-label");
}

// The height between `from` and `to` farthest from the curve where a note
// centred across the plot, `half` units either side, would lie.
double clear_height(const frame& f, const std::vector<std::pair<double, double>>& xy, double from, double to,
                    double half)
{
    const double mid = (f.left + f.right) / 2;
    double best = (from + to) / 2, best_gap = -1;
    for (double y = from; y <= to; y += 5) {
        double gap = to - from;
        for (const auto& [px, py] : xy)
            if (std::fabs(px - mid) <= half)
                gap = std::min(gap, std::fabs(py - (y - 5)));
        if (gap > best_gap) {
            best = y;
            best_gap = gap;
        }
    }
    return best;
}

// Said in words when the Moon neither rises nor sets in the span, in the
// sky or the ground where the curve leaves the most room.
std::string all_day_note(const frame& f, const plot_input& in, const std::vector<std::pair<double, double>>& xy)
{
    if (in.sky == almanac::all_day::crosses)
        return {};
    const double h = y_of(f, 0);
    const bool up = in.sky == almanac::all_day::up;
    const double y = up ? clear_height(f, xy, f.top + 20, h - 8, 180) : clear_height(f, xy, h + 24, f.bottom - 8, 180);
    const char* words = in.sky == almanac::all_day::up     ? "above the horizon all day: no rise, no setting"
                        : in.sky == almanac::all_day::down ? "below the horizon all day: no rise, no setting"
                                                           : "no rise or setting in the samples the file holds";
    return text((f.left + f.right) / 2, y, "middle", "note halo", words, "all-day");
}

// The events in time order, each with its time and its azimuth or
// elevation: a phrase each.
std::vector<std::string> event_phrases(const plot_input& in)
{
    std::vector<std::string> out;
    bool marked = false;
    for (const almanac::event& e : in.events) {
        const bool crossing = e.what == almanac::kind::rise || e.what == almanac::kind::set;
        out.push_back(std::string(almanac::kind_name(e.what)) + " " + almanac::marked_clock_text(in.zone, e.second, false) +
                      " (" + degrees(e.value, crossing ? 0 : 1) + ")");
        marked = marked || civil_time::pass_at(in.zone, e.second) != civil_time::clock_pass::once;
    }
    if (marked)
        out.push_back(std::string(almanac::first_pass_mark) + " " + almanac::second_pass_mark +
                      ": the first, the second time the clocks show it");
    if (out.empty())  // past the samples' end, none of them may be: say what they cover
        out.push_back(in.undecided.empty() ? "no rise, culmination, transit or setting"
                                           : "no rise, culmination, transit or setting in the samples the file holds");
    return out;
}

// A clock time of the span for the legend: "hh:mm", with the span's end
// as the axis labels it (24:00 at the end of a date).
std::string clock_at(const plot_input& in, double t)
{
    if (t >= in.end && !in.night)
        return "24:00";
    return almanac::clock_text(in.zone, std::llround(t), false);
}

// The Sun's bands of the span with the times of each: "civil twilight
// 07:55–08:31, 17:32–18:08".
std::vector<svg::legend_entry> sun_entries(const plot_input& in)
{
    std::vector<svg::legend_entry> out;
    for (const sky::light band :
         {sky::light::day, sky::light::civil, sky::light::nautical, sky::light::astronomical, sky::light::night}) {
        std::string times;
        for (const almanac::sun_light& l : in.light)
            if (l.band == band)
                times += (times.empty() ? " " : ", ") + clock_at(in, l.from) + "\u2013" + clock_at(in, l.to);
        if (!times.empty())
            out.push_back({svg::band_class(band), sky::light_name(band) + times});
    }
    return out;
}

// The legend under the axis: the curve's two strokes (and an eclipse's
// shading) at the right of the axis's title; then the Sun's bands with
// their times, on as many lines as they take, or why there are none.
// Returns the elements; y is set to the last line's baseline.
std::string legend(const frame& f, const plot_input& in, double& y)
{
    y = f.bottom + 48;
    const double x = f.right - 290;
    std::string out = line(x, y - 4, x + 26, y - 4, "up") + text(x + 32, y, "start", "tick", "above the horizon") +
                      line(x + 150, y - 4, x + 176, y - 4, "down") +
                      text(x + 182, y, "start", "tick", "below the horizon");
    // The eclipse's phases, between the axis's title and those: the
    // umbral one only where an eclipse has it.
    if (!in.eclipses.empty()) {
        const double e = x - 200;
        const bool umbral = std::any_of(in.eclipses.begin(), in.eclipses.end(), [](const plot_input::eclipse_mark& m) {
            return std::any_of(m.phases.begin(), m.phases.end(), [](const plot_input::eclipse_phase& p) { return p.umbral; });
        });
        out += line(e, y - 4, e + 22, y - 4, "eclipse-penumbral") + text(e + 28, y, "start", "tick", "penumbral");
        if (umbral)
            out += line(e + 100, y - 4, e + 122, y - 4, "eclipse-umbral") + text(e + 128, y, "start", "tick", "umbral");
    }
    y += 22;
    if (in.light.empty())
        return out + text(f.left, y, "start", "tick", in.light_note, "light-note");
    out += text(f.left, y, "start", "tick", "Sun:");
    const double from = f.left + 34;
    return out + svg::legend_lines(sun_entries(in), from, y, f.right - from, 17);
}

// What the strip over the plot marks: the sunrise and the sunset (the
// Sun's upper limb on the horizon), and the principal phase with its disc.
struct strip_mark {
    std::string id, words;
    double x;
    bool phase;
};

std::vector<strip_mark> strip_marks(const frame& f, const plot_input& in)
{
    std::vector<strip_mark> out;
    for (std::size_t i = 1; i < in.light.size(); ++i) {
        const bool rise = in.light[i - 1].band != sky::light::day && in.light[i].band == sky::light::day;
        const bool set = in.light[i - 1].band == sky::light::day && in.light[i].band != sky::light::day;
        if (rise || set)
            out.push_back({rise ? "sunrise" : "sunset",
                           std::string(rise ? "sunrise " : "sunset ") + clock_at(in, in.light[i].from),
                           x_of(f, in.light[i].from), false});
    }
    if (in.principal)
        out.push_back({"principal-phase",
                       std::string(sky::kind_name(in.principal->kind)) + " " +
                           almanac::clock_text(in.zone, in.principal->second, false),
                       x_of(f, double(in.principal->second)), true});
    std::sort(out.begin(), out.end(), [](const strip_mark& a, const strip_mark& b) { return a.x < b.x; });
    return out;
}

// The strip's marks laid out in rows over the plot, the first row nearest
// it, each mark's words centred over its instant (a phase's after its
// disc) and kept inside the picture, in the first row where they touch no
// other. Returns the elements; rows is set to the rows used.
constexpr double strip_row = 15;

std::string strip(const frame& f, const plot_input& in, int& rows)
{
    std::string out;
    std::vector<std::vector<box>> taken;
    rows = 0;
    for (const strip_mark& m : strip_marks(f, in)) {
        const double w = text_width(m.words, tick_px, false) + (m.phase ? 13 : 0);
        double x0 = std::clamp(m.x - w / 2, 4.0, width - 4 - w);
        if (m.phase)
            x0 = m.x + w > width - 4 ? m.x - w - 4 : m.x - 5;  // the disc at its instant
        std::size_t row = 0;
        const box b{x0 - 3, 0, x0 + w + 3, 0};
        while (row < taken.size() && std::any_of(taken[row].begin(), taken[row].end(),
                                                 [&](const box& o) { return boxes_meet(o, {b.x0, 0, b.x1, 1}); }))
            ++row;
        if (row == taken.size())
            taken.emplace_back();
        taken[row].push_back({b.x0, 0, b.x1, 1});
        rows = std::max(rows, int(row) + 1);
        const double y = f.top - 6 - strip_row * double(row);
        out += line(m.x, y + 2, m.x, f.top, m.phase ? "phase-tick" : "sun-tick");
        if (m.phase) {
            const bool disc_first = x0 >= m.x - 5;
            const double disc_x = disc_first ? x0 + 5 : x0 + w - 5;
            out += svg::phase_disc(in.principal->kind, disc_x, y - 4, 4.5, in.south, m.id);
            out += text(disc_first ? x0 + 13 : x0, y, "start", "phase-time", m.words, m.id + "-label");
        } else {
            out += text(x0, y, "start", "sun-time", m.words, m.id + "-label");
        }
    }
    return out;
}

// How many rows the strip needs (the same layout as strip, drawn nowhere).
int strip_rows(const plot_input& in, double top)
{
    frame f;
    f.top = top;
    f.start = in.start;
    f.end = in.end;
    int rows = 0;
    strip(f, in, rows);
    return rows;
}

}  // namespace

std::vector<plot_input::eclipse_mark> eclipses_of(double start, double end)
{
    std::vector<plot_input::eclipse_mark> out;
    for (const sky::lunar_eclipse& e : sky::lunar_eclipses(sky::jd_of_unix(start), sky::jd_of_unix(end))) {
        const auto at = [&](sky::contact c) { return sky::unix_of_jd(e.utc[int(c)]); };
        plot_input::eclipse_mark m{{}, std::int64_t(std::llround(at(sky::contact::greatest))), e.kind};
        if (e.kind == sky::eclipse_kind::penumbral) {
            m.phases.push_back({at(sky::contact::p1), at(sky::contact::p4), false});
        } else {
            m.phases.push_back({at(sky::contact::p1), at(sky::contact::u1), false});
            m.phases.push_back({at(sky::contact::u1), at(sky::contact::u4), true});
            m.phases.push_back({at(sky::contact::u4), at(sky::contact::p4), false});
        }
        out.push_back(m);
    }
    return out;
}

std::string plot_svg(const plot_input& in)
{
    // The title: the place (a header line as it is, for a file not written
    // by moongen, cut to one line), the date and the phase, each a phrase
    // that a line never cuts; under it the events.
    char lit[32];
    std::snprintf(lit, sizeof lit, "%.0f%% lit", in.fraction * 100);
    const std::string light = in.phase.empty() ? std::string(lit) : in.phase + ", " + lit;
    const double line_width = 870 - 80;
    const std::vector<std::string> title =
        svg::wrapped({svg::fitted(in.place, line_width, title_px, true), in.date, light}, " \u2014 ", line_width, title_px, true);
    const std::vector<std::string> subtitle =
        svg::wrapped(event_phrases(in), "  \u00b7  ", line_width, subtitle_px, false);
    std::string head;
    double y = 28;
    for (const std::string& l : title) {
        head += text(80, y, "start", "title", l);
        y += 20;
    }
    y += 2;
    for (const std::string& l : subtitle) {
        head += text(80, y, "start", "subtitle", l);
        y += 17;
    }
    // The strip's rows over the plot, then the plot.
    const double strip_top = y - 6;
    const int rows = strip_rows(in, strip_top + 8 + strip_row * 3);
    const frame f = frame_for(in, strip_top + 8 + strip_row * rows);
    int drawn_rows = 0;
    const std::string sun_strip = strip(f, in, drawn_rows);
    double legend_y = 0;
    const std::string under = legend(f, in, legend_y);
    const double height = std::ceil(legend_y + 14);

    const std::vector<std::pair<double, double>> xy = curve_xy(f, in.samples);
    std::string out = svg::open_svg(width, height) + style + (in.eclipses.empty() ? "" : eclipse_style) +
                      (in.gaps.empty() ? "" : gap_style) + "</style>\n" +
                      rect(0, 0, width, height, "fill=\"#ffffff\"") + head;
    layout lay{f, xy, {}};
    const std::string marks = events(f, in, lay);
    const std::string greatest = greatest_eclipses(f, in, lay);
    out += background(f, in) + sun_strip + curve(f, in, xy, eclipse_shading(f, in, height), height) + marks + greatest +
           horizon_word(f, lay) + all_day_note(f, in, xy);
    out += axes_titles(f, in) + under;
    return out + "</svg>\n";
}

}  // namespace moonplot
