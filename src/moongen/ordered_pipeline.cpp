#include "ordered_pipeline.hpp"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace moongen {
namespace {

// Threads that are joined when the group goes out of scope, however that
// happens.
struct thread_group {
    std::vector<std::thread> threads;
    thread_group() = default;
    thread_group(const thread_group&) = delete;
    thread_group& operator=(const thread_group&) = delete;
    ~thread_group()
    {
        for (std::thread& t : threads)
            t.join();
    }
};

// Starts up to n threads running fn, stopping at the first that the system
// refuses (no memory for a stack, a process limit). Returns how many run.
unsigned start(thread_group& group, unsigned n, const std::function<void()>& fn)
{
    try {
        group.threads.reserve(n);
        while (group.threads.size() < n)
            group.threads.emplace_back(fn);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return unsigned(group.threads.size());
}

// The state shared by the workers and the writer, under one mutex. The
// writer waits on `ready` and the workers on `space`, so that each wakes
// only a thread that can go on: a unit put in its slot wakes the writer,
// a slot emptied wakes one worker.
struct shared_state {
    struct slot {
        std::string text;
        int error = 0;  // compute's, when it failed
        bool ready = false;
    };
    std::vector<slot> ring;
    std::mutex mu;
    std::condition_variable ready, space;
    long claimed = 0, written = 0;
    bool stop = false;
};

// compute(unit, text), with std::bad_alloc as ENOMEM.
int compute_unit(const std::function<int(long, std::string&)>& compute, long unit, std::string& text)
{
    try {
        return compute(unit, text);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

// A worker: claims the next unit while fewer than in_flight are claimed
// and not yet taken by the writer, computes it and puts its text, or its
// failure, in its slot; stops when every unit is claimed or the pipeline
// stops.
void work(shared_state& s, long count, long in_flight, const std::function<int(long, std::string&)>& compute)
{
    // The buffer computed into: it goes to the slot, and the slot's
    // buffer, one the writer has written, comes back, so buffers are
    // reused rather than allocated for each unit (and their pages faulted
    // in again).
    std::string text;
    for (;;) {
        long unit;
        {
            std::unique_lock<std::mutex> lock(s.mu);
            s.space.wait(lock, [&] { return s.stop || s.claimed >= count || s.claimed < s.written + in_flight; });
            if (s.stop || s.claimed >= count)
                return;
            unit = s.claimed++;
        }
        text.clear();
        const int error = compute_unit(compute, unit, text);
        std::lock_guard<std::mutex> lock(s.mu);
        shared_state::slot& slot = s.ring[std::size_t(unit % in_flight)];
        slot.text.swap(text);
        slot.error = error;
        slot.ready = true;
        s.ready.notify_one();
    }
}

// The calling thread's part: takes each unit's text from its slot as it
// becomes ready, in order, and writes it. Returns 0, or the first failure
// in unit order, of a unit's compute or its write.
int write_in_order(shared_state& s, long count, long in_flight,
                   const std::function<int(const std::string&, long)>& write)
{
    int error = 0;
    std::string text;  // written, then handed back through its slot
    for (long unit = 0; unit < count && !error; ++unit) {
        {
            std::unique_lock<std::mutex> lock(s.mu);
            shared_state::slot& slot = s.ring[std::size_t(unit % in_flight)];
            s.ready.wait(lock, [&] { return slot.ready; });
            text.swap(slot.text);
            error = slot.error;
            slot.ready = false;
            s.written = unit + 1;
        }
        s.space.notify_one();
        if (!error)
            error = write(text, unit);
    }
    return error;
}

// Every unit computed and written in turn on the calling thread, when no
// worker could be started. Returns as run_ordered's error.
int run_alone(long count, const std::function<int(long, std::string&)>& compute,
              const std::function<int(const std::string&, long)>& write)
{
    std::string text;
    for (long unit = 0; unit < count; ++unit) {
        text.clear();
        if (int e = compute_unit(compute, unit, text))
            return e;
        if (int e = write(text, unit))
            return e;
    }
    return 0;
}

}  // namespace

pipeline_result run_ordered(long count, unsigned threads, long in_flight,
                            const std::function<int(long, std::string&)>& compute,
                            const std::function<int(const std::string&, long)>& write)
{
    // One thread asked for is this one: computing on a worker while this
    // thread waits for it would only add the hand-off between the two.
    if (threads <= 1)
        return {run_alone(count, compute, write), 0};
    in_flight = std::max(1L, in_flight);
    shared_state s;
    s.ring.resize(std::size_t(in_flight));
    int error = 0;
    unsigned started = 0;
    {
        thread_group group;
        started = start(group, unsigned(std::min<long>(threads, in_flight)),
                        [&] { work(s, count, in_flight, compute); });
        if (started)
            error = write_in_order(s, count, in_flight, write);
        std::lock_guard<std::mutex> lock(s.mu);
        s.stop = true;
        s.space.notify_all();
    }
    if (!started)
        error = run_alone(count, compute, write);
    return {error, started};
}

unsigned usable_cpus()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned default_threads()
{
    return std::min(usable_cpus(), max_default_threads);
}

unsigned for_each_index(long count, unsigned threads, const std::function<void(long)>& fn)
{
    std::mutex mu;
    long next = 0;
    auto take = [&]() {
        std::lock_guard<std::mutex> lock(mu);
        return next < count ? next++ : -1L;
    };
    auto loop = [&] {
        for (long i; (i = take()) >= 0;)
            fn(i);
    };
    thread_group group;
    const unsigned started =
        threads <= 1 ? 0 : start(group, std::min<unsigned>(threads, unsigned(std::max(0L, count))), loop);
    if (!started)
        loop();
    return started;
}

}  // namespace moongen
