// The almanac's samples read a run at a time, on worker threads, against
// the same samples read and fed one at a time: the reader gives the same
// samples in the same order and the same failure; the event finder, the
// noons and the Moon's phases give the same results, to the bit, however
// the stream is cut into runs.
#include "civil_days.hpp"
#include "date_view.hpp"
#include "events.hpp"
#include "moon_days.hpp"
#include "run_tool.hpp"
#include "sun.hpp"
#include "year_path.hpp"
#include "year_points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using test_support::temp_dir;

// A year file written by the built moongen (with the next year's, so
// that the year's end is read too), kept for the tests of one step.
struct year_files {
    temp_dir dir;
    explicit year_files(int step_s)
    {
        const test_support::run_result r =
            test_support::run(MOONGEN_BIN, {"--step", std::to_string(step_s), "2026", "2027"}, dir.path, "");
        EXPECT_EQ(r.status, 0) << r.err;
    }
};

const year_files& files(int step_s)
{
    static const year_files minute(60), hour(3600);
    return step_s == 60 ? minute : hour;
}

struct read_result {
    std::vector<almanac::point> points;
    std::vector<std::size_t> run_sizes;
    std::string why;
};

read_result read_all(const std::string& dir, std::int64_t first, std::int64_t last)
{
    read_result r;
    almanac::year_source y;
    r.why = almanac::read_points(dir, 2026, first, last, y, [&](const almanac::point_run& run) {
        r.points.insert(r.points.end(), run.p, run.p + run.n);
        r.run_sizes.push_back(run.n);
    });
    return r;
}

// The same samples read block after block on this thread alone, as the
// reader did before it had workers: blocks a to b of year's file, up to
// the first failure.
read_result read_serially(const std::string& dir, int year, std::int64_t a, std::int64_t b)
{
    read_result r;
    date_view::dated_file f;
    r.why = date_view::open_dated(year_file::year_path(dir, year), f);
    const std::int64_t block0 = civil_time::days_from_civil({year, 1, 1}) - 1;
    for (std::int64_t ordinal = a; ordinal <= b && r.why.empty(); ++ordinal) {
        const std::int64_t day = block0 + ordinal;
        r.why = date_view::read_block(f, ordinal, [&](const year_file::sample& s) {
            const double t = double(day * 86400 + s.HMS / 10000 * 3600 + s.HMS / 100 % 100 * 60 + s.HMS % 100);
            r.points.push_back({t, s.El, s.Az, s.FI, s.LG, s.R});
        });
    }
    return r;
}

bool same_bits(const almanac::point& a, const almanac::point& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(point_runs, workers_read_what_one_thread_reads)
{
    const std::string dir = files(60).dir.path.string();
    struct row {
        const char* name;
        std::int64_t first, last;
    };
    // Three dates and the one on either side are read by workers, two and
    // theirs on this thread.
    for (const row& t : {row{"year", 1, 365}, row{"month", 32, 59}, row{"three_dates", 100, 102},
                         row{"two_dates", 100, 101}}) {
        SCOPED_TRACE(t.name);
        const read_result got = read_all(dir, t.first, t.last);
        ASSERT_EQ(got.why, "");
        read_result want = read_serially(dir, 2026, t.first - 1, std::min<std::int64_t>(t.last + 1, 365));
        ASSERT_EQ(want.why, "");
        if (t.last == 365) {  // the year's last date, then the next year's first
            const read_result next = read_serially(dir, 2027, 1, 1);
            want.points.insert(want.points.end(), next.points.begin(), next.points.end());
        }
        ASSERT_EQ(got.points.size(), want.points.size());
        for (std::size_t i = 0; i < want.points.size(); ++i)
            ASSERT_TRUE(same_bits(got.points[i], want.points[i])) << i;
        for (std::size_t n : got.run_sizes)
            EXPECT_LE(n, 4096u);
    }
}

// An hourly year file of 2026 in dir, then spoil(io, table) with io open
// on it and table its header and block length.
void spoilt_year(const temp_dir& dir, const std::function<void(std::fstream&, const year_file::year_table&)>& spoil)
{
    ASSERT_EQ(test_support::run(MOONGEN_BIN, {"--step", "3600", "2026"}, dir.path, "").status, 0);
    const std::string path = (dir.path / "Moon/moon2026.dat").string();
    date_view::dated_file f;
    ASSERT_EQ(date_view::open_dated(path, f), "");
    std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
    spoil(io, f.table);
}

// read_points over the year, `rounds` times, gives the samples and the
// failure that one thread reading the blocks in turn meets; returns those.
read_result expect_read_as_one_thread(const temp_dir& dir, int rounds)
{
    const read_result want = read_serially(dir.path.string(), 2026, 0, 365);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const read_result got = read_all(dir.path.string(), 1, 365);
        EXPECT_EQ(got.why, want.why);
        EXPECT_EQ(got.points.size(), want.points.size());
        for (std::size_t i = 0; i < std::min(want.points.size(), got.points.size()); ++i)
            if (!same_bits(got.points[i], want.points[i])) {
                ADD_FAILURE() << "sample " << i;
                break;
            }
    }
    return want;
}

// A record spoilt in a block that a worker reads: the same failure, at the
// same byte, after the same samples, as one thread reading in turn meets.
TEST(point_runs, a_worker_fails_as_one_thread_fails)
{
    temp_dir dir;
    spoilt_year(dir, [](std::fstream& io, const year_file::year_table& t) {
        // A letter in the sixth record's distance, of date 200.
        io.seekp(t.headsize + 200 * std::int64_t(t.day_size) + 5 * 85 + 33);
        io.put('x');
    });
    const read_result want = expect_read_as_one_thread(dir, 1);
    EXPECT_EQ(want.why.rfind("malformed record at byte ", 0), 0u) << want.why;
    EXPECT_EQ(want.points.size(), std::size_t(200 * 24 + 5));
}

// Blocks of unequal length: dates 62 to 90 stamped as one, so that the
// block read for each of them runs to the end of that long one and a unit
// of them holds more samples than its length allows a year file's. The
// units after it, which workers may have read meanwhile, still come in
// order and whole.
TEST(point_runs, blocks_of_unequal_length_read_as_one_thread_reads)
{
    temp_dir dir;
    spoilt_year(dir, [](std::fstream& io, const year_file::year_table& t) {
        for (std::int64_t ordinal = 62; ordinal <= 90; ++ordinal)
            for (int k = 0; k < 24; ++k) {
                io.seekp(t.headsize + ordinal * std::int64_t(t.day_size) + k * 85);
                io.write("20260302", 8);
            }
    });
    EXPECT_EQ(expect_read_as_one_thread(dir, 3).why, "");
}

// Workers that cannot open the file (too few descriptors) leave their
// units to the calling thread: the same table, and no failure.
TEST(point_runs, workers_that_cannot_open_the_file_leave_it_to_the_calling_thread)
{
    if (test_support::address_sanitizer)
        GTEST_SKIP() << "the sanitizers' runtime opens files of its own, which the limit refuses";
    const std::filesystem::path& dir = files(3600).dir.path;
    const test_support::run_result all = test_support::run(MOONTABLE_BIN, {"--tsv", "2026"}, dir, "");
    ASSERT_EQ(all.status, 0) << all.err;
    test_support::run_limits few;
    few.open_files = 7;  // the standard three, the file twice, two workers
    const test_support::run_result r = test_support::run(MOONTABLE_BIN, {"--tsv", "2026"}, dir, "", few);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, all.out);
}

// A block missing beside the dates asked for only leaves its hours
// undecided, on a worker as here.
TEST(point_runs, a_block_missing_beside_the_dates_is_no_failure)
{
    temp_dir dir;
    ASSERT_EQ(test_support::run(MOONGEN_BIN, {"--step", "3600", "2026"}, dir.path, "").status, 0);
    const std::string path = (dir.path / "Moon/moon2026.dat").string();
    date_view::dated_file f;
    ASSERT_EQ(date_view::open_dated(path, f), "");
    std::filesystem::resize_file(path, std::uintmax_t(f.table.headsize + 60 * std::int64_t(f.table.day_size)));
    const read_result got = read_all(dir.path.string(), 32, 59);
    EXPECT_EQ(got.why, "");
    const read_result want = read_serially(dir.path.string(), 2026, 31, 59);
    ASSERT_EQ(want.why, "");
    EXPECT_EQ(got.points.size(), want.points.size());
}

// A stream cut into runs in the given lengths, cycled.
std::vector<almanac::point_run> cut(const std::vector<almanac::point>& p, const std::vector<std::size_t>& lengths)
{
    std::vector<almanac::point_run> runs;
    for (std::size_t i = 0, k = 0; i < p.size(); ++k) {
        const std::size_t n = std::min(lengths[k % lengths.size()], p.size() - i);
        bool increasing = true;
        for (std::size_t j = i + 1; j < i + n; ++j)
            increasing = increasing && p[j].t > p[j - 1].t;
        runs.push_back({p.data() + i, n, increasing});
        i += n;
    }
    return runs;
}

void expect_same_events(const std::vector<almanac::event>& a, const std::vector<almanac::event>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].what, b[i].what) << i;
        EXPECT_EQ(std::memcmp(&a[i].t, &b[i].t, sizeof a[i].t), 0) << i;
        EXPECT_EQ(a[i].second, b[i].second) << i;
        EXPECT_EQ(std::memcmp(&a[i].value, &b[i].value, sizeof a[i].value), 0) << i;
        EXPECT_EQ(std::memcmp(&a[i].fi, &b[i].fi, sizeof a[i].fi), 0) << i;
    }
}

// The dates of January to March 2026 at UTC+05:45:30, so that each noon
// lies between two samples of a minute file, as near to each (a tie the
// earlier one wins), and between two of an hourly file, nearer the one
// before.
std::vector<almanac::civil_day> quarter_days()
{
    return almanac::civil_days(civil_time::fixed_zone(5 * 3600 + 45 * 60 + 30), {2026, 1, 1}, {2026, 3, 31});
}

std::vector<sky::day_span> spans(const std::vector<almanac::civil_day>& days)
{
    std::vector<sky::day_span> s;
    for (const almanac::civil_day& d : days)
        s.push_back({d.span.start, d.span.end, d.noon});
    return s;
}

struct everything {
    almanac::found events;
    std::vector<almanac::civil_day> days;
    std::vector<sky::moon_sample> taken;  // what the dates' state picked, and held last
    sky::moon_sample held;
    bool holding;
    std::vector<sky::moon_day> moon;
};

// What the finder, the noons and the dates' phases make of the quarter's
// dates, fed by feed(finder, cursor, days, state).
template <class Feed>
everything fed(Feed feed)
{
    everything e;
    almanac::finder f;
    almanac::noon_cursor c;
    e.days = quarter_days();
    sky::moon_days_state m = sky::start_moon_days(spans(e.days));
    feed(f, c, e.days, m);
    e.events = almanac::finish(f);
    e.taken = m.taken;
    e.held = m.held;
    e.holding = m.holding;
    e.moon = sky::finish(m);
    return e;
}

everything one_at_a_time(const std::vector<almanac::point>& p)
{
    return fed([&](almanac::finder& f, almanac::noon_cursor& c, std::vector<almanac::civil_day>& days,
                   sky::moon_days_state& m) {
        for (const almanac::point& q : p) {
            almanac::feed(f, q);
            almanac::add_noon(days, c, q);
            sky::feed(m, {sky::jd_of_unix(q.t), q.lg, q.r, q.fi});
        }
    });
}

everything by_runs(const std::vector<almanac::point_run>& runs)
{
    return fed([&](almanac::finder& f, almanac::noon_cursor& c, std::vector<almanac::civil_day>& days,
                   sky::moon_days_state& m) {
        for (const almanac::point_run& r : runs) {
            almanac::feed(f, r);
            almanac::add_noon(days, c, r);
            sky::feed_points(m, r);
        }
    });
}

void expect_same(const everything& a, const everything& b)
{
    expect_same_events(a.events.events, b.events.events);
    EXPECT_EQ(a.events.crossings, b.events.crossings);
    EXPECT_EQ(a.events.up_first, b.events.up_first);
    EXPECT_EQ(a.events.first_t, b.events.first_t);
    EXPECT_EQ(a.events.last_t, b.events.last_t);
    ASSERT_EQ(a.days.size(), b.days.size());
    for (std::size_t i = 0; i < a.days.size(); ++i) {
        EXPECT_EQ(a.days[i].fraction, b.days[i].fraction) << i;
        EXPECT_EQ(a.days[i].noon_gap, b.days[i].noon_gap) << i;
    }
    ASSERT_EQ(a.taken.size(), b.taken.size());
    for (std::size_t i = 0; i < a.taken.size(); ++i)
        EXPECT_EQ(a.taken[i].utc, b.taken[i].utc) << i;
    EXPECT_EQ(a.holding, b.holding);
    EXPECT_EQ(a.held.utc, b.held.utc);
    ASSERT_EQ(a.moon.size(), b.moon.size());
    for (std::size_t i = 0; i < a.moon.size(); ++i) {
        SCOPED_TRACE("date " + std::to_string(i));
        EXPECT_EQ(a.moon[i].elongation_deg, b.moon[i].elongation_deg);
        EXPECT_EQ(a.moon[i].age_days, b.moon[i].age_days);
        EXPECT_EQ(a.moon[i].phase, b.moon[i].phase);
        ASSERT_EQ(a.moon[i].events.size(), b.moon[i].events.size());
        for (std::size_t k = 0; k < a.moon[i].events.size(); ++k) {
            EXPECT_EQ(a.moon[i].events[k].event.kind, b.moon[i].events[k].event.kind);
            EXPECT_EQ(a.moon[i].events[k].event.utc, b.moon[i].events[k].event.utc);
            EXPECT_EQ(a.moon[i].events[k].event.value, b.moon[i].events[k].event.value);
        }
    }
}

struct cut_case {
    const char* name;
    int step_s;
    std::vector<std::size_t> lengths;
    bool back_in_time;   // a sample moved before the one ahead of it, every 997
    double el_step = 0;  // elevations rounded to this, for flat tops and steps that land on 0
    double zigzag = 0;   // added to every third elevation, for maxima that come and go
};

class RunsOfSamples : public ::testing::TestWithParam<cut_case> {};

// The samples of January to March (and the days around) from a year file:
// every kind of event, a phase of each kind, perigees and apogees.
std::vector<almanac::point> quarter_points(int step_s)
{
    std::vector<almanac::point> p = read_all(files(step_s).dir.path.string(), 1, 90).points;
    EXPECT_GT(p.size(), 90u * 24);
    return p;
}

TEST_P(RunsOfSamples, GiveWhatEachSampleGives)
{
    std::vector<almanac::point> p = quarter_points(GetParam().step_s);
    if (GetParam().back_in_time)
        for (std::size_t i = 37; i + 1 < p.size(); i += 997)
            p[i].t = p[i + 1].t + 1;
    if (GetParam().el_step > 0)
        for (almanac::point& q : p)
            q.el = std::round(q.el / GetParam().el_step) * GetParam().el_step;
    for (std::size_t i = 0; i < p.size(); i += 3)
        p[i].el += GetParam().zigzag;
    const everything want = one_at_a_time(p);
    ASSERT_FALSE(want.events.events.empty());
    expect_same(by_runs(cut(p, GetParam().lengths)), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RunsOfSamples,
    ::testing::Values(cut_case{"one", 60, {1}, false}, cut_case{"two_and_three", 60, {2, 3}, false},
                      cut_case{"under_the_window", 60, {4, 5, 6, 7}, false},
                      cut_case{"blocks", 60, {1440}, false}, cut_case{"odd_lengths", 60, {1439, 4096, 17}, false},
                      cut_case{"whole", 60, {1u << 30}, false}, cut_case{"back_in_time", 60, {1440, 3}, true},
                      cut_case{"coarse_elevations", 60, {1440, 7}, false, 0.25},
                      cut_case{"zigzag", 60, {1440, 7}, false, 0, 0.2},
                      cut_case{"hourly_file", 3600, {1, 24, 5, 1000}, false},
                      cut_case{"hourly_back_in_time", 3600, {24, 100}, true}),
    [](const ::testing::TestParamInfo<cut_case>& i) { return std::string(i.param.name); });

// The Moon's phases from the dates' state (its finder run at the end on
// the samples it picked) are those of the finder fed every sample as it
// comes.
TEST(point_runs, phases_picked_and_found_at_the_end_are_those_found_as_fed)
{
    const std::vector<almanac::point> p = quarter_points(60);
    sky::lunar_finder finder = sky::make_lunar_finder();
    std::vector<sky::lunar_event> fed;
    for (const almanac::point& q : p)
        sky::feed(finder, {sky::jd_of_unix(q.t), q.lg, q.r, q.fi}, fed);
    sky::finish(finder, fed);
    ASSERT_GT(fed.size(), 12u);

    const everything e = by_runs(cut(p, {1440}));
    std::vector<sky::lunar_event> filed;
    for (const sky::moon_day& d : e.moon)
        for (const sky::dated_event& x : d.events)
            filed.push_back(x.event);
    // Those filed under the dates: all that fall in January to March.
    std::vector<sky::lunar_event> in_dates;
    for (const sky::lunar_event& x : fed)
        if (x.utc >= sky::jd_of_unix(double(e.days.front().span.start) - 0.5) &&
            x.utc < sky::jd_of_unix(double(e.days.back().span.end) - 0.5))
            in_dates.push_back(x);
    ASSERT_EQ(filed.size(), in_dates.size());
    for (std::size_t i = 0; i < filed.size(); ++i) {
        EXPECT_EQ(filed[i].kind, in_dates[i].kind) << i;
        EXPECT_EQ(filed[i].utc, in_dates[i].utc) << i;
        EXPECT_EQ(filed[i].value, in_dates[i].value) << i;
    }
}

}  // namespace
