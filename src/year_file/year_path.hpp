// Where the year files are, spelled as every program opens and names them:
// "Moon/moon2026.dat" in the working directory, "DIR/Moon/moon2026.dat"
// under another, so that one file has one name in every message.
#pragma once

#include <cstdint>
#include <string>

namespace year_file {

// The Moon directory under dir ("" or "." for the working directory):
// "Moon", or "DIR/Moon" (no second slash when dir ends in one).
std::string moon_dir_path(const std::string& dir);

// The year file for year (0 to 9999) under dir, as moon_dir_path spells
// its directory: "Moon/moon2026.dat", "obs/Moon/moon2026.dat".
std::string year_path(const std::string& dir, std::int32_t year);

}  // namespace year_file
