/*
 * Adapts the unit pipeline to ordered::run: each unit's text and error code travel together from
 * compute to the writer. The first failure met in unit order becomes the result.
 */
#include "ordered_pipeline.hpp"

#include "ordered_units.hpp"

#include <algorithm>
#include <cerrno>
#include <new>

namespace moongen {
namespace {

// compute(unit, text), with std::bad_alloc as ENOMEM.
int compute_unit(const std::function<int(long, std::string&)>& compute, long unit, std::string& text)
{
    try {
        return compute(unit, text);
    } catch (const std::bad_alloc&) {
        // As an error code, running out of memory takes the same path as any failure compute
        // returns.
        return ENOMEM;
    }
}

// A unit's text, or its compute's failure.
struct unit_text {
    std::string text;
    int error = 0;
};

struct no_state {};

}  // namespace

pipeline_result run_ordered(long count, unsigned threads, long in_flight,
                            const std::function<int(long, std::string&)>& compute,
                            const std::function<int(const std::string&, long)>& write)
{
    int error = 0;
    const unsigned started = ordered::run<no_state, unit_text>(
        count, threads, std::max(1L, in_flight),
        [&](no_state&, long unit, unit_text& u) {
            // The slot may still hold an earlier unit's text; clear() drops it.
            u.text.clear();
            u.error = compute_unit(compute, unit, u.text);
        },
        [&](unit_text& u, long unit) {
            // A failed unit's text is not written: its error is kept instead, and returning false
            // ends the run.
            error = u.error ? u.error : write(u.text, unit);
            return error == 0;
        });
    return {error, started};
}

unsigned usable_cpus()
{
    return ordered::usable_threads(~0u);
}

unsigned default_threads()
{
    return std::min(usable_cpus(), max_default_threads);
}

}  // namespace moongen
