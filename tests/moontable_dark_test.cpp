// moontable --tsv's dark hours end to end: each night's spans of
// astronomical night with the Moon down, checked against the rises and
// sets of moontable --events and the Sun's crossings of -18 degrees
// (sky::sun_crossings, held to PyEphem in sky_tests), in Paris's civil
// time across both changes of its clocks.
#include "lines.hpp"
#include "run_tool.hpp"
#include "sun.hpp"
#include "moon_days.hpp"
#include "tool_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace test_support;

namespace {

const sky::observer paris{48.8566, 2.3522, 35};

// UTC seconds of an RFC 3339 time "2027-03-01T04:00:06+01:00".
double instant_of(const std::string& s)
{
    std::tm tm{};
    tm.tm_year = std::stoi(s.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(s.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(s.substr(8, 2));
    tm.tm_hour = std::stoi(s.substr(11, 2));
    tm.tm_min = std::stoi(s.substr(14, 2));
    tm.tm_sec = std::stoi(s.substr(17, 2));
    const int offset = (s[19] == '-' ? -1 : 1) * (std::stoi(s.substr(20, 2)) * 3600 + std::stoi(s.substr(23, 2)) * 60);
    return double(timegm(&tm) - offset);
}

// The clock time and offset in Paris of a UTC second: "21:02:37", "+01:00"
// (the last Sunday of March at 01:00 UTC to the last of October at 01:00
// UTC is summer time, +02:00).
std::pair<std::string, std::string> paris_clock(long t)
{
    auto last_sunday_1am = [](int year, int month) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = 31;
        tm.tm_hour = 1;
        const time_t t31 = timegm(&tm);
        std::tm d{};
        gmtime_r(&t31, &d);
        return long(t31) - long(d.tm_wday) * 86400;
    };
    const time_t tt = t;
    std::tm u{};
    gmtime_r(&tt, &u);
    const int year = u.tm_year + 1900;
    const bool summer = t >= last_sunday_1am(year, 3) && t < last_sunday_1am(year, 10);
    const time_t local = t + (summer ? 7200 : 3600);
    std::tm l{};
    gmtime_r(&local, &l);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", l.tm_hour, l.tm_min, l.tm_sec);
    return {clock, summer ? "+02:00" : "+01:00"};
}

std::vector<std::string> split(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        out.push_back(part);
    return out;
}

// Every night of two months at Paris: each dark span begins at a set or
// at the end of astronomical twilight and ends at a rise or at its
// start, the Moon neither rises nor sets within it and the Sun is below
// -18 degrees at its middle; the hours are their sum. The night of 27 to
// 28 March (23 hours) and that of 30 to 31 October (25) are pinned whole.
TEST(moontable_dark, spans_begin_and_end_at_moonset_moonrise_or_twilight)
{
    temp_dir dir;
    ASSERT_TRUE(generate(dir.path, {"--lat", "48.8566", "--lon", "2.3522", "--height", "35", "--utc-offset", "+01:00",
                                    "--step", "300", "2027"}));
    const run_result events = run(MOONTABLE_BIN, {"--events", "--tz", "Europe/Paris", "2027"}, dir.path, "");
    ASSERT_EQ(events.status, 0) << events.err;
    std::set<long> rises, sets;
    for (const std::string& l : lines_of(events.out)) {
        const std::vector<std::string> f = fields_of(l);
        if (f[1] == "rise")
            rises.insert(long(instant_of(f[0])));
        if (f[1] == "set")
            sets.insert(long(instant_of(f[0])));
    }
    const sky::site site = sky::make_site(paris);
    std::map<std::string, std::vector<std::string>> pinned;
    int spans = 0;
    for (const char* month : {"3", "10"}) {
        const run_result r = run(MOONTABLE_BIN, {"--tsv", "--tz", "Europe/Paris", "2027", month}, dir.path, "");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        // The five columns close the row.
        const std::vector<std::string> heads = fields_of(lines[0]);
        ASSERT_GT(heads.size(), 5u);
        const std::size_t d = heads.size() - 5;
        EXPECT_EQ(std::vector<std::string>(heads.begin() + long(d), heads.end()),
                  (std::vector<std::string>{"dark_hours", "dark_begin", "dark_end", "dark_begin_offset", "dark_end_offset"}));
        std::string last_date;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> f = fields_of(lines[i]);
            ASSERT_EQ(f.size(), heads.size()) << lines[i];
            SCOPED_TRACE(lines[i]);
            if (f[0] == last_date) {  // a date's second line: no night of its own
                EXPECT_EQ(std::vector<std::string>(f.begin() + long(d), f.end()), std::vector<std::string>(5, ""));
                continue;
            }
            last_date = f[0];
            pinned[f[0]] = std::vector<std::string>(f.begin() + long(d), f.end());
            const std::vector<std::string> begins = split(f[d + 1]), ends = split(f[d + 2]);
            const std::vector<std::string> begin_offsets = split(f[d + 3]), end_offsets = split(f[d + 4]);
            ASSERT_EQ(begins.size(), ends.size());
            ASSERT_EQ(begin_offsets.size(), begins.size());
            ASSERT_EQ(end_offsets.size(), begins.size());
            double seconds = 0;
            double previous_end = 0;
            for (std::size_t k = 0; k < begins.size(); ++k) {
                // A time before noon is on the next date: the night runs
                // from noon to noon.
                double from_shown = instant_of(f[0] + "T" + begins[k] + begin_offsets[k]);
                double to = instant_of(f[0] + "T" + ends[k] + end_offsets[k]);
                if (begins[k] < "12:00:00")
                    from_shown += 86400;
                if (ends[k] < "12:00:00")
                    to += 86400;
                ASSERT_LT(from_shown, to);
                ASSERT_GT(from_shown, previous_end);
                previous_end = to;
                seconds += to - from_shown;
                ++spans;
                const double jd_from = sky::jd_of_unix(from_shown), jd_to = sky::jd_of_unix(to);
                auto sun_at_18 = [&](double t, bool rising) {
                    const sky::sun_day d = sky::sun_crossings(site, sky::jd_of_unix(t - 600), sky::jd_of_unix(t + 600));
                    for (const sky::sun_crossing& c : d.crossings)
                        if (c.threshold_deg == sky::astronomical_deg && c.rising == rising &&
                            std::fabs(sky::unix_of_jd(c.utc) - t) <= 0.5)
                            return true;
                    return false;
                };
                EXPECT_TRUE(sets.count(long(from_shown)) || sun_at_18(from_shown, false)) << begins[k];
                EXPECT_TRUE(rises.count(long(to)) || sun_at_18(to, true)) << ends[k];
                EXPECT_EQ(rises.upper_bound(long(from_shown)), rises.lower_bound(long(to))) << "a rise inside";
                EXPECT_EQ(sets.upper_bound(long(from_shown)), sets.lower_bound(long(to))) << "a set inside";
                const sky::sun_frame frame = sky::make_sun_frame((jd_from + jd_to) / 2);
                EXPECT_LT(sky::sun_elevation(frame, site, (jd_from + jd_to) / 2), sky::astronomical_deg);
                EXPECT_EQ(paris_clock(long(from_shown)), std::make_pair(begins[k], begin_offsets[k]));
                EXPECT_EQ(paris_clock(long(to)), std::make_pair(ends[k], end_offsets[k]));
            }
            EXPECT_NEAR(std::stod(f[d]), seconds / 3600, 0.0051);
        }
    }
    EXPECT_GE(spans, 50);
    // Dark until the Moon rises at 01:47 on the 28th, at +01:00 still: the
    // clocks go forward at 02:00. The next evening's twilight ends at
    // +02:00.
    EXPECT_EQ(pinned["2027-03-27"], (std::vector<std::string>{"4.75", "21:02:37", "01:47:20", "+01:00", "+01:00"}));
    EXPECT_EQ(pinned["2027-03-28"].at(3), "+02:00");
    // The night that begins on the 31st runs into the morning of 1 April.
    EXPECT_NE(pinned["2027-03-31"].at(0), "");
    EXPECT_EQ(pinned["2027-10-30"].at(3), "+02:00");
    EXPECT_EQ(pinned["2027-10-31"].at(3), "+01:00");
    // Around the solstice the Sun stays above -18 degrees at Paris: no
    // dark hours, said as none rather than left empty.
    const run_result june = run(MOONTABLE_BIN, {"--tsv", "2027", "6"}, dir.path, "");
    bool none = false;
    for (const std::string& l : lines_of(june.out))
        none = none || fields_of(l).at(fields_of(l).size() - 5) == "0.00";
    EXPECT_TRUE(none);
    // The last night of the year runs into 2028, whose file is not there:
    // its cells are empty.
    const run_result december = run(MOONTABLE_BIN, {"--tsv", "2027", "12"}, dir.path, "");
    const std::vector<std::string> last = fields_of(lines_of(december.out).back());
    EXPECT_EQ(last.at(0), "2027-12-31");
    EXPECT_EQ(std::vector<std::string>(last.end() - 5, last.end()), std::vector<std::string>(5, ""));
}

}  // namespace
