#include "svg_plot.hpp"

#include "date_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace moonplot {
namespace {

constexpr double width = 900, height = 500;
constexpr double char_w = 7;  // mean advance of a 12 px sans-serif character

// The plot area in user units and the elevations it spans, in degrees.
struct frame {
    double left = 80, right = 870, top = 78, bottom = 430;
    double el_min, el_max, el_step;  // el_step: degrees between grid lines
};

// Across, in user units, of a second of the day (0 to 86400).
double x_of(const frame& f, std::int64_t second)
{
    return f.left + (f.right - f.left) * double(second) / 86400.0;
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

// Text as XML character data: the markup characters as entities, and bytes
// that XML cannot hold (controls, malformed UTF-8), as a header line may
// have them, as U+FFFD.
std::string escaped(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        const std::size_t n = utf8_length(s, i);
        if (c == '&' || c == '<' || c == '>' || c == '"')
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;";
        else if (n == 0 || (n == 1 && static_cast<unsigned char>(c) < 0x20))
            out += "\ufffd";
        else
            out.append(s, i, n);
        i += n ? n : 1;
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
    return date_view::degrees_text(v, decimals, "\u00b0", true);
}

// The elevation range: the samples and the horizon with some room, on a
// grid of 5, 10, 15 or 30 degrees, with room for the labels below the
// horizon and above the highest point.
frame frame_for(const std::vector<year_file::sample>& samples)
{
    frame f;
    double lo = 0, hi = 0;
    for (const year_file::sample& s : samples) {
        lo = std::min(lo, s.El);
        hi = std::max(hi, s.El);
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
    "</style>\n";

// Sky and ground, the grid with its tick labels, and the horizon.
std::string background(const frame& f)
{
    const double h = y_of(f, 0);
    std::string out = rect(f.left, f.top, f.right - f.left, h - f.top, "fill=\"#eaf2fb\"");
    out += rect(f.left, h, f.right - f.left, f.bottom - h, "fill=\"#f1ede6\"");
    for (int hour = 0; hour <= 24; ++hour) {
        const double x = x_of(f, hour * 3600);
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
    out += line(f.left, h, f.right, h, "horizon") + text(f.right - 4, h - 5, "end", "tick", "horizon");
    return out;
}

std::string axes_titles(const frame& f, const plot_input& in)
{
    const std::string scale = in.time_scale.empty() ? "time of day" : "time of day, " + in.time_scale;
    const double mid = (f.top + f.bottom) / 2;
    return text(f.left, f.bottom + 36, "start", "axis", scale) +
           "<text x=\"22\" y=\"" + num(mid) + "\" text-anchor=\"middle\" class=\"axis\" transform=\"rotate(-90 22 " +
           num(mid) + ")\">elevation of the upper limb</text>\n";
}

// The curve once, drawn twice: clipped to the sky solid, to the ground dashed.
std::string curve(const frame& f, const std::vector<year_file::sample>& samples)
{
    const double h = y_of(f, 0);
    std::string points;
    for (const year_file::sample& s : samples)
        points += (points.empty() ? "" : " ") + num(x_of(f, date_view::second_of_day(s.HMS))) + "," + num(y_of(f, s.El));
    return "<defs>\n<clipPath id=\"sky\">" + rect(f.left, 0, f.right - f.left, h, "") + "</clipPath>\n" +
           "<clipPath id=\"ground\">" + rect(f.left, h, f.right - f.left, height - h, "") + "</clipPath>\n" +
           "<polyline id=\"curve\" points=\"" + points + "\"/>\n</defs>\n" +
           "<use xlink:href=\"#curve\" class=\"down\" clip-path=\"url(#ground)\"/>\n" +
           "<use xlink:href=\"#curve\" class=\"up\" clip-path=\"url(#sky)\"/>\n";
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

// The marker of a rise or a setting and its label under the horizon, on
// the side where the curve is above it; `row` 1 is the lower row.
label horizon_label(const frame& f, const std::string& id, const year_file::sample& s, bool seconds, int row)
{
    const double x = x_of(f, date_view::second_of_day(s.HMS));
    const bool rise = id == "rise";
    label l{id, std::string(rise ? "rise " : "set ") + date_view::clock_text(s.HMS, seconds),
            "azimuth " + degrees(s.Az, 0), rise ? x + 8 : x - 8, y_of(f, 0) + 18 + 34 * row, rise ? "start" : "end"};
    keep_inside(l, f);
    return l;
}

bool overlap(const label& a, const label& b)
{
    const auto [a0, a1] = extent(a);
    const auto [b0, b1] = extent(b);
    return a.y == b.y && a0 < b1 + 8 && b0 < a1 + 8;
}

std::string events(const frame& f, const plot_input& in)
{
    const year_file::last_events& d = in.events;
    std::string out;
    label rise{}, set{};
    if (d.rise) {
        rise = horizon_label(f, "rise", *d.rise, in.seconds, 0);
        out += marker("rise", x_of(f, date_view::second_of_day(d.rise->HMS)), y_of(f, d.rise->El)) + label_text(rise);
    }
    if (d.setting) {
        set = horizon_label(f, "setting", *d.setting, in.seconds, 0);
        if (d.rise && overlap(rise, set))
            set = horizon_label(f, "setting", *d.setting, in.seconds, 1);
        out += marker("setting", x_of(f, date_view::second_of_day(d.setting->HMS)), y_of(f, d.setting->El)) +
               label_text(set);
    }
    if (d.culmination) {
        const year_file::sample& s = *d.culmination;
        const double x = x_of(f, date_view::second_of_day(s.HMS)), y = y_of(f, s.El);
        // Over the peak, unless a peak near the zenith would put the label
        // above the plot, onto the subtitle: then under it, inside the arc.
        const double over = y - 26;
        label l{"culmination", "culmination " + date_view::clock_text(s.HMS, in.seconds),
                "elevation " + degrees(s.El, 1), x, over - 12 < f.top ? y + 24 : over, "middle"};
        keep_inside(l, f);
        out += marker("culmination", x, y) + label_text(l);
    }
    return out;
}

// The height between `from` and `to` farthest from the curve where a note
// centred across the plot, `half` units either side, would lie.
double clear_height(const frame& f, const std::vector<year_file::sample>& samples, double from, double to, double half)
{
    const double mid = (f.left + f.right) / 2;
    double best = (from + to) / 2, best_gap = -1;
    for (double y = from; y <= to; y += 5) {
        double gap = to - from;
        for (const year_file::sample& s : samples)
            if (std::fabs(x_of(f, date_view::second_of_day(s.HMS)) - mid) <= half)
                gap = std::min(gap, std::fabs(y_of(f, s.El) - (y - 5)));
        if (gap > best_gap) {
            best = y;
            best_gap = gap;
        }
    }
    return best;
}

// Said in words when the Moon neither rises nor sets all day, in the sky
// or the ground where the curve leaves the most room.
std::string all_day_note(const frame& f, const plot_input& in)
{
    if (in.events.rise || in.events.setting)
        return {};
    const auto& s = in.samples;
    const bool up = std::all_of(s.begin(), s.end(), [](const year_file::sample& x) { return x.El > 0; });
    const bool down = std::all_of(s.begin(), s.end(), [](const year_file::sample& x) { return x.El < 0; });
    if (!up && !down)
        return {};
    const double h = y_of(f, 0);
    const double y = up ? clear_height(f, s, f.top + 20, h - 8, 180) : clear_height(f, s, h + 24, f.bottom - 8, 180);
    return text((f.left + f.right) / 2, y, "middle", "note halo",
                up ? "above the horizon all day: no rise, no setting" : "below the horizon all day: no rise, no setting",
                "all-day");
}

std::string event_summary(const plot_input& in)
{
    const year_file::last_events& d = in.events;
    auto at = [&](const std::optional<year_file::sample>& s, const std::string& what, double v, int decimals) {
        return s ? date_view::clock_text(s->HMS, in.seconds) + " (" + what + " " + degrees(v, decimals) + ")"
                 : std::string("\u2014");
    };
    return "rise " + at(d.rise, "azimuth", d.rise ? d.rise->Az : 0, 0) + "  \u00b7  culmination " +
           at(d.culmination, "elevation", d.culmination ? d.culmination->El : 0, 1) + "  \u00b7  set " +
           at(d.setting, "azimuth", d.setting ? d.setting->Az : 0, 0);
}

std::string legend(const frame& f)
{
    const double y = f.bottom + 36, x = f.right - 290;
    return line(x, y - 4, x + 26, y - 4, "up") + text(x + 32, y, "start", "tick", "above the horizon") +
           line(x + 150, y - 4, x + 176, y - 4, "down") + text(x + 182, y, "start", "tick", "below the horizon");
}

}  // namespace

std::string plot_svg(const plot_input& in)
{
    const frame f = frame_for(in.samples);
    char lit[32];
    std::snprintf(lit, sizeof lit, "%.0f%% illuminated", in.fraction * 100);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"900\" height=\"500\" viewBox=\"0 0 900 500\">\n";
    out += style + rect(0, 0, width, height, "fill=\"#ffffff\"");
    // The place is a header line as it is for a file not written by
    // moongen: kept short enough to leave the date on the picture.
    out += text(f.left, 28, "start", "title", shortened(in.place, 48) + " \u2014 " + in.date + " \u2014 " + lit);
    out += text(f.left, 52, "start", "subtitle", event_summary(in));
    out += background(f) + curve(f, in.samples) + events(f, in) + all_day_note(f, in);
    out += axes_titles(f, in) + legend(f);
    return out + "</svg>\n";
}

}  // namespace moonplot
