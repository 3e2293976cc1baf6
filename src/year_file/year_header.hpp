// What a year file's header line says about the file, in the words moongen
// writes there: "lat +51.476900 lon -0.000500 deg height 46.0 m (WGS84)",
// "step 60 s", "time UTC+00:00". A header without them is shown as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace moonrise {

struct place {
    double lat_deg;   // geodetic latitude, north positive
    double lon_deg;   // longitude, east positive
    double height_m;  // height above the ellipsoid, metres
};

struct year_header {
    std::optional<place> where;              // all three of lat, lon and height
    std::optional<std::int32_t> step_s;      // seconds between samples, > 0
    std::optional<std::int32_t> utc_offset_min;  // the file's time minus UTC, minutes
};

// Picks the clauses above out of a header line (without its line feed);
// each is absent where the line lacks it or it does not read as a number.
year_header parse_header(const std::string& line);

// "51.4769° N, 0.0005° W, 46 m": degrees with at most six decimals, no
// trailing zeros; the height in metres to 0.1 m, no trailing ".0".
std::string place_text(const place& where);

// "UTC+00:00", "UTC-09:30" for an offset in minutes.
std::string offset_text(std::int32_t minutes);

// A header line as a title shows it: without the CR of a CRLF file.
std::string header_text(const std::string& line);

// One line naming the file's place, time scale and step, as far as the
// header says them; the header's text when it names no place.
std::string header_title(const std::string& line, const year_header& h);

}  // namespace moonrise
