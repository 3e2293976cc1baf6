#include "year_file_hint.hpp"

#include "cli_text.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <cstring>

namespace cli {
namespace {

// dir as a shell word: as it is when it holds only characters that no
// shell treats specially, else in single quotes.
std::string shell_word(const std::string& dir)
{
    const char* const plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+,:@%=";
    if (!dir.empty() && dir.find_first_not_of(plain) == std::string::npos && dir[0] != '-')
        return dir;
    std::string quoted = "'";
    for (const char c : dir)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string with_missing_file_hint(const std::string& reason, std::int32_t year, const std::string& dir)
{
    if (reason != std::string("cannot open: ") + std::strerror(ENOENT))
        return reason;
    if (year < first_generated_year || year > last_generated_year)
        return reason + " (moongen writes the years " + std::to_string(first_generated_year) + " to " +
               std::to_string(last_generated_year) + "; see moongen(1))";
    std::string command = "moongen " + std::to_string(year) + " in this directory";
    if (!(dir.empty() || dir == ".")) {
        // moongen writes into a directory that exists: one that does not
        // is made first.
        std::error_code ec;
        const std::string word = shell_word(dir);
        const std::string make = std::string("mkdir -p ") + (dir[0] == '-' ? "-- " : "") + word + " && ";
        command = (std::filesystem::is_directory(dir, ec) ? "" : make) + "moongen --dir " + word + " " +
                  std::to_string(year);
    }
    return reason + " (write it with " + shown(command.c_str()) + ", or see moongen(1))";
}

}  // namespace cli
