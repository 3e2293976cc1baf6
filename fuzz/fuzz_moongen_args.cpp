// moongen's argument parsing: the input is argv, NUL-separated. Checks that
// accepted arguments lie in their documented ranges and that a refusal is
// one line.
#include "moongen_args.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Aborts rather than using assert, so the checks also hold in builds with NDEBUG, and libFuzzer
// reports the abort as a crash.
void require(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words{"moongen"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        // Two NULs in a row make an empty argument: "a\0\0b" gives a, an empty word and b.
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    // The last word has no NUL after it; empty input leaves the program name alone.
    if (size)
        words.push_back(word);
    // Pointers are taken only once words is complete, as its growth could move the strings.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());

    moongen::gen_options o;
    const std::string error = moongen::parse_args(int(argv.size()), argv.data(), o);
    if (!error.empty()) {
        require(error.find('\n') == std::string::npos);
        return 0;
    }
    const ephemeris::observer& w = o.req.where;
    // A NaN fails these comparisons too.
    require(std::fabs(w.lat_deg) <= 90 && std::fabs(w.lon_deg) <= 180);
    require(w.height_m >= -1000 && w.height_m <= 10000);
    // Testing for at least 1 first keeps the remainder from dividing by zero.
    require(o.req.step_s >= 1 && 86400 % o.req.step_s == 0);
    require(o.req.utc_offset_s % 60 == 0 && std::abs(o.req.utc_offset_s) <= 14 * 3600);
    require(o.threads <= 256);
    require(!o.dir.empty());
    require(!o.years.empty() || o.help || o.version);
    for (int y : o.years)
        require(y >= moongen::first_year && y <= moongen::last_year);
    return 0;
}
