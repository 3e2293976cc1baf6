#include "svg_plot.hpp"

#include "date_view.hpp"
#include "moon_days.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace moonplot {
namespace {

constexpr double width = 900, height = 500;
constexpr double char_w = 7;  // mean advance of a 12 px sans-serif character

// The plot area in user units, the instants across it and the elevations
// it spans, in degrees.
struct frame {
    double left = 80, right = 870, top = 78, bottom = 430;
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

// A coordinate as every element writes it, so that equal points compare equal as text.
std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

using date_view::utf8_length;

// Text as XML character data: what a header line may hold that is no
// text to show (controls, DEL, C1, malformed UTF-8) as U+FFFD, by the rule
// moontable shows it by, so that no terminal control reaches a picture on
// standard output; then the markup characters as entities.
std::string escaped(const std::string& s)
{
    std::string out;
    for (const char c : date_view::shown_text(s)) {
        if (c == '&' || c == '<' || c == '>' || c == '"')
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;";
        else
            out += c;
    }
    return out;
}

// The first `most` characters of UTF-8 text, and "…" when there were more.
std::string shortened(const std::string& s, std::size_t most)
{
    std::size_t i = 0;
    for (std::size_t count = 0; i < s.size() && count < most; ++count) {
        const std::size_t n = utf8_length(s, i);
        i += n ? n : 1;
    }
    return i < s.size() ? s.substr(0, i) + "\u2026" : s;
}

// Degrees with `decimals` decimals and a degree sign, the sign a true minus.
std::string degrees(double v, int decimals)
{
    return date_view::degrees_text(v, decimals);
}

// The elevation range: the samples inside the span and the horizon, with
// some room, on a grid of 5, 10, 15 or 30 degrees, with room
// for the labels below the horizon and above the highest point. A date
// whose Moon stays low gets a low range, not -90 to +90.
frame frame_for(const plot_input& in)
{
    frame f;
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

// SVG elements at user-unit coordinates, styled by class: text anchored
// at (x, y) (its baseline), a line, a rectangle with the given attributes.
std::string text(double x, double y, const char* anchor, const std::string& cls, const std::string& s,
                 const std::string& id = {})
{
    return "<text" + (id.empty() ? "" : " id=\"" + id + "\"") + " x=\"" + num(x) + "\" y=\"" + num(y) +
           "\" text-anchor=\"" + anchor + "\" class=\"" + cls + "\">" + escaped(s) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* cls)
{
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
           "\" class=\"" + cls + "\"/>\n";
}

std::string rect(double x, double y, double w, double h, const char* attrs)
{
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) + "\" " +
           attrs + "/>\n";
}

const char* const style =
    "<style>\n"
    "text { font-family: 'DejaVu Sans', 'Liberation Sans', Arial, sans-serif; font-size: 12px; fill: #222; }\n"
    ".title { font-size: 16px; font-weight: bold; }\n"
    ".subtitle { font-size: 13px; fill: #444; }\n"
    ".tick { font-size: 11px; fill: #555; }\n"
    ".axis { font-size: 12px; fill: #444; }\n"
    ".event { font-weight: bold; }\n"
    ".note { font-size: 15px; fill: #555; font-style: italic; }\n"
    ".grid { stroke: #c9cfd6; stroke-width: 0.6; }\n"
    ".horizon { stroke: #3a3a3a; stroke-width: 1.6; }\n"
    ".frame { fill: none; stroke: #888; stroke-width: 0.8; }\n"
    ".up { fill: none; stroke: #1f4e9c; stroke-width: 2.6; stroke-linejoin: round; }\n"
    ".down { fill: none; stroke: #7d7d7d; stroke-width: 1.4; stroke-dasharray: 5 4; }\n"
    ".halo { paint-order: stroke; stroke: #fff; stroke-opacity: 0.85; stroke-width: 4px; stroke-linejoin: round; }\n"
    ".marker { fill: #e07b1f; stroke: #fff; stroke-width: 1.5; }\n"
    ".transit { fill: #1f4e9c; stroke: #fff; stroke-width: 1; }\n"
    ".light-day { fill: #f6f9fd; }\n"
    ".light-civil { fill: #dbe5f2; }\n"
    ".light-nautical { fill: #c0cee4; }\n"
    ".light-astronomical { fill: #a7b7d4; }\n"
    ".light-night { fill: #8e9fc2; }\n"
    ".ground { fill: #d9cdb8; fill-opacity: 0.45; }\n"
    ".title.long { font-size: 14px; }\n";
// The eclipse's classes, in the style only of a picture that has one.
const char* const eclipse_style =
    ".eclipse-penumbral { fill: none; stroke: #c98a6b; stroke-opacity: 0.45; stroke-width: 12; stroke-linejoin: round; }\n"
    ".eclipse-umbral { fill: none; stroke: #8c2d19; stroke-opacity: 0.6; stroke-width: 12; stroke-linejoin: round; }\n"
    ".eclipse-marker { fill: #8c2d19; stroke: #fff; stroke-width: 1.5; }\n";

const char* band_class(sky::light band)
{
    switch (band) {
    case sky::light::day: return "light-day";
    case sky::light::civil: return "light-civil";
    case sky::light::nautical: return "light-nautical";
    case sky::light::astronomical: return "light-astronomical";
    case sky::light::night: return "light-night";
    }
    return "";
}

// The instants across the span where the zone's clocks show a whole hour,
// with that hour: 23, 24 or 25 of them on a civil date. Offsets are whole
// quarter hours, so quarter hours of UTC are the candidates.
std::vector<std::pair<double, int>> hour_ticks(const frame& f, const civil_time::zone& z)
{
    std::vector<std::pair<double, int>> ticks;
    for (double t = std::ceil(f.start / 900) * 900; t <= f.end; t += 900) {
        const civil_time::civil_instant c = civil_time::to_civil(z, std::int64_t(t));
        if (c.second_of_day % 3600 == 0)
            ticks.push_back({t, c.second_of_day / 3600});
    }
    return ticks;
}

// Sky and ground, or the Sun's light in bands across both with the ground
// tinted over them; the grid with its tick labels (every third hour of the
// clock), without the horizon.
std::string background(const frame& f, const plot_input& in)
{
    const double h = y_of(f, 0);
    std::string out;
    if (in.light.empty()) {
        out += rect(f.left, f.top, f.right - f.left, h - f.top, "fill=\"#eaf2fb\"");
        out += rect(f.left, h, f.right - f.left, f.bottom - h, "fill=\"#f1ede6\"");
    } else {
        for (const plot_input::light_span& l : in.light) {
            const double x0 = x_of(f, std::max(l.from, f.start)), x1 = x_of(f, std::min(l.to, f.end));
            const std::string cls = std::string("class=\"") + band_class(l.band) + "\"";
            out += rect(x0, f.top, x1 - x0, f.bottom - f.top, cls.c_str());
        }
        out += rect(f.left, h, f.right - f.left, f.bottom - h, "class=\"ground\"");
    }
    for (const auto& [t, hour] : hour_ticks(f, in.zone)) {
        const double x = x_of(f, t);
        if (hour % 3 == 0) {
            char label[8];
            std::snprintf(label, sizeof label, "%02d:00", hour);
            out += line(x, f.top, x, f.bottom, "grid") + text(x, f.bottom + 16, "middle", "tick", label);
        } else {
            out += line(x, f.bottom, x, f.bottom + 4, "grid");
        }
    }
    for (double el = f.el_min; el <= f.el_max + 1e-9; el += f.el_step) {
        const double y = y_of(f, el);
        out += line(f.left, y, f.right, y, "grid");
        out += text(f.left - 6, y + 4, "end", "tick", (el > 0 ? "+" : "") + degrees(el, 0));
    }
    out += rect(f.left, f.top, f.right - f.left, f.bottom - f.top, "class=\"frame\"");
    return out + line(f.left, h, f.right, h, "horizon");
}

std::string axes_titles(const frame& f, const plot_input& in)
{
    const std::string scale = in.time_scale.empty() ? "time of day" : "time of day, " + in.time_scale;
    const double mid = (f.top + f.bottom) / 2;
    return text(f.left, f.bottom + 36, "start", "axis", scale) +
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

// The curve once, drawn twice: clipped to the sky solid, to the ground
// dashed (and both to the span across); what is drawn under it (an
// eclipse's shading, which takes the curve's points) between.
std::string curve(const frame& f, const std::vector<std::pair<double, double>>& xy, const std::string& under)
{
    const double h = y_of(f, 0);
    std::string points;
    for (const auto& [x, y] : xy)
        points += (points.empty() ? "" : " ") + num(x) + "," + num(y);
    return "<defs>\n<clipPath id=\"sky\">" + rect(f.left, 0, f.right - f.left, h, "") + "</clipPath>\n" +
           "<clipPath id=\"ground\">" + rect(f.left, h, f.right - f.left, height - h, "") + "</clipPath>\n" +
           "<polyline id=\"curve\" points=\"" + points + "\"/>\n</defs>\n" + under +
           "<use xlink:href=\"#curve\" class=\"down\" clip-path=\"url(#ground)\"/>\n" +
           "<use xlink:href=\"#curve\" class=\"up\" clip-path=\"url(#sky)\"/>\n";
}

// The eclipses' phases along the curve, under it: the curve drawn wide
// again, clipped to each phase's stretch of time.
std::string eclipse_shading(const frame& f, const plot_input& in)
{
    std::string clips, uses;
    int n = 0;
    for (const plot_input::eclipse_mark& e : in.eclipses)
        for (const plot_input::eclipse_phase& p : e.phases) {
            const double x0 = x_of(f, std::max(p.from, f.start)), x1 = x_of(f, std::min(p.to, f.end));
            if (x1 <= x0)
                continue;
            const std::string id = "eclipse-" + std::to_string(++n);
            clips += "<clipPath id=\"" + id + "\">" + rect(x0, 0, x1 - x0, height, "") + "</clipPath>\n";
            uses += "<use xlink:href=\"#curve\" class=\"" + std::string(p.umbral ? "eclipse-umbral" : "eclipse-penumbral") +
                    "\" clip-path=\"url(#" + id + ")\"/>\n";
        }
    return clips.empty() ? "" : "<defs>\n" + clips + "</defs>\n" + uses;
}

// A label of two lines; anchor "start" puts it right of x, "end" left of
// it, "middle" centred, flipped where it would leave the plot.
struct label {
    std::string id, head, detail;
    double x, y;
    std::string anchor;
};

double label_width(const label& l)
{
    return char_w * double(std::max(date_view::display_width(l.head), date_view::display_width(l.detail)));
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

void keep_inside(label& l, const frame& f)
{
    const auto [from, to] = extent(l);
    if (to > f.right - 2)
        l = {l.id, l.head, l.detail, l.anchor == "start" ? l.x - 12 : f.right - 4, l.y, "end"};
    else if (from < f.left + 2)
        l = {l.id, l.head, l.detail, l.anchor == "end" ? l.x + 12 : f.left + 4, l.y, "start"};
}

std::string label_text(const label& l)
{
    const char* anchor = l.anchor.c_str();
    return text(l.x, l.y, anchor, "event halo", l.head, l.id + "-label") + text(l.x, l.y + 15, anchor, "halo", l.detail);
}

std::string marker(const std::string& id, double x, double y)
{
    return "<circle id=\"" + id + "\" cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"5\" class=\"marker\"/>\n";
}

// The box a label's two lines take, in user units: x0, y0, x1, y1.
struct box {
    double x0, y0, x1, y1;
};

box box_of(const label& l)
{
    const auto [from, to] = extent(l);
    return {from - 2, l.y - 12, to + 2, l.y + 19};
}

bool boxes_meet(const box& a, const box& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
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

// The first of the candidates inside the plot that neither the curve nor
// a label placed before runs through; else the first clear of the labels;
// else the first. The label chosen takes its place.
label place(layout& lay, std::vector<label> candidates)
{
    for (label& l : candidates)
        keep_inside(l, lay.f);
    auto inside = [&](const label& l) {
        const box b = box_of(l);
        return b.y0 >= lay.f.top && b.y1 <= lay.f.bottom && b.x0 >= lay.f.left && b.x1 <= lay.f.right;
    };
    auto clear_of_labels = [&](const label& l) {
        return std::none_of(lay.taken.begin(), lay.taken.end(), [&](const box& t) { return boxes_meet(t, box_of(l)); });
    };
    const label* chosen = nullptr;
    for (const label& l : candidates)
        if (inside(l) && clear_of_labels(l) && !curve_meets(lay.xy, box_of(l))) {
            chosen = &l;
            break;
        }
    for (const label& l : candidates)
        if (!chosen && inside(l) && clear_of_labels(l))
            chosen = &l;
    if (!chosen)
        chosen = &candidates.front();
    lay.taken.push_back(box_of(*chosen));
    return *chosen;
}

// Where a rise's or a setting's label may go: under the horizon in rows on
// the side where the curve is above it, then on the other side, then over
// the horizon.
std::vector<label> horizon_candidates(const frame& f, const label& l, double x, bool rise)
{
    std::vector<label> out;
    const double h = y_of(f, 0);
    for (const double y : {h + 18, h + 52, h + 86, h - 40, h - 74})
        for (const bool near_side : {true, false}) {
            const bool right = rise == near_side;
            out.push_back({l.id, l.head, l.detail, right ? x + 8 : x - 8, y, right ? "start" : "end"});
        }
    return out;
}

// The markers' ids: the kinds' names, but "setting" for a set.
const char* kind_word(almanac::kind k)
{
    return k == almanac::kind::set ? "setting" : almanac::kind_name(k);
}

// The markers of every event and the labels of all but the transits.
std::string events(const frame& f, const plot_input& in, layout& lay)
{
    std::string marks, labels;
    int count[4] = {};
    for (const almanac::event& e : in.events) {
        const int n = ++count[int(e.what)];
        const std::string id = kind_word(e.what) + (n > 1 ? "-" + std::to_string(n) : std::string());
        const double x = x_of(f, e.t);
        const bool crossing = e.what == almanac::kind::rise || e.what == almanac::kind::set;
        const double y = crossing ? y_of(f, 0) : y_of(f, e.el);
        marks += e.what == almanac::kind::transit
                     ? "<circle id=\"" + id + "\" cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"3\" class=\"transit\"/>\n"
                     : marker(id, x, y);
        lay.taken.push_back({x - 6, y - 6, x + 6, y + 6});
    }
    count[0] = count[1] = count[2] = count[3] = 0;
    for (const almanac::event& e : in.events) {
        const int n = ++count[int(e.what)];
        if (e.what == almanac::kind::transit)
            continue;
        const std::string id = kind_word(e.what) + (n > 1 ? "-" + std::to_string(n) : std::string());
        const std::string time = almanac::clock_text(in.zone, e.second, false);
        const double x = x_of(f, e.t);
        if (e.what == almanac::kind::culmination) {
            const double y = y_of(f, e.el);
            // Over the peak, else under it or beside it, else the nearest
            // place farther off: a peak near the zenith or the plot's edge,
            // with the curve falling away under it, still finds room.
            std::vector<label> candidates;
            for (const double dy : {-26.0, 24.0, -4.0, 44.0, 64.0, 84.0, 104.0, 124.0})
                for (const double dx : {0.0, 12.0, -12.0, 60.0, -60.0, 120.0, -120.0, 200.0, -200.0})
                    candidates.push_back({id, "culmination " + time, "elevation " + degrees(e.value, 1), x + dx, y + dy,
                                          dx == 0 ? "middle" : dx > 0 ? "start" : "end"});
            std::stable_sort(candidates.begin(), candidates.end(), [&](const label& a, const label& b) {
                return std::hypot(a.x - x, a.y - y + 26) < std::hypot(b.x - x, b.y - y + 26);
            });
            labels += label_text(place(lay, candidates));
            continue;
        }
        const bool rise = e.what == almanac::kind::rise;
        const label l{id, std::string(rise ? "rise " : "set ") + time, "azimuth " + degrees(e.value, 0), x, 0, ""};
        labels += label_text(place(lay, horizon_candidates(f, l, x, rise)));
    }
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
        out += "<circle id=\"greatest-eclipse\" cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"5\" class=\"eclipse-marker\"/>\n";
        lay.taken.push_back({x - 6, y - 6, x + 6, y + 6});
        const std::string head = std::string(sky::eclipse_kind_name(e.kind)) + " eclipse";
        const std::string detail = "greatest " + almanac::clock_text(in.zone, e.greatest, false);
        std::vector<label> candidates;
        for (const double dy : {-26.0, 24.0, -46.0, 44.0, 64.0, -66.0})
            for (const double dx : {0.0, 12.0, -12.0, 60.0, -60.0, 120.0, -120.0})
                candidates.push_back({"greatest-eclipse", head, detail, x + dx, y + dy,
                                      dx == 0 ? "middle" : dx > 0 ? "start" : "end"});
        out += label_text(place(lay, candidates));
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
    // One line, not two: its box is the first line's.
    for (const label& l : candidates) {
        const auto [from, to] = extent(l);
        const box b{from - 2, l.y - 10, to + 2, l.y + 3};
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
// elevation, kept to a line.
std::string event_summary(const plot_input& in)
{
    std::string out;
    for (const almanac::event& e : in.events) {
        const bool crossing = e.what == almanac::kind::rise || e.what == almanac::kind::set;
        out += (out.empty() ? "" : "  \u00b7  ") + std::string(almanac::kind_name(e.what)) +
               " " + almanac::clock_text(in.zone, e.second, false) + " (" + degrees(e.value, crossing ? 0 : 1) + ")";
    }
    if (out.empty())  // past the samples' end, none of them may be: say what they cover
        return in.undecided.empty() ? "no rise, culmination, transit or setting"
                                    : "no rise, culmination, transit or setting in the samples the file holds";
    return shortened(out, 110);
}

std::string legend(const frame& f, const plot_input& in)
{
    const double y = f.bottom + 36, x = f.right - 290;
    std::string out = line(x, y - 4, x + 26, y - 4, "up") + text(x + 32, y, "start", "tick", "above the horizon") +
                      line(x + 150, y - 4, x + 176, y - 4, "down") +
                      text(x + 182, y, "start", "tick", "below the horizon");
    // The eclipse's phases, between the axis's title and those.
    if (!in.eclipses.empty()) {
        const double e = x - 200;
        out += line(e, y - 4, e + 22, y - 4, "eclipse-penumbral") + text(e + 28, y, "start", "tick", "penumbral") +
               line(e + 100, y - 4, e + 122, y - 4, "eclipse-umbral") + text(e + 128, y, "start", "tick", "umbral");
    }
    // The Sun's bands that the span has, under it; or why there are none.
    const double y2 = f.bottom + 58;
    if (in.light.empty())
        return out + text(f.left, y2, "start", "tick", in.light_note, "light-note");
    double at = f.left;
    out += text(at, y2, "start", "tick", "Sun:");
    at += 34;
    for (const sky::light band :
         {sky::light::day, sky::light::civil, sky::light::nautical, sky::light::astronomical, sky::light::night}) {
        if (std::none_of(in.light.begin(), in.light.end(),
                         [&](const plot_input::light_span& l) { return l.band == band; }))
            continue;
        const std::string name = sky::light_name(band);
        const std::string swatch = std::string("class=\"") + band_class(band) + "\" stroke=\"#888\" stroke-width=\"0.6\"";
        out += rect(at, y2 - 10, 14, 12, swatch.c_str()) + text(at + 19, y2, "start", "tick", name);
        at += 19 + char_w * double(name.size()) + 14;
    }
    return out;
}

}  // namespace

std::vector<plot_input::light_span> light_of(const sky::observer& where, double start, double end)
{
    const double from = sky::jd_of_unix(start), to = sky::jd_of_unix(end);
    std::vector<plot_input::light_span> out;
    for (const sky::light_span& l : sky::light_spans(sky::sun_crossings(sky::make_site(where), from, to), from, to))
        out.push_back({sky::unix_of_jd(l.from), sky::unix_of_jd(l.to), l.band});
    if (!out.empty()) {  // the ends exactly, as the plot has them
        out.front().from = start;
        out.back().to = end;
    }
    return out;
}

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
    const frame f = frame_for(in);
    const std::vector<std::pair<double, double>> xy = curve_xy(f, in.samples);
    char lit[32];
    std::snprintf(lit, sizeof lit, "%.0f%% illuminated", in.fraction * 100);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"900\" height=\"500\" viewBox=\"0 0 900 500\">\n";
    out += style + std::string(in.eclipses.empty() ? "" : eclipse_style) + "</style>\n" +
           rect(0, 0, width, height, "fill=\"#ffffff\"");
    // The place is a header line as it is for a file not written by
    // moongen: kept short enough to leave the date on the picture.
    // With the phase, the fraction said short. A title too long for 16 px
    // (a night's dates) is set in 14, and its phase leads the subtitle
    // instead, where it has the room.
    char short_lit[32];
    std::snprintf(short_lit, sizeof short_lit, "%.0f%% lit", in.fraction * 100);
    const std::string head = shortened(in.place, 48) + " \u2014 " + in.date;
    const std::string light = in.phase.empty() ? std::string(lit) : in.phase + ", " + short_lit;
    const std::string title = head + " \u2014 " + light;
    std::string subtitle = event_summary(in);
    if (date_view::display_width(title) <= 82)
        out += text(f.left, 28, "start", "title", title);
    else {
        out += text(f.left, 28, "start", "title long", head);
        subtitle = shortened(light + "  \u00b7  " + subtitle, 110);
    }
    out += text(f.left, 52, "start", "subtitle", subtitle);
    layout lay{f, xy, {}};
    const std::string marks = events(f, in, lay);
    const std::string greatest = greatest_eclipses(f, in, lay);
    out += background(f, in) + curve(f, xy, eclipse_shading(f, in)) + marks + greatest + horizon_word(f, lay) +
           all_day_note(f, in, xy);
    out += axes_titles(f, in) + legend(f, in);
    return out + "</svg>\n";
}

}  // namespace moonplot
