#include "chart_read.hpp"

#include "calendar.hpp"
#include "eclipses.hpp"
#include "plot_read.hpp"
#include "svg_parts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace moonplot {
namespace {

// The nights that begin on the dates first to last among days (which end
// with the date after last, when the zone's clocks show it): each to the
// next date's noon.
std::vector<chart_night> nights_of(const std::vector<almanac::civil_day>& days, const civil_time::civil_date& last,
                                   const civil_time::zone& z)
{
    std::vector<chart_night> nights;
    const std::int64_t last_day = civil_time::days_from_civil(last);
    for (std::size_t i = 0; i < days.size() && civil_time::days_from_civil(days[i].date) <= last_day; ++i) {
        chart_night n;
        n.date = days[i].date;
        n.start = days[i].noon;
        n.end = i + 1 < days.size() ? days[i + 1].noon : almanac::next_noon(z, days[i].date);
        nights.push_back(std::move(n));
    }
    return nights;
}

// Follows the samples, in time order, for the one nearest each night's
// middle: its illuminated fraction is the night's.
struct middle_cursor {
    std::size_t next = 0;
    std::vector<double> gap;  // of the nearest sample so far from each night's middle; < 0: none yet
};

void take_middle(std::vector<chart_night>& nights, middle_cursor& c, const almanac::point& p)
{
    c.gap.resize(nights.size(), -1);
    while (c.next < nights.size()) {
        chart_night& n = nights[c.next];
        const double middle = (n.start + n.end) / 2, gap = std::fabs(p.t - middle);
        if (c.gap[c.next] < 0 || gap < c.gap[c.next]) {
            c.gap[c.next] = gap;
            n.fraction = p.fi;
        }
        if (p.t < middle)
            return;
        ++c.next;  // past this middle: the next sample is no nearer to it
    }
}

// Each principal phase of the dates under the night that holds it.
void file_phases(const std::vector<sky::moon_day>& moon, std::vector<chart_night>& nights)
{
    for (const sky::moon_day& m : moon)
        for (const sky::dated_event& e : m.events) {
            if (e.event.kind == sky::lunar_kind::perigee || e.event.kind == sky::lunar_kind::apogee)
                continue;
            for (chart_night& n : nights)
                if (double(e.second) >= n.start && double(e.second) < n.end)
                    n.phases.push_back({e.event.kind, e.second});
        }
}

// The Moon and the dark hours of a night as far as the run of samples
// that covers its start goes (the files' end, or a gap, may cut it short).
void decide(const almanac::track& t, chart_night& n)
{
    for (const almanac::found& part : t.parts) {
        if (!(part.first_t <= n.start && n.start < part.last_t))
            continue;
        n.decided_to = std::min(n.end, part.last_t);
        n.up = almanac::moon_up(t, n.start, n.decided_to);
        std::vector<almanac::sun_light> decided;
        for (const almanac::sun_light& l : n.light)
            if (l.from < n.decided_to)
                decided.push_back({l.from, std::min(l.to, n.decided_to), l.band});
        if (n.up)
            n.dark = almanac::dark_spans(decided, *n.up);
        return;
    }
}

// Each lunar eclipse under the night that holds its greatest phase, as a
// mark at that instant that names its kind and magnitude: the nights an
// eclipse can be watched from, when the Moon is up then.
void file_eclipses(std::vector<chart_night>& nights)
{
    if (nights.empty())
        return;
    for (const sky::lunar_eclipse& e :
         sky::lunar_eclipses(sky::jd_of_unix(nights.front().start), sky::jd_of_unix(nights.back().end))) {
        const double t = sky::unix_of_jd(e.utc[int(sky::contact::greatest)]);
        char words[96];
        std::snprintf(words, sizeof words, "%s eclipse of the Moon, magnitude %.3f", sky::eclipse_kind_name(e.kind),
                      e.kind == sky::eclipse_kind::penumbral ? e.penumbral_magnitude : e.umbral_magnitude);
        for (chart_night& n : nights)
            if (t >= n.start && t < n.end)
                n.marks.push_back({t, std::string("eclipse-") + sky::eclipse_kind_name(e.kind), words});
    }
}

}  // namespace

almanac::read_failure read_chart(const plot_options& opts, chart_input& in)
{
    const bool year = opts.kind == picture_kind::year;
    const civil_time::civil_date first{opts.year, year ? 1 : opts.month, 1};
    const civil_time::civil_date last{opts.year, year ? 12 : opts.month,
                                      calendar::days_in_month(opts.year, year ? 12 : opts.month)};
    almanac::dates_request request;
    request.dir = opts.dir;
    request.year = opts.year;
    request.first = first;
    // The last night runs to the next date's noon.
    request.last = civil_time::civil_from_days(civil_time::days_from_civil(last) + 1);
    request.tz = opts.tz;
    request.file_offset = opts.file_offset;
    almanac::dates_read r;
    std::vector<chart_night> nights;
    middle_cursor middles;
    bool started = false;
    request.each = [&](const almanac::point& p) {
        if (!started) {  // the zone and the dates are known by now
            nights = nights_of(r.days, last, r.zone);
            started = true;
        }
        take_middle(nights, middles, p);
    };
    const almanac::read_failure failed = almanac::read_dates(request, r);
    if (!failed.reason.empty())
        return failed;
    if (!started)
        nights = nights_of(r.days, last, r.zone);
    const std::optional<year_file::place>& where = r.parsed.where;
    for (chart_night& n : nights) {
        if (where)
            n.light = almanac::sun_light_of(*where, n.start, n.end);
        decide(r.moon_track, n);
    }
    file_phases(r.moon, nights);
    file_eclipses(nights);
    in.place = place_words(r);
    in.year = year;
    in.span = year ? std::to_string(opts.year) : svg::month_name(opts.month) + " " + std::to_string(opts.year);
    in.time_scale = time_scale_words(opts, r);
    in.zone = r.zone;
    in.south = where && where->lat_deg < 0;
    in.nights = std::move(nights);
    if (!where)
        in.light_note = "no day or twilight shown, nor dark hours: the header names no place for the Sun";
    in.undecided = r.notes;
    in.coarse = r.coarse;
    in.zone_note = r.zone_note;
    return {};
}

}  // namespace moonplot
