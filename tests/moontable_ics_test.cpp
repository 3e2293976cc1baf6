// moontable --ics: the calendar read back by libical and by Python's
// icalendar (an independent parser), each event's instant against
// --events for the same dates, the lines as RFC 5545 has them, the UIDs,
// DTSTAMP, the options' failures, and goldens of a fixture and of a
// moongen file.
#include "ics_calendar.hpp"
#include "lines.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace test_support;

namespace {

constexpr const char* stamp_2026 = "1767225600";  // 2026-01-01T00:00:00Z

// Every run of the calendar here has this DTSTAMP unless a test says otherwise.
struct fixed_stamp {
    fixed_stamp() { setenv("SOURCE_DATE_EPOCH", stamp_2026, 1); }
    ~fixed_stamp() { unsetenv("SOURCE_DATE_EPOCH"); }
};

run_result table(const temp_dir& dir, const std::vector<std::string>& args)
{
    return run(MOONTABLE_BIN, args, dir.path, "");
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string read_golden(const std::string& name)
{
    return slurp(std::string(GOLDEN_DIR) + "/" + name);
}

// Days from 1970-01-01 of a Gregorian date (Hinnant's algorithm).
std::int64_t days_from_civil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return std::int64_t(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// One event as a reader of the calendar, or --events, gives it.
struct read_event {
    std::int64_t second;  // UTC, from 1970
    std::string kind;     // as --events names it: "rise", "full moon"
    std::string uid;      // empty from --events
    std::string value;    // --events' value, or the DESCRIPTION
    bool operator<(const read_event& o) const { return second < o.second || (second == o.second && kind < o.kind); }
};

// --events' lines: "2026-10-25T02:30:00+01:00<TAB>rise<TAB>90.0".
std::vector<read_event> events_of(const std::string& out)
{
    std::vector<read_event> events;
    for (const std::string& line : lines_of(out)) {
        const std::vector<std::string> f = fields_of(line);
        int y, mo, d, h, mi, s, oh, om;
        char sign;
        if (f.size() != 3 || std::sscanf(f[0].c_str(), "%d-%d-%dT%d:%d:%d%c%d:%d", &y, &mo, &d, &h, &mi, &s, &sign, &oh, &om) != 9) {
            ADD_FAILURE() << "not an --events line: " << line;
            continue;
        }
        const std::int64_t offset = (sign == '-' ? -1 : 1) * (oh * 3600 + om * 60);
        events.push_back({days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offset, f[1], "", f[2]});
    }
    return events;
}

// The kind --events names for an event's SUMMARY.
std::string kind_of_summary(const std::string& summary)
{
    static const std::map<std::string, std::string> kinds = {
        {"Moonrise", "rise"},          {"Moonset", "set"},
        {"Moon culminates", "culmination"}, {"Moon on the meridian", "transit"},
        {"New moon", "new moon"},      {"First quarter", "first quarter"},
        {"Full moon", "full moon"},    {"Last quarter", "last quarter"},
        {"Moon at perigee", "perigee"}, {"Moon at apogee", "apogee"},
        {"Penumbral eclipse begins", "penumbral eclipse begins"}, {"Umbral eclipse begins", "umbral eclipse begins"},
        {"Total eclipse begins", "total eclipse begins"}, {"Greatest eclipse", "greatest eclipse"},
        {"Total eclipse ends", "total eclipse ends"}, {"Umbral eclipse ends", "umbral eclipse ends"},
        {"Penumbral eclipse ends", "penumbral eclipse ends"},
    };
    const auto k = kinds.find(summary);
    return k == kinds.end() ? "unknown summary " + summary : k->second;
}

struct component_free {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// The events as libical reads them: DTSTART placed by the calendar's own
// VTIMEZONE of its TZID (which must be there), or in UTC.
std::vector<read_event> libical_events(const std::string& text)
{
    std::vector<read_event> events;
    const std::unique_ptr<icalcomponent, component_free> cal{icalparser_parse_string(text.c_str())};
    if (!cal || icalcomponent_isa(cal.get()) != ICAL_VCALENDAR_COMPONENT) {
        ADD_FAILURE() << "libical reads no VCALENDAR";
        return events;
    }
    for (icalcomponent* ev = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT)) {
        icalproperty* start = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
        if (!start) {
            ADD_FAILURE() << "an event without DTSTART";
            continue;
        }
        icaltimetype t = icalproperty_get_dtstart(start);
        icaltimezone* zone = icaltimezone_get_utc_timezone();
        if (icalparameter* tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER)) {
            zone = icalcomponent_get_timezone(cal.get(), icalparameter_get_tzid(tzid));
            if (!zone) {
                ADD_FAILURE() << "no VTIMEZONE for " << icalparameter_get_tzid(tzid);
                continue;
            }
        } else {
            EXPECT_TRUE(icaltime_is_utc(t)) << icaltime_as_ical_string(t);
        }
        events.push_back({std::int64_t(icaltime_as_timet_with_zone(t, zone)), kind_of_summary(icalcomponent_get_summary(ev)),
                          icalcomponent_get_uid(ev), icalcomponent_get_description(ev)});
    }
    return events;
}

// The events as Python's icalendar reads them (tests/ics/read_ics.py);
// by_name: the instants that the tz database's zone of each TZID gives.
std::vector<read_event> python_events(const temp_dir& dir, const std::string& file, std::vector<std::string>* by_name = nullptr)
{
    const run_result r = run("/usr/bin/python3", {ICS_READER, file}, dir.path, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::vector<read_event> events;
    for (const std::string& line : lines_of(r.out)) {
        const std::vector<std::string> f = fields_of(line);
        if (f.size() != 5) {
            ADD_FAILURE() << "read_ics.py: " << line;
            continue;
        }
        events.push_back({std::stoll(f[0]), kind_of_summary(f[2]), f[3], f[4]});
        if (by_name)
            by_name->push_back(f[1] == "-" ? "-" : f[1] == f[0] ? "same" : "differs at " + f[0]);
    }
    return events;
}

// Lines as RFC 5545 wants them: each ends in CRLF (no bare CR or LF), is
// at most 75 octets, and is whole UTF-8 (a fold never splits a
// character); a folded line goes on with one space.
void expect_rfc5545_lines(const std::string& text)
{
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t from = 0, number = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        ASSERT_NE(end, std::string::npos) << "a last line without CRLF";
        const std::string line = text.substr(from, end - from);
        ++number;
        EXPECT_LE(line.size(), 75u) << "line " << number << ": " << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line " << number;
        EXPECT_FALSE(line.empty()) << "line " << number;
        for (std::size_t i = 0; i < line.size();) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            bool whole = n > 0 && i + n <= line.size();
            for (std::size_t k = 1; whole && k < n; ++k)
                whole = (static_cast<unsigned char>(line[i + k]) & 0xc0) == 0x80;
            if (!whole) {
                ADD_FAILURE() << "line " << number << " splits a UTF-8 character: " << line;
                break;
            }
            i += n;
        }
        from = end + 2;
    }
}

// The calendar of args against --events of the same dates, through both
// readers: the same events, at the same seconds, in the same order, with
// the same values; each UID once. Returns the calendar.
std::string expect_calendar_is_the_events(const temp_dir& dir, const std::vector<std::string>& args,
                                          const std::vector<std::string>& kinds, bool by_name = true)
{
    std::string list;
    for (const std::string& k : kinds)
        list += (list.empty() ? "" : ",") + k;
    const run_result ics = table(dir, with(list.empty() ? std::vector<std::string>{"--ics"}
                                                        : std::vector<std::string>{"--ics", "--with", list},
                                           args));
    EXPECT_EQ(ics.status, 0) << ics.err;
    const run_result ev = table(dir, with({"--events"}, args));
    EXPECT_EQ(ev.status, 0) << ev.err;
    EXPECT_EQ(ics.err, ev.err);
    expect_rfc5545_lines(ics.out);

    std::vector<read_event> expected;
    const std::set<std::string> almanac_kinds = {"rise", "set", "culmination", "transit"};
    for (const read_event& e : events_of(ev.out))
        if (!almanac_kinds.count(e.kind) || std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end())
            expected.push_back(e);
    EXPECT_GT(expected.size(), 4u);

    write_file(dir.path / "calendar.ics", ics.out);
    std::vector<std::string> names;
    const std::vector<std::pair<const char*, std::vector<read_event>>> readers = {
        {"libical", libical_events(ics.out)}, {"icalendar", python_events(dir, "calendar.ics", &names)}};
    for (const auto& [reader, got] : readers) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(got.size(), expected.size());
        if (got.size() != expected.size())
            continue;
        std::set<std::string> uids;
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("event " + std::to_string(i) + " " + got[i].uid);
            EXPECT_EQ(got[i].second, expected[i].second);
            EXPECT_EQ(got[i].kind, expected[i].kind);
            EXPECT_TRUE(uids.insert(got[i].uid).second) << "a second event with UID " << got[i].uid;
            // The description's number is --events' value, to its decimals
            // (the distance to the km).
            const std::string number = got[i].value.substr(got[i].value.find_first_of("-0123456789"));
            EXPECT_NEAR(std::stod(number), std::stod(expected[i].value), 0.5) << got[i].value;
        }
    }
    for (const std::string& n : names) {
        if (by_name) {
            EXPECT_TRUE(n == "same" || n == "-") << "the zone by name " << n;
        }
    }
    return ics.out;
}

// A year file of `year` at step_s seconds in a file offset_min minutes
// ahead of UTC, whose every sample is what at() gives for its instant
// (UTC seconds from 1970): blocks 0 (31 December before) to 366.
struct fixture_point {
    double el, az, fi, lg, r;
};
std::string lunar_year_file(const std::string& header, int step_s, int year, int offset_min,
                            const std::function<fixture_point(std::int64_t)>& at)
{
    const std::int64_t day0 = days_from_civil(year - 1, 12, 31);
    const int blocks = 1 + 365 + (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
    std::string text = header + "\n";
    for (int n = 0; n <= blocks; ++n) {
        // The date of block n, from a noon that no leap day can move.
        const std::int64_t z = day0 + n + 719468;
        const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const unsigned doe = unsigned(z - era * 146097);
        const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const unsigned mp = (5 * doy + 2) / 153;
        const unsigned d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
        const int y = int(yoe + era * 400) + (m <= 2);
        for (int second = 0; second < 86400; second += step_s) {
            const std::int64_t utc = (day0 + n) * 86400 + second - offset_min * 60;
            const fixture_point p = at(utc);
            char buf[160];
            std::snprintf(buf, sizeof buf, "%04d%02u%02u %06d %16.8f %10.3f %+12.8f %9.5f %8.6f %10.6f\n", y, m, d,
                          second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60, 2440587.5 + double(utc) / 86400,
                          p.r, p.el, p.az, p.fi, p.lg);
            text += buf;
        }
    }
    return text;
}

constexpr double pi = 3.14159265358979323846;

// A Moon of mean motions: its longitude and the Sun's (mean, J2000 terms),
// so that the elongation passes the quarters near the mean phases; the
// distance a cosine of the mean anomalistic month; the illuminated fraction
// from the elongation.
fixture_point mean_moon(std::int64_t utc)
{
    const double days = (double(utc) / 86400 + 2440587.5) - 2451545.0;
    const double moon = std::fmod(218.3164477 + 13.17639648 * days, 360.0);
    const double sun = 280.46646 + 0.98564736 * days;
    const double elongation = (moon - sun) * pi / 180;
    const double anomaly = 2 * pi * ((double(utc) / 86400 + 2440587.5) - 2451534.6698) / 27.55454989;
    return {-20, 90, (1 - std::cos(elongation)) / 2, moon < 0 ? moon + 360 : moon, 385000 - 21000 * std::cos(anomaly)};
}

// October 2026 at Paris, hourly: the mean Moon's phases, perigee and
// apogee; a night with a rise and a set in the tz database's summer time
// (20:20 CEST on 5 October to 05:40 on the 6th); and on 25 October, when the clocks go back from 03:00
// CEST (01:00 UTC) to 02:00 CET, a transit at 00:40 UTC (02:40 CEST) and
// a rise at 01:30 UTC (02:30 CET), both at a clock time shown twice, and a
// set at 10:30 UTC. The elevation climbs and falls at 10 degrees an hour,
// so that every crossing falls where it is put.
std::string paris_october_fixture()
{
    const std::int64_t oct5 = days_from_civil(2026, 10, 5) * 86400, oct25 = days_from_civil(2026, 10, 25) * 86400;
    const std::vector<std::pair<std::int64_t, std::int64_t>> up = {{oct5 + 18 * 3600 + 1200, oct5 + 27 * 3600 + 2400},
                                                                   {oct25 + 5400, oct25 + 10 * 3600 + 1800}};
    return lunar_year_file(
        moongen_header("lat +48.856600 lon +2.352200 deg height 35.0 m", 3600, "+01:00"), 3600, 2026, 60,
        [&](std::int64_t t) {
            fixture_point p = mean_moon(t);
            for (const auto& [rise, set] : up)
                if (t > rise - 6 * 3600 && t < set + 6 * 3600)
                    p.el = std::max(-30.0, 10 * double(std::min(t - rise, set - t)) / 3600);
            const std::int64_t transit = oct25 + 2400;
            if (std::llabs(t - transit) <= 5 * 3600)
                p.az = 180 + 15 * double(t - transit) / 3600;
            return p;
        });
}

TEST(moontable_ics, fixture_golden_across_the_clock_change)
{
    const fixed_stamp stamp;
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", paris_october_fixture());
    const std::vector<std::string> args = {"--tz", "Europe/Paris", "2026", "10"};
    const run_result r = table(dir, with({"--ics", "--with", "rise,set,culmination,transit"}, args));
    EXPECT_EQ(r.out, read_golden("paris_fixture_2026_10.ics"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // The two events at a clock time shown twice are in UTC, the others in
    // the zone's time.
    for (const char* line : {"DTSTART:20261025T003959Z\r\n", "DTSTART:20261025T013000Z\r\n",
                             "DTSTART;TZID=Europe/Paris:20261025T113000\r\n",
                             "DTSTART;TZID=Europe/Paris:20261005T202000\r\n",
                             "DTSTART;TZID=Europe/Paris:20261006T054000\r\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    expect_calendar_is_the_events(dir, args, {"rise", "set", "culmination", "transit"});
}

TEST(moontable_ics, moongen_golden)
{
    const fixed_stamp stamp;
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "48.8566", "--lon", "2.3522", "--height", "35", "--utc-offset", "+01:00", "2026"}));
    // March: the clocks go forward on the 29th.
    const run_result r = table(dir, {"--ics", "--tz", "Europe/Paris", "2026", "3"});
    EXPECT_EQ(r.out, read_golden("paris_2026_03.ics"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Whole years of moongen's files, every kind, in UTC and in zones with
// summer time north and south, half an hour of it (Lord Howe), none, and
// past 2037, where the tz database's compiled files leave the rule to
// their last line: both readers place every event where --events does.
struct year_row {
    const char* name;
    std::vector<std::string> moongen;
    std::vector<std::string> args;
};

void PrintTo(const year_row& r, std::ostream* os)
{
    *os << r.name;
}

class calendar_years : public testing::TestWithParam<year_row> {};

TEST_P(calendar_years, every_event_where_events_has_it)
{
    const fixed_stamp stamp;
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, with({"--step", "600"}, GetParam().moongen)));
    const bool past_2037 = GetParam().moongen.back() > "2037";
    const std::string text = expect_calendar_is_the_events(dir, GetParam().args, {"rise", "set", "culmination", "transit"}, !past_2037);
    const bool zoned = GetParam().args.front() == "--tz";
    EXPECT_EQ(text.find("BEGIN:VTIMEZONE\r\n") != std::string::npos, zoned);
}

INSTANTIATE_TEST_SUITE_P(
    moontable_ics, calendar_years,
    testing::Values(
        year_row{"greenwich_utc", {"2026"}, {"2026"}},
        year_row{"paris", {"--lat", "48.8566", "--lon", "2.3522", "--utc-offset", "+01:00", "2026"}, {"--tz", "Europe/Paris", "2026"}},
        year_row{"sydney", {"--lat", "-33.8688", "--lon", "151.2093", "--utc-offset", "+10:00", "2026"},
                 {"--tz", "Australia/Sydney", "2026"}},
        year_row{"lord_howe", {"--lat", "-31.55", "--lon", "159.08", "--utc-offset", "+10:30", "2026"},
                 {"--tz", "Australia/Lord_Howe", "2026"}},
        year_row{"tromso_polar", {"--lat", "69.6496", "--lon", "18.956", "--utc-offset", "+01:00", "2026"},
                 {"--tz", "Europe/Oslo", "2026"}},
        year_row{"kolkata", {"--lat", "22.5726", "--lon", "88.3639", "--utc-offset", "+05:30", "2026"},
                 {"--tz", "Asia/Kolkata", "2026"}},
        year_row{"london_2040", {"--lat", "51.5072", "--lon", "-0.1276", "2040"}, {"--tz", "Europe/London", "2040"}}),
    row_name{});

// A file computed again at a finer step moves events by seconds: their
// UIDs stay, and so a calendar imported again updates each event. A month
// of a year's calendar has the year's UIDs for its events.
TEST(moontable_ics, uids_stay_when_times_are_refined)
{
    const fixed_stamp stamp;
    temp_dir coarse, fine;
    const std::vector<std::string> paris = {"--lat", "48.8566", "--lon", "2.3522", "--utc-offset", "+01:00", "2026"};
    ASSERT_TRUE(generate(coarse.path, with({"--step", "3600"}, paris)));
    ASSERT_TRUE(generate(fine.path, with({"--step", "60"}, paris)));
    const std::vector<std::string> args = {"--ics", "--with", "rise,set,culmination,transit", "--tz", "Europe/Paris", "2026"};
    const std::vector<read_event> a = libical_events(table(coarse, args).out), b = libical_events(table(fine, args).out);
    // By UID: a transit and a culmination seconds apart may change places.
    std::map<std::string, std::int64_t> fine_times;
    for (const read_event& e : b)
        fine_times[e.uid] = e.second;
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(fine_times.size(), b.size());
    std::int64_t moved = 0, worst = 0;
    for (const read_event& e : a) {
        const auto f = fine_times.find(e.uid);
        if (f == fine_times.end()) {
            ADD_FAILURE() << e.uid << " is not in the calendar of the finer file";
            continue;
        }
        moved += e.second != f->second;
        worst = std::max<std::int64_t>(worst, std::llabs(e.second - f->second));
    }
    EXPECT_GT(moved, 100);  // the test shows refined times, not the same ones
    EXPECT_LE(worst, 60);
    std::printf("%lld of %zu events moved, by at most %lld s\n", (long long)moved, a.size(), (long long)worst);

    const std::vector<read_event> october = libical_events(table(fine, with(args, {"10"})).out);
    std::set<std::string> year_uids;
    for (const read_event& e : b)
        year_uids.insert(e.uid);
    EXPECT_GT(october.size(), 100u);
    for (const read_event& e : october)
        EXPECT_EQ(year_uids.count(e.uid), 1u) << e.uid;
}

// What a UID is made of: the kind, the lunation, anomalistic month or UTC
// date, and the header's place; another place's events are other events.
TEST(moontable_ics, uids_name_the_kind_the_cycle_and_the_place)
{
    const fixed_stamp stamp;
    temp_dir paris, sydney, foreign;
    ASSERT_TRUE(generate(paris.path, {"--lat", "48.8566", "--lon", "2.3522", "--height", "35", "--step", "600", "2026"}));
    ASSERT_TRUE(generate(sydney.path, {"--lat", "-33.8688", "--lon", "151.2093", "--height", "-12.5", "--step", "600", "2026"}));
    std::string file = slurp(paris.path / "Moon/moon2026.dat");
    write_file(foreign.path / "Moon/moon2026.dat", "a file of my own" + file.substr(file.find('\n')));
    const std::vector<std::string> args = {"--ics", "--with", "rise", "2026", "10"};
    const std::string p = table(paris, args).out, s = table(sydney, args).out, f = table(foreign, args).out;
    for (const char* uid : {"UID:full-moon-L331-48.856600N-2.352200E+35.0m@moontable\r\n",
                            "UID:perigee-A356-48.856600N-2.352200E+35.0m@moontable\r\n",
                            "UID:apogee-A355-48.856600N-2.352200E+35.0m@moontable\r\n",
                            "UID:rise-20261024-48.856600N-2.352200E+35.0m@moontable\r\n"})
        EXPECT_NE(p.find(uid), std::string::npos) << uid;
    EXPECT_NE(s.find("UID:full-moon-L331-33.868800S-151.209300E-12.5m@moontable\r\n"), std::string::npos);
    // A header that names no place: no place in the UID, no LOCATION or GEO.
    EXPECT_NE(f.find("UID:full-moon-L331@moontable\r\n"), std::string::npos);
    EXPECT_EQ(f.find("LOCATION:"), std::string::npos);
    EXPECT_EQ(f.find("GEO:"), std::string::npos);
    EXPECT_NE(f.find("NAME:Moon\r\n"), std::string::npos);
    EXPECT_NE(p.find("LOCATION:48.8566\u00b0 N\\, 2.3522\u00b0 E\\, 35 m\r\n"), std::string::npos);
    EXPECT_NE(p.find("GEO:48.856600;2.352200\r\n"), std::string::npos);
    EXPECT_NE(p.find("NAME:Moon at 48.8566\u00b0 N\\, 2.3522\u00b0 E\\, 35 m\r\n"), std::string::npos);
}

// Reykjavik's two sets of 26 June 2026 (moontable_cli's
// a_date_keeps_two_sets) have two UIDs: the second of a kind on a UTC date
// has its key followed by -2.
TEST(moontable_ics, a_second_event_of_a_kind_on_a_date_has_its_own_uid)
{
    const fixed_stamp stamp;
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "64.1466", "--lon", "-21.9426", "--step", "600", "2026"}));
    const std::string text = expect_calendar_is_the_events(dir, {"2026", "6"}, {"set"});
    EXPECT_NE(text.find("\r\nUID:set-20260626-64.146600N-21.942600W+46.0m@moontable\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nUID:set-20260626-2-64.146600N-21.942600W+46.0m@moontable\r\n"), std::string::npos);
}

// The phases' lunation numbers and the apsides' anomalistic months over
// 2000 to 2020 (an 18-year saros and more, so the perturbations take all
// their phases): each event's number is one more than the last of its
// kind, the quarters share the number of the new moon before them, and
// apogee that of the perigee before it. The distance of each instant from
// its mean one, the margin against a rounding to the next number (a
// quarter of the cycle), is measured.
TEST(moontable_ics, cycle_numbers_count_every_lunation)
{
    const double from = 2451544.5, to = 2458849.5;  // 2000-01-01, 2020-01-01
    std::map<int, std::int64_t> last;
    std::int64_t new_moon = 0;
    int count = 0;
    double phase_worst = 0;
    for (const sky::lunar_event& e : sky::phases_between(from, to)) {
        const std::int64_t n = moontable::cycle_number(e.kind, e.utc);
        const double mean = 2451550.09766 + 29.530588861 * (double(n) + (int(e.kind) - int(sky::lunar_kind::new_moon)) / 4.0);
        phase_worst = std::max(phase_worst, std::fabs(e.utc - mean));
        if (last.count(int(e.kind))) {
            EXPECT_EQ(n, last[int(e.kind)] + 1) << sky::kind_name(e.kind) << " at JD " << e.utc;
        }
        last[int(e.kind)] = n;
        if (e.kind == sky::lunar_kind::new_moon) {
            new_moon = n;
        } else if (count > 3) {
            EXPECT_EQ(n, new_moon) << sky::kind_name(e.kind) << " at JD " << e.utc;
        }
        ++count;
    }
    EXPECT_GT(count, 4 * 245);
    // Perigee and apogee from ERFA's distance every 6 hours (a turning
    // point to 6 hours is enough for a number that days would not change).
    std::int64_t perigee = 0;
    int apsides = 0, apogees = 0;
    double apsis_worst = 0;
    double before = sky::moon_distance_tt(from - 0.25), at = sky::moon_distance_tt(from);
    for (double t = from; t < to; t += 0.25) {
        const double after = sky::moon_distance_tt(t + 0.25);
        if ((at < before && at <= after) || (at > before && at >= after)) {
            const sky::lunar_kind k = at < before ? sky::lunar_kind::perigee : sky::lunar_kind::apogee;
            const std::int64_t n = moontable::cycle_number(k, t);
            const double mean = 2451534.6698 + 27.55454989 * (double(n) + (k == sky::lunar_kind::apogee ? 0.5 : 0));
            apsis_worst = std::max(apsis_worst, std::fabs(t - mean));
            if (k == sky::lunar_kind::perigee) {
                if (apsides > 1) {
                    EXPECT_EQ(n, perigee + 1) << "perigee at JD " << t;
                }
                perigee = n;
            } else {
                if (apsides > 1) {
                    EXPECT_EQ(n, perigee) << "apogee at JD " << t;
                }
                ++apogees;
            }
            ++apsides;
        }
        before = at;
        at = after;
    }
    EXPECT_GT(apogees, 260);
    EXPECT_GT(apsides, 2 * 260);
    // Measured: 0.80 days for the phases (the rounding holds to 14.8), 1.93
    // for perigee and apogee (to 13.8).
    EXPECT_LT(phase_worst, 1.0);
    EXPECT_LT(apsis_worst, 3.0);
    std::printf("from their mean instants: phases at most %.2f days, perigee and apogee %.2f\n", phase_worst, apsis_worst);
}

// DTSTAMP: SOURCE_DATE_EPOCH when set, else the time of the run.
TEST(moontable_ics, dtstamp_is_source_date_epoch_or_now)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "3600", "2026"}));
    unsetenv("SOURCE_DATE_EPOCH");
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const std::int64_t before = now();
    const run_result r = table(dir, {"--ics", "2026", "1"});
    const std::int64_t after = now();
    ASSERT_EQ(r.status, 0) << r.err;
    const std::unique_ptr<icalcomponent, component_free> cal{icalparser_parse_string(r.out.c_str())};
    ASSERT_TRUE(cal);
    int events = 0;
    for (icalcomponent* ev = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT), ++events) {
        const icaltimetype stamp = icalcomponent_get_dtstamp(ev);
        EXPECT_TRUE(icaltime_is_utc(stamp));
        const std::int64_t s = icaltime_as_timet_with_zone(stamp, icaltimezone_get_utc_timezone());
        EXPECT_GE(s, before);
        EXPECT_LE(s, after);
    }
    EXPECT_GT(events, 4);

    struct row {
        const char* value;
        const char* dtstamp;
    };
    for (const row& t : {row{"0", "19700101T000000Z"}, row{"1767225600", "20260101T000000Z"},
                         row{"32535215999", "30001231T235959Z"}}) {
        SCOPED_TRACE(t.value);
        setenv("SOURCE_DATE_EPOCH", t.value, 1);
        const run_result s = table(dir, {"--ics", "2026", "1"});
        unsetenv("SOURCE_DATE_EPOCH");
        EXPECT_NE(s.out.find(std::string("\r\nDTSTAMP:") + t.dtstamp + "\r\n"), std::string::npos);
        EXPECT_EQ(s.status, 0);
    }
}

// Every failure of --ics's options and of SOURCE_DATE_EPOCH: one line,
// status 2, nothing read or written.
TEST(moontable_ics, bad_options_and_stamps)
{
    temp_dir dir;  // no year file: a failure here is found before any is read
    const std::vector<failing_run> rows = {
        {{"--ics", "--tsv", "2026"}, "moontable: --tsv and --ics are two forms of output: give one (try --help)\n", 2},
        {{"--events", "--ics", "2026"}, "moontable: --events and --ics are two forms of output: give one (try --help)\n", 2},
        {{"--with", "rise", "2026"}, "moontable: --with adds events to --ics: give --ics too (try --help)\n", 2},
        {{"--ics", "--with", "rise,moon", "2026"},
         "moontable: --with rise,moon: 'moon' is not rise, set, culmination or transit\n", 2},
        {{"--ics", "--with", "rise,,set", "2026"},
         "moontable: --with rise,,set: an empty name is not rise, set, culmination or transit\n", 2},
        {{"--ics", "--with=", "2026"}, "moontable: --with : an empty name is not rise, set, culmination or transit\n", 2},
        {{"--ics", "--with"}, "moontable: --with needs a list of kinds, such as rise,set\n", 2},
        {{"--ics", "3001"}, "moontable: --ics writes the years 0 to 3000, as libical does\n", 2},
    };
    expect_failures(MOONTABLE_BIN, dir, rows);
    for (const char* value : {"-1", "1.5", "12a", " 12", "32535216000", "99999999999999999999999"}) {
        SCOPED_TRACE(value);
        setenv("SOURCE_DATE_EPOCH", value, 1);
        const run_result r = table(dir, {"--ics", "2026"});
        unsetenv("SOURCE_DATE_EPOCH");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "moontable: SOURCE_DATE_EPOCH " + std::string(value) +
                             ": not a number of seconds since 1970-01-01 00:00:00 UTC up to the end of 3000\n");
        EXPECT_EQ(r.status, 2);
    }
    // Unset or empty: the clock, when libical can write its time.
    struct clock_row {
        const char* value;
        std::int64_t now;
        std::int64_t stamp;  // -1: refused
    };
    for (const clock_row& t : {clock_row{nullptr, 1767225600, 1767225600}, clock_row{"", 5, 5},
                               clock_row{nullptr, -1, -1}, clock_row{"", 32535216000, -1}, clock_row{"7", -1, 7}}) {
        std::int64_t stamp = -1;
        const std::string why = moontable::stamp_from(t.value, t.now, stamp);
        EXPECT_EQ(stamp, t.stamp) << t.now;
        EXPECT_EQ(why, t.stamp < 0 ? "the system clock is not between 1970 and 3000: set SOURCE_DATE_EPOCH for DTSTAMP" : "");
    }
    // The other forms do not read it.
    setenv("SOURCE_DATE_EPOCH", "soon", 1);
    const run_result r = table(dir, {"--events", "2026"});
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_EQ(r.status, 1);
}

// What cannot be decided at the year's end is said on standard error, as
// --events says it; a year-file problem writes no calendar.
TEST(moontable_ics, notes_and_year_file_problems)
{
    const fixed_stamp stamp;
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "600", "2026"}));
    const run_result r = table(dir, {"--ics", "2026", "12"});
    EXPECT_EQ(r.err, "moontable: note: events after 2026-12-31 23:50:00 (the last sample) cannot be decided: "
                     "Moon/moon2027.dat: cannot open: No such file or directory\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("END:VCALENDAR\r\n"), std::string::npos);
    const run_result missing = table(dir, {"--ics", "2025"});
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.status, 1);
}

// libical writes no time after 3000: the last date of 3000 in a file
// five hours behind UTC reaches into 3001 in UTC, and a rise there is
// refused rather than written as libical's empty time; the year's other
// months are written.
TEST(moontable_ics, an_event_past_3000_is_refused)
{
    const fixed_stamp stamp;
    temp_dir dir;
    const std::int64_t rise = days_from_civil(3001, 1, 1) * 86400 + 3 * 3600 + 1200;  // 22:20 on 31 December, local
    write_file(dir.path / "Moon/moon3000.dat",
               lunar_year_file(moongen_header("lat +10.000000 lon -75.000000 deg height 0.0 m", 3600, "-05:00"), 3600,
                               3000, -300, [&](std::int64_t t) {
                                   fixture_point p = mean_moon(t);
                                   p.el = std::max(-30.0, std::min(30.0, 10 * double(t - rise) / 3600));
                                   return p;
                               }));
    const run_result december = table(dir, {"--ics", "--with", "rise", "3000", "12"});
    EXPECT_EQ(december.out, "");
    EXPECT_EQ(december.err, "moontable: note: events after 3000-12-31 23:00:00 (the last sample) cannot be decided: "
                            "Moon/moon3001.dat: cannot open: No such file or directory\n"
                            "moontable: an event at 3001-01-01T03:20:00+00:00 lies past 3000, where libical writes no times\n");
    EXPECT_EQ(december.status, 1);
    const run_result november = table(dir, {"--ics", "--with", "rise", "3000", "11"});
    EXPECT_EQ(november.status, 0) << november.err;
    EXPECT_NE(november.out.find("\r\nDTSTART:30001"), std::string::npos);
    EXPECT_EQ(november.out.find("00000000T000000"), std::string::npos);
}

}  // namespace

namespace {

// An environment variable set for the children run meanwhile, then as it was.
struct scoped_env {
    std::string name;
    std::optional<std::string> was;
    scoped_env(std::string n, const std::string& value) : name(std::move(n))
    {
        if (const char* v = std::getenv(name.c_str()))
            was = v;
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~scoped_env()
    {
        if (was)
            setenv(name.c_str(), was->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;
};

}  // namespace

// moontable loads libical only to write a calendar. With a libical that
// cannot be loaded first on the loader's path (an empty file; a shared
// object without the functions), the table, --events and --tsv are
// written as ever, and --ics writes nothing and says why on one line.
TEST(moontable_ics, a_libical_that_cannot_be_loaded_is_said)
{
    const fixed_stamp stamp;
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--step", "600", "2026"}));
    const std::vector<std::vector<std::string>> forms = {{"2026", "6"}, {"--events", "2026", "6"}, {"--tsv", "2026", "6"}};
    std::vector<run_result> expected;
    for (const std::vector<std::string>& args : forms)
        expected.push_back(table(dir, args));
    temp_dir empty;
    write_file(empty.path / ICAL_SONAME, "");
    struct row {
        std::string name;
        std::string path;  // LD_LIBRARY_PATH
        std::string why;   // what the loader says
    };
    const std::string stub = std::string(ICAL_STUB_DIR) + "/" + ICAL_SONAME;
    for (const row& t : {row{"empty_file", empty.path.string(), (empty.path / ICAL_SONAME).string() + ": file too short"},
                         row{"missing_function", ICAL_STUB_DIR, stub + ": undefined symbol: icalcomponent_new_vevent"}}) {
        SCOPED_TRACE(t.name);
        const scoped_env path("LD_LIBRARY_PATH", t.path);
        for (std::size_t i = 0; i < forms.size(); ++i) {
            SCOPED_TRACE(bracketed(forms[i]));
            const run_result r = table(dir, forms[i]);
            EXPECT_EQ(r.out, expected[i].out);
            EXPECT_EQ(r.err, expected[i].err);
            EXPECT_EQ(r.status, 0);
        }
        const run_result ics = table(dir, {"--ics", "2026", "6"});
        EXPECT_EQ(ics.out, "");
        EXPECT_EQ(ics.err, std::string("moontable: cannot load libical (") + ICAL_SONAME + "): " + t.why + "\n");
        EXPECT_EQ(ics.status, 1);
    }
}
