// A reader that converts only some fields against one that converts all,
// over the same text: the same steps, failures, offsets and end of data,
// record after record across blocks, and the same values in the fields it
// converts.
#pragma once

#include "record_reader.hpp"

#include <cstring>
#include <istream>
#include <string>

namespace test_support {

// Whether field `bit` (field_YMD ... field_LG) of a and b holds the same bytes.
inline bool same_field(const year_file::sample& a, const year_file::sample& b, year_file::field_set bit)
{
    const void* fa = nullptr;
    const void* fb = nullptr;
    std::size_t n = sizeof(double);
    const year_file::field_set bits[8] = {year_file::field_YMD, year_file::field_HMS, year_file::field_T,
                                          year_file::field_R,   year_file::field_El,  year_file::field_Az,
                                          year_file::field_FI,  year_file::field_LG};
    const void* pa[8] = {&a.YMD, &a.HMS, &a.T, &a.R, &a.El, &a.Az, &a.FI, &a.LG};
    const void* pb[8] = {&b.YMD, &b.HMS, &b.T, &b.R, &b.El, &b.Az, &b.FI, &b.LG};
    for (int i = 0; i < 8; ++i)
        if (bits[i] == bit) {
            fa = pa[i];
            fb = pb[i];
            n = i < 2 ? sizeof a.YMD : sizeof a.T;
        }
    return fa && std::memcmp(fa, fb, n) == 0;
}

// What differs between reading `all` (every field converted) and `some`
// (only `wanted`), the same text in any pieces: empty when nothing does.
inline std::string field_subset_mismatch(std::istream& all, std::istream& some, year_file::field_set wanted)
{
    year_file::record_reader full(*all.rdbuf()), part(*some.rdbuf());
    part.convert_only(wanted);
    for (int record = 0;; ++record) {
        year_file::sample a{}, b{};
        const year_file::read_status ra = full.next(a), rb = part.next(b);
        const std::string at = " at record " + std::to_string(record);
        if (ra.step != rb.step)
            return "step" + at;
        if (full.offset() != part.offset() || full.data_ended() != part.data_ended())
            return "offset" + at;
        if (ra.step == year_file::record_step::error)
            return ra.error.kind == rb.error.kind && ra.error.offset == rb.error.offset ? "" : "failure" + at;
        if (ra.step == year_file::record_step::end_of_data)
            return {};
        for (year_file::field_set bit = 1; bit <= year_file::field_LG; bit <<= 1)
            if ((wanted | year_file::field_YMD) & bit && !same_field(a, b, bit))
                return "field " + std::to_string(bit) + at;
    }
}

}  // namespace test_support
