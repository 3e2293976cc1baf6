// How to write a year file that a reader could not find: the hint that
// moonrise, moontable and moonplot add to "cannot open: No such file or
// directory".
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// The years moongen writes: UTC and eraDat's leap-second table begin in
// 1960, and eraMoon98 is checked against ELP/MPP02 up to 2100.
constexpr std::int32_t first_generated_year = 1960;
constexpr std::int32_t last_generated_year = 2100;

// reason, the why of a "prog: path: reason" line about the year file for
// `year` under dir ("" or "." for the working directory), with the hint
// added when it says the file is not there:
// " (write it with moongen 2026 in this directory, or see moongen(1))",
// with --dir DIR for another directory, or the years moongen writes when
// `year` is not among them. Any other reason is returned as it is.
std::string with_missing_file_hint(const std::string& reason, std::int32_t year, const std::string& dir);

}  // namespace cli
