#include "cli_text.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace cli {

namespace {

bool is_option(const std::string& arg)
{
    return arg.size() >= 2 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

}  // namespace

bool has_value_form(const std::string& arg, const std::string& name)
{
    return arg == name || arg.rfind(name.size() > 2 ? name + "=" : name, 0) == 0;
}

const char* option_value(int argc, const char* const* argv, int& i, const std::string& name)
{
    if (argv[i] == name)
        return i + 1 < argc ? argv[++i] : nullptr;
    return argv[i] + name.size() + (name.size() > 2 ? 1 : 0);
}

std::string parse_reader_args(int argc, const char* const* argv, reader_options& opts,
                              std::vector<const char*>& operands, const own_options& own)
{
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || !is_option(arg)) {
            operands.push_back(argv[i]);
        } else if (arg == "--") {
            options_done = true;
        } else if (arg == "--help") {
            opts.help = true;
        } else if (arg == "--version") {
            opts.version = true;
        } else if (has_value_form(arg, "--dir")) {
            const char* value = option_value(argc, argv, i, "--dir");
            if (!value || !*value)
                return "--dir needs a directory";
            opts.dir = value;
        } else if (const std::optional<std::string> bad = own(i)) {
            if (!bad->empty())
                return *bad;
        } else {
            return "unknown option " + shown(argv[i]) + " (try --help)";
        }
    }
    return {};
}

std::string shown(const char* text)
{
    std::string out;
    for (const unsigned char c : std::string(text)) {
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string parse_in_range(const char* text, const char* what, std::int32_t lo, std::int32_t hi, std::int32_t& v)
{
    const bool digits_only = *text == '-' ? text[1] >= '0' && text[1] <= '9' : *text >= '0' && *text <= '9';
    char* end;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    if (!digits_only || *end != '\0')
        return "'" + shown(text) + "' is not a " + what + " (try --help)";
    if (errno == ERANGE || n < lo || n > hi)
        return std::string(what) + " " + shown(text) + " is not " + std::to_string(lo) + " to " + std::to_string(hi);
    v = std::int32_t(n);
    return {};
}

}  // namespace cli
