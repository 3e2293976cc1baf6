#include "plot_read.hpp"

#include "calendar.hpp"
#include "shown.hpp"
#include "plot_points.hpp"
#include "year_header.hpp"

#include <optional>

namespace moonplot {
namespace {

// The date the night of d runs to: the next one the clocks of --tz show
// (past a date they skip); without --tz the file's fixed offset skips none.
civil_time::civil_date night_end(const plot_options& opts, const civil_time::civil_date& d)
{
    return opts.tz ? almanac::next_date(*opts.tz, d) : civil_time::civil_from_days(civil_time::days_from_civil(d) + 1);
}

// The span the picture shows, as the almanac files a date: the civil date
// in the zone, or with --night from its local noon to that of the next
// date the zone's clocks show (days: the date, and that one with --night);
// its noon is the date's, for the illuminated fraction.
almanac::civil_day plot_day(const plot_options& opts, const std::vector<almanac::civil_day>& days)
{
    almanac::civil_day day = days.front();
    if (opts.night)
        day.span = {std::int64_t(days.front().noon), std::int64_t(days.back().noon)};
    return day;
}

std::string date_words(const plot_options& opts)
{
    const civil_time::civil_date d{opts.year, opts.month, opts.day};
    if (!opts.night)
        return calendar::long_date_text(d);
    // "night of 29 to 31 December 2011" across Samoa's skipped date.
    const civil_time::civil_date next = night_end(opts, d);
    if (next.year != d.year)  // "night of 31 December 2026 to 1 January 2027"
        return "night of " + calendar::long_date_text(d) + " to " + calendar::long_date_text(next);
    if (next.month != d.month) {  // "night of 30 September to 1 October 2026"
        const std::string first = calendar::long_date_text(d);
        return "night of " + first.substr(0, first.rfind(' ')) + " to " + calendar::long_date_text(next);
    }
    // "night of 5 to 6 April 2026"
    return "night of " + std::to_string(d.day) + " to " + calendar::long_date_text(next);
}

// The samples of the span and the one on either side of it, so that the
// curve runs to both edges.
struct span_samples {
    plot_points points;
    std::optional<almanac::point> before;
    bool past_end = false;
};

void keep(span_samples& k, const almanac::point& p)
{
    if (k.past_end)
        return;
    if (p.t < k.points.start) {
        k.before = p;
        return;
    }
    if (k.before)
        add_point(k.points, *k.before);
    k.before.reset();
    add_point(k.points, p);
    k.past_end = p.t >= k.points.end;
}

// The Moon's phase of the span: the principal phase that falls in it, or
// else its shape at the date's noon; and that principal phase's time.
sky::moon_phase span_phase(const std::vector<sky::moon_day>& moon, const almanac::civil_day& day,
                           std::optional<plot_input::phase_time>& principal)
{
    sky::moon_phase phase = sky::phase_between(moon.front().elongation_deg);
    for (const sky::moon_day& m : moon)
        for (const sky::dated_event& e : m.events)
            if (e.event.kind != sky::lunar_kind::perigee && e.event.kind != sky::lunar_kind::apogee &&
                e.second >= day.span.start && e.second < day.span.end) {
                phase = sky::principal_phase(e.event.kind);
                principal = plot_input::phase_time{e.event.kind, e.second};
            }
    return phase;
}

}  // namespace

std::string place_words(const almanac::dates_read& r)
{
    return r.parsed.where ? "Moon at " + shown::place_text(*r.parsed.where) : shown::header_text(r.header);
}

std::string time_scale_words(const plot_options& opts, const almanac::dates_read& r)
{
    const year_file::year_header& h = r.parsed;
    return opts.tz                ? opts.tz_name
           : !r.zone_name.empty() ? r.zone_name
           : h.utc_offset_min     ? calendar::utc_offset_text(*h.utc_offset_min * 60)
                                  : "";
}

almanac::read_failure read_plot(const plot_options& opts, plot_input& in)
{
    const civil_time::civil_date d{opts.year, opts.month, opts.day};
    almanac::dates_request request;
    request.dir = opts.dir;
    request.year = opts.year;
    request.first = d;
    request.last = opts.night ? night_end(opts, d) : d;
    request.tz = opts.tz;
    request.file_offset = opts.file_offset;
    almanac::dates_read r;
    span_samples kept;
    bool spanned = false;
    request.each = [&](const almanac::point& p) {
        if (!spanned) {  // the zone and the dates are known by now
            const almanac::civil_day span = plot_day(opts, r.days);
            kept.points.start = double(span.span.start);
            kept.points.end = double(span.span.end);
            spanned = true;
        }
        keep(kept, p);
    };
    const almanac::read_failure failed = almanac::read_dates(request, r);
    if (!failed.reason.empty())
        return failed;
    // The day as the reading left it (its noon's fraction among it), with
    // the picture's span.
    std::vector<almanac::civil_day> one{plot_day(opts, r.days)};
    almanac::file_events(r.moon_track, one);
    const almanac::civil_day& day = one.front();
    in.zone = r.zone;
    in.start = double(day.span.start);
    in.end = double(day.span.end);
    in.events = day.events;
    in.sky = day.sky;
    in.fraction = day.fraction;
    in.undecided = r.notes;
    for (const auto& g : r.gaps)
        if (g.second > in.start && g.first < in.end)
            in.gaps.push_back(g);
    in.coarse = r.coarse;
    in.samples = points_to_draw(kept.points);
    const year_file::year_header& h = r.parsed;
    in.place = place_words(r);
    in.date = date_words(opts);
    in.time_scale = time_scale_words(opts, r);
    in.zone_note = r.zone_note;
    // The Moon's phase of the span (its principal phase, or its shape at
    // the date's noon), and the Sun's light at the header's place.
    in.phase = sky::phase_name(span_phase(r.moon, day, in.principal));
    in.night = opts.night;
    in.south = h.where && h.where->lat_deg < 0;
    if (h.where)
        in.light = almanac::sun_light_of(*h.where, in.start, in.end);
    else
        in.light_note = "no day or twilight shown: the header names no place for the Sun";
    in.eclipses = eclipses_of(in.start, in.end);
    return {};
}

}  // namespace moonplot
