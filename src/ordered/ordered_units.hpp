// Units of work computed on worker threads and taken, in order, on the
// calling thread: compute(worker, unit, result) for units 0 to count - 1
// on up to `threads` workers, each with a Worker of its own (made by
// default, for what a thread keeps between its units, such as an open
// file), at most `ahead` units computed before the calling thread has
// taken them, and take(result, unit) for each in unit order.
// take returns false to stop: no unit after it is taken, and the workers
// stop claiming units. No more workers are started than `ahead` (more
// would only wait); with `threads` 1 or 0, or none that the system
// starts, every unit is computed and taken in turn on the calling thread.
// Returns the number of workers that ran. Memory holds at most
// 2 * ahead + 1 results: the slots', the workers' and the calling
// thread's.
//
// Result is default-constructible and swappable; compute must not throw (a
// result can hold a unit's failure); a take that throws stops the workers,
// joins them and passes the exception on. Results are reused: compute
// is given one that held an earlier unit's, to clear and fill, so that
// buffers in it keep their memory (and their pages stay faulted in).
#pragma once

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ordered {

template <class Worker, class Result, class Compute, class Take>
unsigned run(long count, unsigned threads, long ahead, Compute compute, Take take)
{
    ahead = std::max(1L, ahead);
    struct slot {
        Result result;
        bool ready = false;
    };
    std::vector<slot> ring(static_cast<std::size_t>(ahead));
    std::mutex mu;
    std::condition_variable ready, space;
    long claimed = 0, taken = 0;
    bool stop = false;
    const long in_flight = long(ring.size());

    auto work = [&] {
        Worker worker;
        Result mine{};
        for (;;) {
            long unit;
            {
                std::unique_lock<std::mutex> lock(mu);
                space.wait(lock, [&] { return stop || claimed >= count || claimed < taken + in_flight; });
                if (stop || claimed >= count)
                    return;
                unit = claimed++;
            }
            compute(worker, unit, mine);
            std::lock_guard<std::mutex> lock(mu);
            slot& s = ring[std::size_t(unit % in_flight)];
            std::swap(s.result, mine);
            s.ready = true;
            ready.notify_one();
        }
    };

    // The workers, told to stop and joined however this thread leaves (a
    // take that throws included): each finishes the unit it computes.
    struct crew {
        std::vector<std::thread> threads;
        std::mutex& mu;
        std::condition_variable& space;
        bool& stop;
        ~crew()
        {
            {
                std::lock_guard<std::mutex> lock(mu);
                stop = true;
            }
            space.notify_all();
            for (std::thread& t : threads)
                t.join();
        }
    } workers{{}, mu, space, stop};
    if (threads > 1) {
        try {
            const long n = std::min<long>(threads, in_flight);
            workers.threads.reserve(std::size_t(n));
            while (long(workers.threads.size()) < n)
                workers.threads.emplace_back(work);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    if (workers.threads.empty()) {
        Worker worker;
        Result r{};
        for (long unit = 0; unit < count; ++unit) {
            compute(worker, unit, r);
            if (!take(r, unit))
                break;
        }
        return 0;
    }
    Result r{};
    for (long unit = 0; unit < count; ++unit) {
        {
            std::unique_lock<std::mutex> lock(mu);
            slot& s = ring[std::size_t(unit % in_flight)];
            ready.wait(lock, [&] { return s.ready; });
            std::swap(r, s.result);
            s.ready = false;
            taken = unit + 1;
        }
        space.notify_one();
        if (!take(r, unit))
            break;
    }
    return unsigned(workers.threads.size());
}

// One worker per CPU this process may run on, at most `cap`.
inline unsigned usable_threads(unsigned cap)
{
    cpu_set_t set;
    const unsigned cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set))
                                                                      : std::thread::hardware_concurrency();
    return std::clamp(cpus, 1u, std::max(1u, cap));
}

}  // namespace ordered
