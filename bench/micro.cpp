// Micro-benchmarks: the cost of one generated sample and of the day scan
// per record, so that a change that slows either shows up.
#include "date_records.hpp"
#include "ephemeris.hpp"
#include "day_scan.hpp"
#include "year_writer.hpp"

#include <benchmark/benchmark.h>

#include <sstream>
#include <streambuf>

namespace {

// One sample: UTC to TT, the interpolated Moon, rotation to the horizon.
void moon_sample(benchmark::State& state)
{
    const ephemeris::site where = ephemeris::make_site({51.4769, -0.0005, 46});
    const ephemeris::instant start = ephemeris::make_instant(2026, 6, 1, 0);
    const ephemeris::hour_frame frame =
        ephemeris::make_frame(ephemeris::make_slow_terms(start.tt1, start.tt2), start.tt1, start.tt2, 1.0 / 24);
    int s = 0;
    for (auto _ : state) {
        const ephemeris::instant t = ephemeris::make_instant(2026, 6, 1, s);
        benchmark::DoNotOptimize(ephemeris::observe(frame, where, t));
        s = (s + 1) % 3600;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(moon_sample);

// What is computed twice per date: precession-nutation and the Sun.
void slow_terms(benchmark::State& state)
{
    double day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ephemeris::make_slow_terms(2461000.5, day));
        day += 1;
    }
}
BENCHMARK(slow_terms);

// An hour of samples written as records (2 ephemeris evaluations, then 60
// samples and their formatting), per sample.
void record_line(benchmark::State& state)
{
    const moongen::year_request req{{51.4769, -0.0005, 46}, 60, 0};
    const ephemeris::site where = ephemeris::make_site(req.where);
    const ephemeris::slow_table table = moongen::dates_slow_table(61192, 1);
    const ephemeris::slow_terms today = moongen::half_day_terms(req, table, 61192, 0);
    const ephemeris::slow_terms noon = moongen::half_day_terms(req, table, 61192, 1);
    std::string text;
    moongen::file_date date = moongen::make_file_date(req, 61192);
    for (auto _ : state) {
        text.clear();
        moongen::append_records(text, req, where, date, 0, 3600, today, noon);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(record_line);

// A stream buffer that drops what it is given.
struct null_buffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The day scan over a generated block of 1440 records, echo included.
void day_scan(benchmark::State& state)
{
    const moongen::year_request req{{51.4769, -0.0005, 46}, 60, 0};
    const ephemeris::site where = ephemeris::make_site(req.where);
    std::string text;
    moongen::append_date(text, req, where, 2026, 6, 1);
    moongen::append_date(text, req, where, 2026, 6, 2);
    text.resize(1441 * 85);  // the block and the next one's first record
    null_buffer sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        std::istringstream in(text);
        benchmark::DoNotOptimize(year_file::get_day_info(in, out));
    }
    state.SetItemsProcessed(state.iterations() * 1441);
}
BENCHMARK(day_scan);

}  // namespace

BENCHMARK_MAIN();
