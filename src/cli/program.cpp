#include "program.hpp"

#include "exit_status.hpp"
#include "full_write.hpp"

#include <csignal>
#include <cstdio>
#include <new>

namespace cli {

void say(const char* program, const std::string& text)
{
    // One write, with no allocation: this also says that memory ran out.
    std::fprintf(stderr, "%s: %s\n", program, text.c_str());
}

int fail(const char* program, const std::string& what, int status)
{
    say(program, what);
    return status;
}

int fail(const char* program, const descriptor::failure& failed, int status)
{
    std::fprintf(stderr, "%s: %s: %s\n", program, failed.path.c_str(), failed.reason.c_str());
    return status;
}

void note(const char* program, const std::string& text)
{
    std::fprintf(stderr, "%s: note: %s\n", program, text.c_str());
}

int put_out(const char* program, const std::string& text)
{
    const descriptor::failure failed = file_output::write_standard_output(text);
    return failed ? fail(program, failed, exit_failed) : exit_ok;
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
