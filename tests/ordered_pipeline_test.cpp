// The ordered pipeline on its own: units written in order at every thread
// count, a bounded number of units in memory, and a clean stop when the
// writer or a unit fails.
#include "ordered_pipeline.hpp"
#include "row_name.hpp"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <functional>
#include <new>
#include <thread>
#include <tuple>
#include <vector>

using namespace moongen;

namespace {

// Work whose length varies from unit to unit, so that units finish out of
// order on several threads.
int uneven_unit(long unit, std::string& text)
{
    volatile unsigned long x = 0;
    for (long i = 0; i < (unit * 7919) % 13 * 2000; ++i)
        x = x + std::size_t(i);
    text = std::to_string(unit) + ";";
    return 0;
}

struct order_case {
    const char* name;
    unsigned threads;
    long in_flight;
    long count;
};

void PrintTo(const order_case& c, std::ostream* os) { *os << c.name; }

const order_case order_cases[] = {
    {"one_thread", 1, 1, 50},          {"more_threads_than_slots", 8, 2, 300},
    {"more_slots_than_threads", 3, 16, 300}, {"no_worker_threads", 0, 4, 40},
    {"no_units", 4, 4, 0},
};

class ordered_run : public testing::TestWithParam<order_case> {};

TEST_P(ordered_run, writes_every_unit_once_in_order)
{
    const order_case& c = GetParam();
    std::vector<long> seen;
    std::string text;
    const pipeline_result r = run_ordered(c.count, c.threads, c.in_flight, uneven_unit,
                                          [&](const std::string& t, long unit) {
                                              seen.push_back(unit);
                                              text += t;
                                              return 0;
                                          });
    EXPECT_EQ(r.error, 0);
    // No thread beyond the slots is started: it would only wait; and
    // one thread asked for is the calling thread.
    EXPECT_EQ(r.threads, c.threads <= 1 ? 0u : std::min<unsigned>(c.threads, unsigned(c.in_flight)));
    std::string expected;
    for (long u = 0; u < c.count; ++u)
        expected += std::to_string(u) + ";";
    EXPECT_EQ(text, expected);
    ASSERT_EQ(seen.size(), std::size_t(c.count));
    for (long u = 0; u < c.count; ++u)
        ASSERT_EQ(seen[std::size_t(u)], u);
}

INSTANTIATE_TEST_SUITE_P(ordered_pipeline, ordered_run, testing::ValuesIn(order_cases),
                         test_support::row_name());

// Names a row by its number: "threads_6", "in_flight_3".
template <typename T>
auto named(const char* what)
{
    return [what](const testing::TestParamInfo<T>& i) { return what + ("_" + std::to_string(i.param)); };
}

// While the writer holds the first unit, the workers fill every slot and
// may take no more: at most in_flight units computed or waiting, plus the
// one being written, whatever the thread count.
class slots : public testing::TestWithParam<long> {};

TEST_P(slots, hold_at_most_in_flight_units)
{
    const long in_flight = GetParam();
    std::atomic<long> alive{0}, most{0};
    auto compute = [&](long, std::string&) {
        const long now = ++alive;
        for (long m = most; now > m && !most.compare_exchange_weak(m, now);)
            ;
        return 0;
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
    EXPECT_EQ(most, in_flight + 1);
}

INSTANTIATE_TEST_SUITE_P(ordered_pipeline, slots, testing::Values(1L, 3L, 8L), named<long>("in_flight"));

// Runs fn in a child process that SIGALRM ends after `seconds`, so that a
// pipeline that deadlocks fails the test at once instead of hanging it.
// Returns "" when fn returned true, else what went wrong.
std::string in_child_within(unsigned seconds, const std::function<bool()>& fn)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(seconds);
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return "cannot run the child";
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "did not finish within " + std::to_string(seconds) + " s (a deadlock)"
                                           : "died by signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? "" : "wrote the units out of order";
}

// Every slot count at several thread counts, each run watched: a worker
// that claims one unit more than the slots hold overwrites a slot still
// waiting for the writer, which then waits for ever or writes out of order.
TEST(ordered_pipeline, never_claims_more_units_than_slots)
{
    const std::string failure = in_child_within(20, [] {
        for (long in_flight = 1; in_flight <= 6; ++in_flight)
            for (const unsigned threads : {2u, 8u, 32u}) {
                std::string text, expected;
                run_ordered(300, threads, in_flight, uneven_unit, [&](const std::string& t, long) {
                    text += t;
                    return 0;
                });
                for (long u = 0; u < 300; ++u)
                    expected += std::to_string(u) + ";";
                if (text != expected)
                    return false;
            }
        return true;
    });
    EXPECT_EQ(failure, "");
}

class failing_writer : public testing::TestWithParam<unsigned> {};

TEST_P(failing_writer, stops_it)
{
    const unsigned threads = GetParam();
    std::atomic<long> computed{0};
    std::vector<long> written;
    const pipeline_result r = run_ordered(
        1000, threads, 4,
        [&](long, std::string&) {
            ++computed;
            return 0;
        },
        [&](const std::string&, long unit) {
            written.push_back(unit);
            return unit == 10 ? EIO : 0;
        });
    EXPECT_EQ(r.error, EIO);
    EXPECT_EQ(written.size(), 11u);
    EXPECT_EQ(written.back(), 10);
    // Nothing is claimed past the slots that follow the failed unit.
    EXPECT_LE(computed, 11 + 4);
}

INSTANTIATE_TEST_SUITE_P(ordered_pipeline, failing_writer, testing::Values(0u, 1u, 6u), named<unsigned>("threads"));

struct unit_case {
    const char* name;
    std::function<int(long, std::string&)> compute;
    int error;
};

const unit_case unit_cases[] = {
    {"errno",
     [](long unit, std::string& text) {
         text = "x";
         return unit == 7 ? ERANGE : 0;
     },
     ERANGE},
    {"no_memory",
     [](long unit, std::string& text) {
         if (unit == 7)
             throw std::bad_alloc();
         text = "x";
         return 0;
     },
     ENOMEM},
};

void PrintTo(const unit_case& c, std::ostream* os) { *os << c.name; }

// A unit that fails, by its errno or by running out of memory, stops the
// pipeline where it stands in order: every unit before it is written.
class failing_unit : public testing::TestWithParam<std::tuple<unit_case, unsigned>> {};

TEST_P(failing_unit, stops_it_in_order)
{
    const auto& [c, threads] = GetParam();
    std::vector<long> written;
    const pipeline_result r = run_ordered(100, threads, 3, c.compute, [&](const std::string&, long unit) {
        written.push_back(unit);
        return 0;
    });
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(written, (std::vector<long>{0, 1, 2, 3, 4, 5, 6}));
}

INSTANTIATE_TEST_SUITE_P(ordered_pipeline, failing_unit,
                         testing::Combine(testing::ValuesIn(unit_cases), testing::Values(0u, 1u, 5u)),
                         [](const testing::TestParamInfo<std::tuple<unit_case, unsigned>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_threads_" +
                                    std::to_string(std::get<1>(i.param));
                         });

// The default thread count follows the CPUs that the process may use (as
// taskset restricts them), not the CPUs that the machine has.
TEST(ordered_pipeline, usable_cpus_follow_the_affinity_mask)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all))
            cpus.push_back(c);
    for (std::size_t n = 1; n <= std::min<std::size_t>(cpus.size(), max_default_threads + 2); ++n) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < n; ++i)
            CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(usable_cpus(), n);
        // One thread per CPU up to the cap, the cap beyond it.
        EXPECT_EQ(default_threads(), std::min<std::size_t>(n, max_default_threads)) << n;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usable_cpus(), cpus.size());
    EXPECT_EQ(default_threads(), std::min<std::size_t>(cpus.size(), max_default_threads));
}

}  // namespace
