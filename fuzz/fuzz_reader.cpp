// The day scan's reader against the reference scan of tests/reference_scan.hpp,
// over any bytes, fed to the reader in pieces of varying size, so that it
// refills inside numbers; and a reader converting only some fields against
// one converting all.
#include "field_subset.hpp"
#include "reference_scan.hpp"

#include "piecewise_buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const test_support::reference_result want = test_support::reference_scan(text);
    fuzz_support::piecewise_stream in(text, fuzz_support::seed_of(text));
    fuzz_support::piecewise_stream again(text, fuzz_support::seed_of(text) + 1);
    if (!test_support::scan_mismatch(want, in).empty() || !test_support::sink_mismatch(want, again).empty())
        std::abort();
    // A reader converting a subset of the fields (chosen by the input)
    // against one converting all: the same records, failures and offsets.
    std::istringstream all(text);
    fuzz_support::piecewise_stream some(text, fuzz_support::seed_of(text) + 2);
    const year_file::field_set wanted = year_file::field_set(fuzz_support::seed_of(text) >> 8) & year_file::all_fields;
    if (!test_support::field_subset_mismatch(all, some, wanted).empty())
        std::abort();
    return 0;
}
