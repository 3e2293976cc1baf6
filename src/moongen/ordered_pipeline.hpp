// Work split into numbered units, computed on a pool of threads and handed
// to one writer strictly in order, with a fixed number of units in memory.
#pragma once

#include <functional>
#include <string>

namespace moongen {

struct pipeline_result {
    int error;         // 0, the first non-zero return of compute or write, or ENOMEM (no memory for a unit)
    unsigned threads;  // worker threads that ran; 0 when the calling thread computed every unit
};

// Computes units 0 to count - 1 with compute(unit, text), which fills text
// and returns 0 or an errno, on up to `threads` worker threads, and calls
// write(text, unit) on the calling thread in unit order. With `threads` 1
// or 0 the calling thread computes each unit and writes it, and no thread
// is started. compute is given an empty string whose capacity may come
// from an earlier unit. At most in_flight (at least 1) units are being
// computed or waiting to be written at any time, besides the one being
// written; their buffers are reused, held by the slots, the workers and
// the writer, so memory holds at most 2 * in_flight + 1 units' text
// whatever the thread count. Threads beyond in_flight would only wait, so
// no more than that are started. Threads that the system refuses to start
// are done without; with none, the calling thread computes each unit
// before writing it. The first write that returns non-zero stops the
// pipeline, and so does a unit whose compute returns non-zero or throws
// std::bad_alloc (ENOMEM): the units before it are written, no later one
// is, and every thread is joined before the return.
pipeline_result run_ordered(long count, unsigned threads, long in_flight,
                            const std::function<int(long, std::string&)>& compute,
                            const std::function<int(const std::string&, long)>& write);

// The CPUs this process may run on (its affinity mask, as taskset sets
// it), at least 1.
unsigned usable_cpus();

// The default number of threads for a year: usable_cpus(), at most
// max_default_threads. On 15 CPUs a year was still shorter with every
// one of them than with 8 (by 15 % at a 600 s step, 3 % at 60 s, for about
// 5 % more CPU time); the cap keeps a larger machine from starting threads
// that would wait for the writer, a write(2) per run of records
// (docs/performance.md).
constexpr unsigned max_default_threads = 16;
unsigned default_threads();

}  // namespace moongen
