#include "table_format.hpp"

#include "calendar.hpp"
#include "shown.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace moontable {
namespace {

using almanac::all_day;
using almanac::kind;
using shown::fixed_text;

// The cells of one line in column order; an empty cell for a missing value.
struct row_cells {
    std::string date, rise, rise_az, culm, culm_el, transit, transit_el, set, set_az, fraction, sky;
    std::string age, phase;
    std::string rise_offset, culm_offset, transit_offset, set_offset;  // of each time from UTC
};

using almanac::first_pass_mark;
using almanac::second_pass_mark;


std::string offset_of(const civil_time::zone& z, std::int64_t second)
{
    return civil_time::offset_text(civil_time::to_civil(z, second).offset_s);
}

// A perigee or an apogee, rather than one of the four phases.
bool apsis(const sky::dated_event& e)
{
    return e.event.kind == sky::lunar_kind::perigee || e.event.kind == sky::lunar_kind::apogee;
}

// The date's phase or its perigee or apogee, or null.
const sky::dated_event* moon_event(const sky::moon_day& m, bool want_apsis)
{
    for (const sky::dated_event& e : m.events)
        if (apsis(e) == want_apsis)
            return &e;
    return nullptr;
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

// Line k of a day; unit follows each angle ("°" in the text, nothing in
// TSV), and marks (in the text) follow a time the clocks show twice.
row_cells cells(const month_table& t, std::size_t i, std::size_t k, bool seconds, const char* unit, bool marks)
{
    const almanac::civil_day& d = t.days[i];
    row_cells c;
    c.date = calendar::iso_date_text(d.date);
    c.fraction = fixed_text(d.fraction, 2);
    // A date the samples do not wholly cover is undecided, whatever it shows.
    c.sky = d.complete ? sky_text(d.sky) : "?";
    if (k == 0 && i < t.moon.size()) {
        c.age = fixed_text(t.moon[i].age_days, 1);
        c.phase = sky::phase_name(t.moon[i].phase);
    }
    auto put = [&](kind what, std::string& time, std::string& angle, int decimals, std::string& offset) {
        if (const almanac::event* e = nth(d, what, k)) {
            time = marks ? almanac::marked_clock_text(t.zone, e->second, seconds) : almanac::clock_text(t.zone, e->second, seconds);
            angle = fixed_text(e->value, decimals) + unit;
            offset = offset_of(t.zone, e->second);
        }
    };
    put(kind::rise, c.rise, c.rise_az, 0, c.rise_offset);
    put(kind::culmination, c.culm, c.culm_el, 1, c.culm_offset);
    put(kind::transit, c.transit, c.transit_el, 1, c.transit_offset);
    put(kind::set, c.set, c.set_az, 0, c.set_offset);
    return c;
}

std::string left(const std::string& s, std::size_t w)
{
    return s + std::string(w > shown::display_width(s) ? w - shown::display_width(s) : 0, ' ');
}

std::string right(const std::string& s, std::size_t w)
{
    return std::string(w > shown::display_width(s) ? w - shown::display_width(s) : 0, ' ') + s;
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

// The widths of a table's time columns, and the gap that follows each
// column from the rise's angle to the setting's. A table with a marked
// time gives each time a column wider by the mark; to the second, whose
// lines have no room left in 80 columns, the gaps give it back.
struct layout {
    std::size_t time_width;
    const char* gap;
};

layout layout_of(bool seconds, bool marked)
{
    return {std::size_t(seconds ? 8 : 5) + (marked ? 1 : 0), marked && seconds ? " " : "  "};
}

std::string text_line(const almanac::civil_day& d, std::size_t k, row_cells c, const layout& w, const char* sense)
{
    const std::size_t tw = w.time_width;
    const std::string gap = w.gap;
    auto time = [&](const std::string& v, bool crossing) { return left(v.empty() ? missing(d, k, crossing) : v, tw); };
    if (k > 0)
        c.date = c.fraction = "";
    std::string line = left(c.date, 10) + "  " + time(c.rise, true) + " " + right(c.rise_az, 4) + gap +
                       time(c.culm, false) + " " + right(c.culm_el, 5) + gap + time(c.transit, false) + gap +
                       time(c.set, true) + " " + right(c.set_az, 4) + gap + right(c.fraction, 5) + "  " +
                       right(c.age, 4) + "  " + (k == 0 ? sense : "");
    line.erase(line.find_last_not_of(' ') + 1);
    return line + '\n';
}

// Waxing or waning at the middle of the date.
const char* sense(const sky::moon_day& m)
{
    return m.elongation_deg < 180 ? "waxing" : "waning";
}

// The line under a date that names its phase, perigee or apogee, with the
// time and the distance: "            full moon 12:17, perigee 20:24 356650 km".
std::string marks_line(const month_table& t, const sky::moon_day& m, bool seconds)
{
    if (m.events.empty())
        return {};
    std::string line = std::string(12, ' ');
    for (std::size_t j = 0; j < m.events.size(); ++j) {
        const sky::dated_event& e = m.events[j];
        line += (j ? ", " : "") + std::string(sky::kind_name(e.event.kind)) + " " + almanac::marked_clock_text(t.zone, e.second, seconds);
        if (apsis(e))
            line += " " + fixed_text(e.event.value, 0) + " km";
    }
    return line + '\n';
}

// Whether any time the text table shows is one the clocks show twice.
bool any_shown_twice(const month_table& t)
{
    auto twice = [&](std::int64_t second) { return civil_time::pass_at(t.zone, second) != civil_time::clock_pass::once; };
    for (const almanac::civil_day& d : t.days)
        for (const almanac::event& e : d.events)
            if (twice(e.second))
                return true;
    for (const sky::moon_day& m : t.moon)
        for (const sky::dated_event& e : m.events)
            if (twice(e.second))
                return true;
    for (const table_eclipse& e : t.eclipses)
        for (const std::int64_t second : shown_seconds(e))
            if (twice(second))
                return true;
    return false;
}

// The eclipse whose greatest phase falls on date d, or null.
const table_eclipse* eclipse_on(const month_table& t, const almanac::civil_day& d)
{
    for (const table_eclipse& e : t.eclipses)
        if (greatest_second(e) >= d.span.start && greatest_second(e) < d.span.end)
            return &e;
    return nullptr;
}

civil_time::civil_date first_of_month(const civil_time::civil_date& d)
{
    return {d.year, d.month, 1};
}

civil_time::civil_date last_of_month(const civil_time::civil_date& d)
{
    return {d.year, d.month, calendar::days_in_month(d.year, d.month)};
}

// The dark hours' cells of a night, each after a tab: the hours to the
// hundredth, then the begin and end times of its spans and their offsets,
// a span's in the same place of each list, separated by commas; all empty
// for no night (a second line of a date) or one undecided.
std::string dark_cells(const month_table& t, const almanac::night_dark* n)
{
    if (!n || !n->decided)
        return "\t\t\t\t\t";
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.2f", almanac::dark_seconds(*n) / 3600);
    std::string begin, end, begin_offset, end_offset;
    for (const almanac::time_span& d : n->dark) {
        const std::int64_t from = std::llround(d.from), to = std::llround(d.to);
        const char* comma = begin.empty() ? "" : ",";
        begin += comma + almanac::clock_text(t.zone, from, true);
        end += comma + almanac::clock_text(t.zone, to, true);
        begin_offset += comma + offset_of(t.zone, from);
        end_offset += comma + offset_of(t.zone, to);
    }
    return std::string("\t") + hours + '\t' + begin + '\t' + end + '\t' + begin_offset + '\t' + end_offset;
}

}  // namespace

std::string text_table(const month_table& t, bool seconds)
{
    const bool marked = any_shown_twice(t);
    const layout w = layout_of(seconds, marked);
    const std::size_t tw = w.time_width;
    const std::string gap = w.gap;
    std::string out = t.title + "\n";
    out += "\u2014 none on the date; up, down: above, below the horizon all day; ? undecided\n";
    // To the second the times leave no room for the phase in 80 columns:
    // the age alone (--tsv has both).
    out += seconds ? "age: days since the new moon, at noon\n"
                   : "age, phase: days since the new moon, waxing or waning, at noon\n";
    if (marked)
        out += std::string(first_pass_mark) + " " + second_pass_mark + " a time the clocks show twice as they go back: the first, the second\n";
    out += left("date", 10) + "  " + left("rise", tw) + " " + right("az", 4) + gap + left("culm.", tw) + " " +
           right("el", 5) + gap + left("transit", tw) + gap + left("set", tw) + " " + right("az", 4) + gap +
           right("illum", 5) + "  " + right("age", 4) + (seconds ? "\n" : "  phase\n");
    // Every date of the table's months in turn: a date that the zone's
    // clocks skipped has no row of the almanac's (civil_days leaves it
    // out), and its line says so.
    const std::int64_t first = t.days.empty() ? 0 : civil_time::days_from_civil(first_of_month(t.days.front().date));
    const std::int64_t last = t.days.empty() ? -1 : civil_time::days_from_civil(last_of_month(t.days.back().date));
    std::size_t i = 0;
    for (std::int64_t n = first; n <= last; ++n) {
        const civil_time::civil_date date = civil_time::civil_from_days(n);
        if (n > first && date.day == 1)
            out += '\n';
        if (i == t.days.size() || civil_time::days_from_civil(t.days[i].date) != n) {
            out += calendar::iso_date_text(date) + "  not a date here: the clocks skipped it\n";
            continue;
        }
        const almanac::civil_day& d = t.days[i];
        const char* waxing = i < t.moon.size() && !seconds ? sense(t.moon[i]) : "";
        for (std::size_t k = 0; k < lines_of(d); ++k)
            out += text_line(d, k, cells(t, i, k, seconds, "\u00b0", marked), w, waxing);
        if (i < t.moon.size())
            out += marks_line(t, t.moon[i], seconds);
        if (const table_eclipse* e = eclipse_on(t, d))
            out += eclipse_lines(*e, [&](std::int64_t s) { return almanac::marked_clock_text(t.zone, s, seconds); });
        ++i;
    }
    for (const std::string& note : t.undecided)
        out += "? " + note + "\n";
    return out;
}

std::string tsv_table(const month_table& t)
{
    std::string out = "date\trise\trise_az\tculmination\tculmination_el\ttransit\ttransit_el\tset\tset_az\t"
                      "illuminated\tall_day\tage\tphase\tphase_event\tphase_time\tapsis\tapsis_time\t"
                      "apsis_km\trise_offset\tculmination_offset\ttransit_offset\tset_offset\tphase_offset\t"
                      "apsis_offset\t" +
                      std::string(eclipse_columns) + "\tdark_hours\tdark_begin\tdark_end\tdark_begin_offset\tdark_end_offset\n";
    for (std::size_t i = 0; i < t.days.size(); ++i)
        for (std::size_t k = 0; k < lines_of(t.days[i]); ++k) {
            const row_cells c = cells(t, i, k, true, "", false);
            for (const std::string* f : {&c.date, &c.rise, &c.rise_az, &c.culm, &c.culm_el, &c.transit,
                                         &c.transit_el, &c.set, &c.set_az, &c.fraction, &c.sky, &c.age})
                out += *f + '\t';
            out += c.phase;
            const sky::dated_event* phase = k == 0 && i < t.moon.size() ? moon_event(t.moon[i], false) : nullptr;
            const sky::dated_event* far = k == 0 && i < t.moon.size() ? moon_event(t.moon[i], true) : nullptr;
            out += '\t' + (phase ? std::string(sky::kind_name(phase->event.kind)) : "") + '\t' +
                   (phase ? almanac::clock_text(t.zone, phase->second, true) : "");
            out += '\t' + (far ? std::string(sky::kind_name(far->event.kind)) : "") + '\t' +
                   (far ? almanac::clock_text(t.zone, far->second, true) : "") + '\t' + (far ? fixed_text(far->event.value, 1) : "");
            // Each time's offset, which tells apart the two passes of a
            // time the clocks show twice.
            for (const std::string* f : {&c.rise_offset, &c.culm_offset, &c.transit_offset, &c.set_offset})
                out += '\t' + *f;
            out += '\t' + (phase ? offset_of(t.zone, phase->second) : "") + '\t' + (far ? offset_of(t.zone, far->second) : "");
            out += '\t' + eclipse_cells(k == 0 ? eclipse_on(t, t.days[i]) : nullptr, t.zone);
            out += dark_cells(t, k == 0 && i < t.dark.size() ? &t.dark[i] : nullptr) + '\n';
        }
    return out;
}

std::string event_lines(const month_table& t)
{
    // Each date's events from the almanac, the Moon's phases and the
    // eclipses' contacts, merged by time; at the same second in that order.
    struct entry {
        std::int64_t second;
        const char* what;
        std::string value;
    };
    // Each eclipse's contacts once, not once for every date.
    std::vector<eclipse_event> contacts;
    for (const table_eclipse& e : t.eclipses)
        for (const eclipse_event& c : eclipse_events(e))
            contacts.push_back(c);
    std::string out;
    for (std::size_t i = 0; i < t.days.size(); ++i) {
        const almanac::civil_day& d = t.days[i];
        std::vector<entry> entries;
        for (const almanac::event& e : d.events)
            entries.push_back({e.second, almanac::kind_name(e.what), fixed_text(e.value, 1)});
        if (i < t.moon.size())
            for (const sky::dated_event& m : t.moon[i].events)
                entries.push_back({m.second, sky::kind_name(m.event.kind), fixed_text(m.event.value, apsis(m) ? 1 : 2)});
        for (const eclipse_event& c : contacts)
            if (c.second >= d.span.start && c.second < d.span.end)
                entries.push_back({c.second, c.what, c.value});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const entry& a, const entry& b) { return a.second < b.second; });
        for (const entry& e : entries) {
            out += civil_time::rfc3339(civil_time::to_civil(t.zone, e.second));
            out += '\t';
            out += e.what;
            out += '\t';
            out += e.value;
            out += '\n';
        }
    }
    return out;
}

}  // namespace moontable
