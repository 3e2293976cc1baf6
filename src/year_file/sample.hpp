// A year file's record as the reader gives it, and the sets of its fields
// a reader converts.
#pragma once

#include <cstdint>

namespace year_file {

// One record of a year file, the fields in file order.
struct sample {
    std::int32_t YMD, HMS;
    double T, R, El, Az, FI, LG;
};

// A set of a record's fields, one bit each in file order, for a reader
// that converts only the fields its caller uses (every field is still
// checked: a malformed one fails where it would).
using field_set = unsigned;
constexpr field_set field_YMD = 1u << 0, field_HMS = 1u << 1, field_T = 1u << 2, field_R = 1u << 3,
                    field_El = 1u << 4, field_Az = 1u << 5, field_FI = 1u << 6, field_LG = 1u << 7;
constexpr field_set all_fields = 0xff;

}  // namespace year_file
