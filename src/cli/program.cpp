#include "program.hpp"

#include "exit_status.hpp"
#include "full_write.hpp"

#include <csignal>
#include <cstdio>
#include <new>

namespace cli {
namespace {

// Text as a part of one line of standard error: a control character (a
// line feed in a path, an escape) as \xHH, C1 controls too, so that a
// message is one line and does nothing to a terminal. No allocation: it
// also says that memory ran out.
void put_escaped(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80;
        if (c < 0x20 || c == 0x7f) {
            std::fprintf(stderr, "\\x%02x", c);
        } else if (c1) {
            std::fprintf(stderr, "\\x%02x\\x%02x", c, static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            std::fputc(c, stderr);
        }
    }
}

}  // namespace

void say(const char* program, const std::string& text)
{
    std::fprintf(stderr, "%s: ", program);
    put_escaped(text);
    std::fputc('\n', stderr);
}

int fail(const char* program, const std::string& what, int status)
{
    say(program, what);
    return status;
}

int fail(const char* program, const descriptor::failure& failed, int status)
{
    std::fprintf(stderr, "%s: ", program);
    put_escaped(failed.path);
    std::fputs(": ", stderr);
    put_escaped(failed.reason);
    std::fputc('\n', stderr);
    return status;
}

void note(const char* program, const std::string& text)
{
    std::fprintf(stderr, "%s: note: ", program);
    put_escaped(text);
    std::fputc('\n', stderr);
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
