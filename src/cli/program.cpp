#include "program.hpp"

#include "exit_status.hpp"
#include "full_write.hpp"

#include <csignal>
#include <cstdio>
#include <new>

namespace cli {

int fail(const char* program, const std::string& what, int status)
{
    // One write, with no allocation: this also says that memory ran out.
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    return status;
}

void note(const char* program, const std::string& text)
{
    std::fprintf(stderr, "%s: note: %s\n", program, text.c_str());
}

int put_out(const char* program, const std::string& text)
{
    const std::string why = file_output::write_standard_output(text);
    return why.empty() ? exit_ok : fail(program, why, exit_failed);
}

int run_main(const char* program, int argc, char** argv, int (*body)(int, char**))
{
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return body(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", program);
        return exit_failed;
    }
}

}  // namespace cli
