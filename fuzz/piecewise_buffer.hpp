// A string stream buffer that hands its data out in small pieces of
// varying size, as a pipe or a slow file would: every bulk read returns at
// most one piece, so a reader that refills its own buffer does so inside
// numbers, records and whitespace runs.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace fuzz_support {

class piecewise_buffer : public std::stringbuf {
public:
    // text: the data; seed: picks the sequence of piece sizes (1 to 64
    // bytes, now and then up to 4 KiB).
    piecewise_buffer(const std::string& text, std::uint64_t seed)
        : std::stringbuf(text, std::ios_base::in), state_(seed | 1)
    {
    }

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        const std::streamsize piece = next_piece();
        return std::stringbuf::xsgetn(s, n < piece ? n : piece);
    }

private:
    std::streamsize next_piece()
    {
        state_ ^= state_ << 13;  // xorshift64
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return std::streamsize(state_ % 16 == 0 ? 1 + state_ / 16 % 4096 : 1 + state_ / 16 % 64);
    }

    std::uint64_t state_;
};

// An input stream over its own piecewise_buffer.
struct piecewise_stream : std::istream {
    piecewise_stream(const std::string& text, std::uint64_t seed) : std::istream(nullptr), buf(text, seed)
    {
        rdbuf(&buf);
    }
    piecewise_buffer buf;
};

// FNV-1a of the bytes: a seed that follows the input, so that a replayed
// input is read in the same pieces.
inline std::uint64_t seed_of(const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text)
        h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    return h;
}

}  // namespace fuzz_support
