// The ordered pipeline on its own: units written in order at every thread
// count, a bounded number of units in memory, and a clean stop when the
// writer or a unit fails.
#include "ordered_pipeline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <thread>
#include <vector>

using namespace moongen;

namespace {

// Work whose length varies from unit to unit, so that units finish out of
// order on several threads.
std::string uneven_unit(long unit)
{
    volatile unsigned long x = 0;
    for (long i = 0; i < (unit * 7919) % 13 * 2000; ++i)
        x = x + std::size_t(i);
    return std::to_string(unit) + ";";
}

struct order_case {
    const char* name;
    unsigned threads;
    long in_flight;
    long count;
};

TEST(ordered_pipeline, writes_every_unit_once_in_order)
{
    const order_case cases[] = {
        {"one_thread", 1, 1, 50},          {"more_threads_than_slots", 8, 2, 300},
        {"more_slots_than_threads", 3, 16, 300}, {"no_worker_threads", 0, 4, 40},
        {"no_units", 4, 4, 0},
    };
    for (const order_case& c : cases) {
        std::vector<long> seen;
        std::string text;
        const pipeline_result r = run_ordered(c.count, c.threads, c.in_flight, uneven_unit,
                                              [&](const std::string& t, long unit) {
                                                  seen.push_back(unit);
                                                  text += t;
                                                  return 0;
                                              });
        EXPECT_EQ(r.error, 0) << c.name;
        // No thread beyond the slots is started: it would only wait.
        EXPECT_EQ(r.threads, std::min<unsigned>(c.threads, unsigned(c.in_flight))) << c.name;
        std::string expected;
        for (long u = 0; u < c.count; ++u)
            expected += std::to_string(u) + ";";
        EXPECT_EQ(text, expected) << c.name;
        ASSERT_EQ(seen.size(), std::size_t(c.count)) << c.name;
        for (long u = 0; u < c.count; ++u)
            ASSERT_EQ(seen[std::size_t(u)], u) << c.name;
    }
}

// While the writer holds the first unit, the workers fill every slot and
// may take no more: at most in_flight units computed or waiting, plus the
// one being written, whatever the thread count.
TEST(ordered_pipeline, holds_at_most_in_flight_units)
{
    for (const long in_flight : {1L, 3L, 8L}) {
        std::atomic<long> alive{0}, most{0};
        auto compute = [&](long unit) {
            const long now = ++alive;
            for (long m = most; now > m && !most.compare_exchange_weak(m, now);)
                ;
            return std::to_string(unit);
        };
        auto write = [&](const std::string&, long unit) {
            if (unit == 0) {
                // Give the workers every chance to claim more than they may.
                while (alive < in_flight + 1)
                    std::this_thread::yield();
                for (int i = 0; i < 2000; ++i)
                    std::this_thread::yield();
            }
            --alive;
            return 0;
        };
        const pipeline_result r = run_ordered(200, 32, in_flight, compute, write);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(most, in_flight + 1) << in_flight;
    }
}

TEST(ordered_pipeline, a_failing_writer_stops_it)
{
    for (const unsigned threads : {0u, 1u, 6u}) {
        std::atomic<long> computed{0};
        std::vector<long> written;
        const pipeline_result r = run_ordered(
            1000, threads, 4,
            [&](long unit) {
                ++computed;
                return std::to_string(unit);
            },
            [&](const std::string&, long unit) {
                written.push_back(unit);
                return unit == 10 ? EIO : 0;
            });
        EXPECT_EQ(r.error, EIO) << threads;
        EXPECT_EQ(written.size(), 11u) << threads;
        EXPECT_EQ(written.back(), 10) << threads;
        // Nothing is claimed past the slots that follow the failed unit.
        EXPECT_LE(computed, 11 + 4) << threads;
    }
}

TEST(ordered_pipeline, a_unit_that_cannot_be_held_stops_it_with_enomem)
{
    for (const unsigned threads : {0u, 5u}) {
        long last_written = -1;
        const pipeline_result r = run_ordered(
            100, threads, 3,
            [](long unit) {
                if (unit == 7)
                    throw std::bad_alloc();
                return std::string("x");
            },
            [&](const std::string&, long unit) {
                last_written = unit;
                return 0;
            });
        EXPECT_EQ(r.error, ENOMEM) << threads;
        EXPECT_LT(last_written, 7) << threads;
    }
}

TEST(ordered_pipeline, for_each_index_visits_each_index_once)
{
    for (const unsigned threads : {0u, 1u, 7u})
        for (const long count : {0L, 1L, 500L}) {
            std::vector<std::atomic<int>> visits(std::size_t(count) + 1);
            const unsigned ran = for_each_index(count, threads, [&](long i) { ++visits[std::size_t(i)]; });
            EXPECT_LE(ran, threads);
            for (long i = 0; i < count; ++i)
                ASSERT_EQ(visits[std::size_t(i)], 1) << threads << " " << count << " " << i;
            EXPECT_EQ(visits[std::size_t(count)], 0);
        }
}

}  // namespace
