// The whole query in-process: the input's first line is standard input, the
// rest (when there is a line feed) is the year file Moon/moon2026.dat, read
// in pieces of varying size; no other year file exists. Checks that a run
// either succeeds with three result lines and nothing on standard error, or
// fails with one "moonrise: " line, a known status and no results.
#include "query.hpp"

#include "lines.hpp"
#include "piecewise_buffer.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

bool is_result(const std::string& line)
{
    if (line == "none")
        return true;
    int colons = 0;
    for (char c : line)
        if (c == ':')
            ++colons;
        else if (!(c >= '0' && c <= '9') && c != '-')
            return false;
    return colons == 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = all.find('\n');
    std::istringstream in(all.substr(0, nl));
    auto open = [&](const std::string& path) -> moonrise::opened_file {
        if (nl != std::string::npos && path == "Moon/moon2026.dat")
            return {std::make_unique<fuzz_support::piecewise_stream>(all.substr(nl + 1), fuzz_support::seed_of(all)), 0};
        return {nullptr, ENOENT};
    };
    std::ostringstream out, err;
    const int status = moonrise::run_query(in, out, err, open);

    const std::vector<std::string> o = test_support::lines_of(out.str()), e = test_support::lines_of(err.str());
    require(out.str().empty() || out.str().back() == '\n');
    if (status == cli::exit_ok) {
        require(err.str().empty() && o.size() >= 10);
        for (std::size_t i = o.size() - 3; i < o.size(); ++i)
            require(is_result(o[i]));
    } else {
        require(status == cli::exit_failed || status == cli::exit_usage);
        require(e.size() == 1 && e[0].rfind("moonrise: ", 0) == 0 && err.str().back() == '\n');
        if (status == cli::exit_usage)
            require(o.empty());
        else
            require(o.size() >= 5);  // the year digits and the path at least
    }
    return 0;
}
