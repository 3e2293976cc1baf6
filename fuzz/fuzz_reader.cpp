// The day scan's reader against the reference scan of tests/reference_scan.hpp,
// over any bytes, fed to the reader in pieces of varying size, so that it
// refills inside numbers.
#include "reference_scan.hpp"

#include "piecewise_buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const test_support::reference_result want = test_support::reference_scan(text);
    fuzz_support::piecewise_stream in(text, fuzz_support::seed_of(text));
    fuzz_support::piecewise_stream again(text, fuzz_support::seed_of(text) + 1);
    if (!test_support::scan_mismatch(want, in).empty() || !test_support::sink_mismatch(want, again).empty())
        std::abort();
    return 0;
}
