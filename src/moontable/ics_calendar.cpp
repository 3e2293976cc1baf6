#include "ics_calendar.hpp"

#include "civil_time.hpp"
#include "cli_text.hpp"
#include "shown.hpp"
#include "elevation.hpp"
#include "libical_loader.hpp"
#include "zone_rule.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace moontable {
namespace {

using shown::fixed_text;
using sys_seconds = date::sys_time<std::chrono::seconds>;

// libical's objects, freed by the libical that made them.
struct component_free {
    decltype(&::icalcomponent_free) free;
    void operator()(icalcomponent* c) const { free(c); }
};
using component_ptr = std::unique_ptr<icalcomponent, component_free>;
struct text_free {
    decltype(&::icalmemory_free_buffer) free;
    void operator()(char* s) const { free(s); }
};
using text_ptr = std::unique_ptr<char, text_free>;

bool apsis(sky::lunar_kind k)
{
    return k == sky::lunar_kind::perigee || k == sky::lunar_kind::apogee;
}

// One event of the calendar, from one of the table's lists: an almanac
// event, a phase, perigee or apogee, or an eclipse's contact.
struct entry {
    std::int64_t second;  // UTC, from 1970: the table's time, rounded to the second
    const almanac::event* sky = nullptr;
    const sky::dated_event* moon = nullptr;
    const table_eclipse* eclipse = nullptr;
    sky::contact contact = sky::contact::greatest;
};

// The events of t's dates that the calendar holds, in time order; at the
// same second a rise, set, culmination or transit first, as --events has it.
std::vector<entry> entries_of(const month_table& t, const std::vector<almanac::kind>& with)
{
    std::vector<entry> out;
    for (const almanac::civil_day& d : t.days)
        for (const almanac::event& e : d.events)
            if (std::find(with.begin(), with.end(), e.what) != with.end())
                out.push_back({e.second, &e, nullptr});
    for (const sky::moon_day& m : t.moon)
        for (const sky::dated_event& e : m.events)
            out.push_back({e.second, nullptr, &e});
    // An eclipse's contacts within the dates, as --events lists them.
    if (!t.days.empty())
        for (const table_eclipse& e : t.eclipses)
            for (int c = 0; c < sky::contact_count; ++c)
                if (sky::has_contact(e.eclipse, sky::contact(c)) && e.second[c] >= t.days.front().span.start &&
                    e.second[c] < t.days.back().span.end)
                    out.push_back({e.second[c], nullptr, nullptr, &e, sky::contact(c)});
    // At the same second the almanac's events, then the phases, perigee
    // and apogee, then the eclipses' contacts, as --events has them.
    const auto rank = [](const entry& e) { return e.sky ? 0 : e.moon ? 1 : 2; };
    std::stable_sort(out.begin(), out.end(), [&](const entry& a, const entry& b) {
        return a.second < b.second || (a.second == b.second && rank(a) < rank(b));
    });
    return out;
}

// "full-moon", "rise": the kind as a UID begins.
std::string uid_kind(const entry& e)
{
    std::string k = e.sky    ? almanac::kind_name(e.sky->what)
                    : e.moon ? sky::kind_name(e.moon->event.kind)
                             : sky::contact_name(e.contact);
    std::replace(k.begin(), k.end(), ' ', '-');
    return k;
}

// "L327" (lunation), "A340" (anomalistic month) or the UTC date "20261224".
std::string uid_key(const entry& e)
{
    if (e.moon)
        return (apsis(e.moon->event.kind) ? "A" : "L") + std::to_string(cycle_number(e.moon->event.kind, e.moon->event.utc));
    // An eclipse's contacts by the lunation of its full moon.
    if (e.eclipse)
        return "L" + std::to_string(cycle_number(sky::lunar_kind::full_moon,
                                                 e.eclipse->eclipse.utc[int(sky::contact::greatest)]));
    const civil_time::civil_instant utc = civil_time::to_civil(civil_time::fixed_zone(0), e.second);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", int(utc.date.year), int(utc.date.month), int(utc.date.day));
    return text;
}

// "-51.476900N-0.000500W+46.0m", the header's own precision; "" for none.
std::string uid_place(const std::optional<year_file::place>& where)
{
    if (!where)
        return "";
    char text[64];
    std::snprintf(text, sizeof text, "-%.6f%c-%.6f%c%+.1fm", std::fabs(where->lat_deg), where->lat_deg < 0 ? 'S' : 'N',
                  std::fabs(where->lon_deg), where->lon_deg < 0 ? 'W' : 'E', where->height_m);
    return text;
}

std::string summary_of(const entry& e)
{
    if (e.eclipse) {  // "Penumbral eclipse begins"
        std::string name = sky::contact_name(e.contact);
        name[0] = char(name[0] - 'a' + 'A');
        return name;
    }
    if (e.sky)
        switch (e.sky->what) {
        case almanac::kind::rise: return "Moonrise";
        case almanac::kind::set: return "Moonset";
        case almanac::kind::culmination: return "Moon culminates";
        default: return "Moon on the meridian";
        }
    switch (e.moon->event.kind) {
    case sky::lunar_kind::new_moon: return "New moon";
    case sky::lunar_kind::first_quarter: return "First quarter";
    case sky::lunar_kind::full_moon: return "Full moon";
    case sky::lunar_kind::last_quarter: return "Last quarter";
    case sky::lunar_kind::perigee: return "Moon at perigee";
    default: return "Moon at apogee";
    }
}

// The value --events gives, in words: "Illuminated fraction 1.00;
// geocentric, the same instant everywhere", "Distance from the Earth's
// centre 356650 km", "Azimuth 66.2° east of north", "Elevation 40.5°".
std::string description_of(const entry& e)
{
    if (e.eclipse) {
        // "Elevation -3.6° here; a total eclipse of the Moon, umbral
        // magnitude 1.362, penumbral 2.344"
        const sky::lunar_eclipse& x = e.eclipse->eclipse;
        const std::string what = std::string("a ") + sky::eclipse_kind_name(x.kind) + " eclipse of the Moon, umbral magnitude " +
                                 fixed_text(x.umbral_magnitude, 3) + ", penumbral " + fixed_text(x.penumbral_magnitude, 3);
        if (!e.eclipse->placed)
            return what;
        const double el = almanac::apparent_elevation(e.eclipse->seen.at[int(e.contact)].elevation_deg);
        return "Elevation " + fixed_text(el, 1) + "\u00b0 here" + (el < 0 ? ", below the horizon" : "") + "; " + what;
    }
    if (e.moon)
        return apsis(e.moon->event.kind)
                   ? "Distance from the Earth's centre " + fixed_text(e.moon->event.value, 0) + " km"
                   : "Illuminated fraction " + fixed_text(e.moon->event.value, 2) + "; geocentric, the same instant everywhere";
    const bool crossing = e.sky->what == almanac::kind::rise || e.sky->what == almanac::kind::set;
    return crossing ? "Azimuth " + fixed_text(e.sky->value, 1) + "\u00b0 east of north" : "Elevation " + fixed_text(e.sky->value, 1) + "\u00b0";
}

// An instant's clock fields in a zone, for a DATE-TIME with no zone of its
// own (a local time with TZID, or a VTIMEZONE's onset).
icaltimetype clock_fields(const libical& ical, const civil_time::zone& z, std::int64_t second)
{
    const civil_time::civil_instant c = civil_time::to_civil(z, second);
    icaltimetype t = ical.icaltime_null_time();
    t.year = c.date.year;
    t.month = c.date.month;
    t.day = c.date.day;
    t.hour = c.second_of_day / 3600;
    t.minute = c.second_of_day / 60 % 60;
    t.second = c.second_of_day % 60;
    t.is_date = 0;
    return t;
}

icaltimetype utc_time(const libical& ical, std::int64_t second)
{
    icaltimetype t = clock_fields(ical, civil_time::fixed_zone(0), second);
    t.zone = ical.icaltimezone_get_utc_timezone();
    return t;
}

sys_seconds sys(std::int64_t second)
{
    return sys_seconds{std::chrono::seconds{second}};
}

// Whether the zone's clocks show the time they show at instant `second`
// at another instant too: in the hour before or after a change that puts
// them back. Such a time is another's the moment after or before it.
bool shown_twice(const civil_time::zone& z, std::int64_t second)
{
    const date::sys_info at = civil_time::info_at(*z.iana, sys(second));
    const std::int64_t local = second + at.offset.count();
    auto shows = [&](std::int64_t other) {
        return other != second && other + civil_time::to_civil(z, other).offset_s == local;
    };
    const std::int64_t before = civil_time::info_at(*z.iana, at.begin - std::chrono::seconds{1}).offset.count();
    const std::int64_t after = civil_time::info_at(*z.iana, at.end).offset.count();
    return shows(local - before) || shows(local - after);
}

// DTSTART: in the zone's local time with its TZID, or in UTC where the
// zone has none or its clocks show that time twice (RFC 5545 reads the
// first; some readers the second).
icalproperty* start_of(const libical& ical, const month_table& t, std::int64_t second)
{
    if (!t.zone.iana || shown_twice(t.zone, second))
        return ical.icalproperty_new_dtstart(utc_time(ical, second));
    icalproperty* p = ical.icalproperty_new_dtstart(clock_fields(ical, t.zone, second));
    ical.icalproperty_add_parameter(p, ical.icalparameter_new_tzid(t.zone.iana->name().c_str()));
    return p;
}

// One observance of a VTIMEZONE: the zone's period `info`, whose clocks
// began at local time `onset` of the period before, at offset `from`
// (seconds).
icalcomponent* observance(const libical& ical, const date::sys_info& info, const icaltimetype& onset, std::int64_t from)
{
    icalcomponent* o = info.save != std::chrono::minutes{0} ? ical.icalcomponent_new_xdaylight()
                                                            : ical.icalcomponent_new_xstandard();
    ical.icalcomponent_add_property(o, ical.icalproperty_new_tzname(info.abbrev.c_str()));
    ical.icalcomponent_add_property(o, ical.icalproperty_new_tzoffsetfrom(int(from)));
    ical.icalcomponent_add_property(o, ical.icalproperty_new_tzoffsetto(int(info.offset.count())));
    ical.icalcomponent_add_property(o, ical.icalproperty_new_dtstart(onset));
    return o;
}

// The zone's VTIMEZONE for the UTC seconds [start, end): one observance
// for each of the zone's periods that overlaps them, from its onset; the
// zone's first period, which has none, from the local time at start.
// Built from the same database, and the same reading of it, that placed
// the events, so that the two cannot disagree.
icalcomponent* zone_component(const libical& ical, const civil_time::zone& z, std::int64_t start, std::int64_t end)
{
    icalcomponent* tz = ical.icalcomponent_new_vtimezone();
    ical.icalcomponent_add_property(tz, ical.icalproperty_new_tzid(z.iana->name().c_str()));
    const sys_seconds first_period{date::sys_days{date::year::min() / 1 / 1}};
    for (date::sys_info info = civil_time::info_at(*z.iana, sys(start));;) {
        if (info.begin > first_period) {
            const std::int64_t from = civil_time::info_at(*z.iana, info.begin - std::chrono::seconds{1}).offset.count();
            const std::int64_t begin = info.begin.time_since_epoch().count();
            ical.icalcomponent_add_component(
                tz, observance(ical, info, clock_fields(ical, civil_time::fixed_zone(std::int32_t(from)), begin), from));
        } else {
            ical.icalcomponent_add_component(tz, observance(ical, info, clock_fields(ical, z, start), info.offset.count()));
        }
        if (info.end >= sys(end))
            break;
        info = civil_time::info_at(*z.iana, info.end);
    }
    return tz;
}

// Appends "-2", "-3", ... to the second and later of a key, so that each
// UID is one event's (two rises on one UTC date, or a made-up file's two
// perigees in one month).
std::string unique_key(std::map<std::string, int>& seen, const std::string& key)
{
    const int n = ++seen[key];
    return n == 1 ? key : key + "-" + std::to_string(n);
}

icalcomponent* event_component(const libical& ical, const month_table& t, const calendar_request& r, const entry& e,
                               const std::string& uid)
{
    icalcomponent* ev = ical.icalcomponent_new_vevent();
    ical.icalcomponent_add_property(ev, ical.icalproperty_new_uid(uid.c_str()));
    ical.icalcomponent_add_property(ev, ical.icalproperty_new_dtstamp(utc_time(ical, r.stamp)));
    ical.icalcomponent_add_property(ev, start_of(ical, t, e.second));
    ical.icalcomponent_add_property(ev, ical.icalproperty_new_summary(summary_of(e).c_str()));
    ical.icalcomponent_add_property(ev, ical.icalproperty_new_description(description_of(e).c_str()));
    if (t.where) {
        ical.icalcomponent_add_property(ev, ical.icalproperty_new_location(shown::place_text(*t.where).c_str()));
        ical.icalcomponent_add_property(ev, ical.icalproperty_new_geo(icalgeotype{t.where->lat_deg, t.where->lon_deg}));
    }
    // An instant, not a busy hour.
    ical.icalcomponent_add_property(ev, ical.icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    return ev;
}

}  // namespace

std::int64_t cycle_number(sky::lunar_kind kind, double utc)
{
    switch (kind) {
    case sky::lunar_kind::perigee:
    case sky::lunar_kind::apogee:
        return std::int64_t(std::llround((utc - 2451534.6698) / 27.55454989 - (kind == sky::lunar_kind::apogee ? 0.5 : 0)));
    default: {
        const int quarter = int(kind) - int(sky::lunar_kind::new_moon);
        return std::int64_t(std::llround((utc - 2451550.09766) / 29.530588861 - quarter / 4.0));
    }
    }
}

std::string ics_calendar(const month_table& t, const calendar_request& r, std::string& text)
{
    libical_library library;
    const std::string not_loaded = load_libical(library);
    if (!not_loaded.empty())
        return not_loaded;
    const libical& ical = library.ical;
    const component_ptr cal{ical.icalcomponent_new_vcalendar(), {ical.icalcomponent_free}};
    ical.icalcomponent_add_property(cal.get(), ical.icalproperty_new_version("2.0"));
    ical.icalcomponent_add_property(cal.get(), ical.icalproperty_new_prodid(r.product.c_str()));
    ical.icalcomponent_add_property(cal.get(), ical.icalproperty_new_calscale("GREGORIAN"));
    ical.icalcomponent_add_property(cal.get(), ical.icalproperty_new_method(ICAL_METHOD_PUBLISH));
    const std::string name = t.where ? "Moon at " + shown::place_text(*t.where) : "Moon";
    ical.icalcomponent_add_property(cal.get(), ical.icalproperty_new_name(name.c_str()));
    // The name that calendar applications show for a subscription, where
    // NAME (RFC 7986) is not yet read.
    icalproperty* x_name = ical.icalproperty_new_x(name.c_str());
    ical.icalproperty_set_x_name(x_name, "X-WR-CALNAME");
    ical.icalcomponent_add_property(cal.get(), x_name);
    if (t.zone.iana && !t.days.empty())
        ical.icalcomponent_add_component(
            cal.get(), zone_component(ical, t.zone, t.days.front().span.start, t.days.back().span.end));
    const std::string place = uid_place(t.where);
    std::map<std::string, int> seen;
    for (const entry& e : entries_of(t, r.with)) {
        if (e.second > last_second)
            return "an event at " + civil_time::rfc3339(civil_time::to_civil(civil_time::fixed_zone(0), e.second)) +
                   " lies past 3000, where libical writes no times";
        const std::string uid = unique_key(seen, uid_kind(e) + "-" + uid_key(e)) + place + "@moontable";
        ical.icalcomponent_add_component(cal.get(), event_component(ical, t, r, e, uid));
    }
    const text_ptr out{ical.icalcomponent_as_ical_string_r(cal.get()), {ical.icalmemory_free_buffer}};
    if (!out)
        return "libical could not write the calendar";
    text = out.get();
    return {};
}

std::string parse_kinds(const std::string& list, std::vector<almanac::kind>& out)
{
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type comma = list.find(',', from);
        const std::string word = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        bool known = false;
        for (const almanac::kind k : {almanac::kind::rise, almanac::kind::set, almanac::kind::culmination,
                                      almanac::kind::transit})
            if (word == almanac::kind_name(k)) {
                known = true;
                if (std::find(out.begin(), out.end(), k) == out.end())
                    out.push_back(k);
            }
        if (!known)
            return "--with " + cli::shown(list.c_str()) + ": " + (word.empty() ? "an empty name" : "'" + cli::shown(word.c_str()) + "'") +
                   " is not rise, set, culmination or transit";
        if (comma == std::string::npos)
            return {};
        from = comma + 1;
    }
}

std::string stamp_from(const char* source_date_epoch, std::int64_t now, std::int64_t& stamp)
{
    if (!source_date_epoch || !*source_date_epoch) {
        if (now < 0 || now > last_second)
            return "the system clock is not between 1970 and 3000: set SOURCE_DATE_EPOCH for DTSTAMP";
        stamp = now;
        return {};
    }
    std::int64_t v = 0;
    const char* c = source_date_epoch;
    for (; *c >= '0' && *c <= '9' && v <= last_second; ++c)
        v = v * 10 + (*c - '0');
    if (*c || v > last_second)
        return "SOURCE_DATE_EPOCH " + cli::shown(source_date_epoch) +
               ": not a number of seconds since 1970-01-01 00:00:00 UTC up to the end of 3000";
    stamp = v;
    return {};
}

}  // namespace moontable
