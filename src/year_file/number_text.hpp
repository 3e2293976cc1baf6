// Number text as C++ formatted I/O produces and accepts it in the classic
// locale, without the cost of the stream machinery.
#pragma once

namespace moonrise {

// Writes x exactly as printf("%.6g", x) does (the default general notation
// of an output stream) at p, which has room for 32 characters; returns the
// end. Common magnitudes take an exact fast path; the rest go to
// std::to_chars.
char* put_general6(char* p, double x);

// Converts the characters that formatted extraction of a double collected
// ([sign] digits [. digits] [e|E [sign] digits], as std::num_get gathers
// them; leading zeros may repeat) as num_get does: false where it would
// fail (no digits, a dangling exponent, overflow), the correctly rounded
// value otherwise.
bool text_to_double(const char* first, const char* last, double& v);

}  // namespace moonrise
