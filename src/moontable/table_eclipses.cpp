/*
 * Collects the lunar eclipses that touch a span of time and writes them as text lines, events or
 * TSV cells. table_eclipses rounds each instant to a whole UTC second once, and the writers take
 * their times from those seconds, so the three forms agree. The place's view is filled in only
 * when an observer is given; placed records this.
 */
#include "table_eclipses.hpp"

#include "shown.hpp"
#include "elevation.hpp"
#include "moon_days.hpp"

#include <cmath>

namespace moontable {
namespace {

using shown::fixed_text;

const char* const dash = "\u2013";  // en dash, between the times of a span
const std::string indent(12, ' ');

// Rounds to the nearest second rather than cutting off: 99.6 becomes 100.
std::int64_t second_of(double utc)
{
    return std::int64_t(std::llround(sky::unix_of_jd(utc)));
}

std::string at(const civil_time::zone& z, std::int64_t second)
{
    return civil_time::rfc3339(civil_time::to_civil(z, second));
}

// How the stretches with the Moon up lie in the eclipse: after its
// beginning (the Moon rises into it), before its end (it sets during it).
std::string seen_words(const table_eclipse& e)
{
    // up must not be empty, since front and back are read; eclipse_lines returns before the call
    // when it is. With p1 = 1000, p4 = 5000 and up = {2000, 5000}, rises is true and sets false,
    // giving ", from moonrise".
    const std::int64_t p1 = e.second[int(sky::contact::p1)], p4 = e.second[int(sky::contact::p4)];
    const bool rises = e.up.front() > p1, sets = e.up.back() < p4;
    // More than two entries mean several stretches, which no single phrase describes; the times
    // alone are then shown.
    if (e.up.size() > 2)
        return "";
    if (rises && sets)
        return ", moonrise to moonset";
    if (rises)
        return ", from moonrise";
    if (sets)
        return ", until moonset";
    return ", all of it";
}

}  // namespace

std::vector<table_eclipse> table_eclipses(std::int64_t start, std::int64_t end,
                                          const std::optional<sky::observer>& where)
{
    std::vector<table_eclipse> out;
    for (const sky::lunar_eclipse& e : sky::lunar_eclipses(sky::jd_of_unix(double(start)), sky::jd_of_unix(double(end)))) {
        table_eclipse t{e, {}, bool(where), {}, {}};
        // The 0 is also a valid second, the start of 1970, so has_contact and not the value tells
        // whether a contact exists.
        for (int c = 0; c < sky::contact_count; ++c)
            t.second[c] = sky::has_contact(e, sky::contact(c)) ? second_of(e.utc[c]) : 0;
        if (where) {
            t.seen = sky::seen_from(e, *where);
            // Each stretch adds two entries, so up has an even size and the writers may read it in
            // pairs.
            for (const sky::utc_span& s : t.seen.up) {
                t.up.push_back(second_of(s.from));
                t.up.push_back(second_of(s.to));
            }
        }
        out.push_back(t);
    }
    return out;
}

std::int64_t greatest_second(const table_eclipse& e)
{
    return e.second[int(sky::contact::greatest)];
}

// Has to list the same times as eclipse_lines: text_table uses it to decide whether the table
// needs the marks for a time shown twice and their legend.
std::vector<std::int64_t> shown_seconds(const table_eclipse& e)
{
    std::vector<std::int64_t> out{e.second[int(sky::contact::p1)], greatest_second(e), e.second[int(sky::contact::p4)]};
    out.insert(out.end(), e.up.begin(), e.up.end());
    return out;
}

std::string eclipse_lines(const table_eclipse& e, const std::function<std::string(std::int64_t)>& clock)
{
    const sky::lunar_eclipse& x = e.eclipse;
    const double magnitude = x.kind == sky::eclipse_kind::penumbral ? x.penumbral_magnitude : x.umbral_magnitude;
    std::string out = indent + sky::eclipse_kind_name(x.kind) + " eclipse " + clock(e.second[int(sky::contact::p1)]) +
                      dash + clock(e.second[int(sky::contact::p4)]) + ", greatest " + clock(greatest_second(e)) +
                      ", magnitude " + fixed_text(magnitude, 3) + "\n";
    if (!e.placed)
        return out;
    if (e.up.empty())
        return out + indent + "not seen here: the Moon is below the horizon\n";
    out += indent + "seen here ";
    for (std::size_t i = 0; i < e.up.size(); i += 2)
        out += (i ? ", " : "") + clock(e.up[i]) + dash + clock(e.up[i + 1]);
    return out + seen_words(e) + "\n";
}

std::vector<eclipse_event> eclipse_events(const table_eclipse& e)
{
    // Nothing is sorted here; the time order is that of the sky::contact values.
    std::vector<eclipse_event> out;
    for (int c = 0; c < sky::contact_count; ++c)
        if (sky::has_contact(e.eclipse, sky::contact(c)))
            out.push_back({e.second[c], sky::contact_name(sky::contact(c)),
                           e.placed ? fixed_text(almanac::apparent_elevation(e.seen.at[c].elevation_deg), 1) : std::string()});
    return out;
}

// Eight names, in the order in which eclipse_cells writes its values.
const char* const eclipse_columns =
    "eclipse\teclipse_begins\teclipse_greatest\teclipse_ends\teclipse_umbral\teclipse_penumbral\t"
    "eclipse_seen_from\teclipse_seen_to";

std::string eclipse_cells(const table_eclipse* e, const civil_time::zone& z)
{
    // Seven tabs separate eight empty cells, so rows without an eclipse keep their columns
    // aligned.
    if (!e)
        return std::string(7, '\t');
    const sky::lunar_eclipse& x = e->eclipse;
    std::string out = std::string(sky::eclipse_kind_name(x.kind)) + '\t' + at(z, e->second[int(sky::contact::p1)]) +
                      '\t' + at(z, greatest_second(*e)) + '\t' + at(z, e->second[int(sky::contact::p4)]) + '\t' +
                      fixed_text(x.umbral_magnitude, 3) + '\t' + fixed_text(x.penumbral_magnitude, 3) + '\t';
    // Only the outer ends are given, so a gap between two stretches does not show. The single tab
    // in the other branch keeps the count at eight cells.
    if (!e->up.empty())
        out += at(z, e->up.front()) + '\t' + at(z, e->up.back());
    else
        out += '\t';
    return out;
}

}  // namespace moontable
