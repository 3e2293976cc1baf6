/*
 * Turns an observer, step, UTC offset and zone name into header wording and reads that wording
 * back into optional fields. Reading takes two routes: numbers and the offset are searched for as
 * whole words anywhere in the line, while the zone and the comparison text come from clauses cut
 * at "; " after the fixed opening. No state is kept between calls, but the writers' spacing and
 * units must stay in step with the keys the parser looks for.
 */
#include "year_header.hpp"

#include "calendar.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace year_file {
namespace {

// Where the word `key` (a whole word: at the start or after a space) ends
// in line, or npos.
std::size_t after_word(const std::string& line, const char* key)
{
    // A match inside a longer word is passed over: in "flat 5 lat 7" the first "lat " follows an
    // f, so the second is taken.
    for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1))
        if (at == 0 || line[at - 1] == ' ')
            return at + std::strlen(key);
    return std::string::npos;
}

// The number that follows `key` and then ends at `unit` (or anywhere when
// unit is empty).
std::optional<double> number_after(const std::string& line, const char* key, const char* unit, double lo, double hi)
{
    const std::size_t at = after_word(line, key);
    if (at == std::string::npos || at >= line.size() || line[at] == ' ')
        return std::nullopt;
    const char* const first = line.c_str() + at;
    char* end;
    const double v = std::strtod(first, &end);
    // The range test is negated as a whole so that a NaN, which compares false both ways, is
    // refused too. Only the start of the remaining text has to match unit.
    if (end == first || !(v >= lo && v <= hi) || std::strncmp(end, unit, std::strlen(unit)) != 0)
        return std::nullopt;
    return v;
}

// "+HH:MM" or "-HH:MM" right after "time UTC", in minutes.
std::optional<std::int32_t> offset_after(const std::string& line)
{
    const std::size_t at = after_word(line, "time UTC");
    // The six characters are sign, two digits, colon, two digits. at never exceeds the size, so
    // the unsigned subtraction cannot wrap.
    if (at == std::string::npos || line.size() - at < 6)
        return std::nullopt;
    const char* const t = line.c_str() + at;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if ((t[0] != '+' && t[0] != '-') || !digit(t[1]) || !digit(t[2]) || t[3] != ':' || !digit(t[4]) ||
        !digit(t[5]) || t[4] > '5')
        return std::nullopt;
    // "-05:30" gives 5 * 60 + 30 = 330, returned as -330.
    const std::int32_t minutes = ((t[1] - '0') * 10 + (t[2] - '0')) * 60 + (t[4] - '0') * 10 + (t[5] - '0');
    return t[0] == '-' ? -minutes : minutes;
}

}  // namespace

year_header parse_header(const std::string& line)
{
    year_header h;
    const auto lat = number_after(line, "lat ", " lon ", -max_lat_deg, max_lat_deg);
    const auto lon = number_after(line, "lon ", " deg height ", -max_lon_deg, max_lon_deg);
    const auto height = number_after(line, "height ", " m", min_height_m, max_height_m);
    if (lat && lon && height)
        h.where = place{*lat, *lon, *height};
    const auto step = number_after(line, "step ", " s", 1, max_step_s);
    // A fractional step such as 1.5 is left absent instead of being truncated; the range already
    // checked keeps the cast within 32 bits.
    if (step && *step == std::floor(*step))
        h.step_s = std::int32_t(*step);
    h.utc_offset_min = offset_after(line);
    // The zone is moongen's own clause, not a phrase found anywhere.
    const bool moongen_line = line.compare(0, moongen_header_start.size(), moongen_header_start) == 0;
    if (const std::string zone = moongen_line ? header_clause(line, "zone ") : "";
        !zone.empty() && zone_name_ok(zone.substr(5)))
        h.zone = zone.substr(5);
    return h;
}

std::string zone_clause(const std::string& name)
{
    return "zone " + name;
}

bool zone_name_ok(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    std::size_t part_start = 0;
    // The pass at i == size closes the last part as a slash would: "Europe/Paris" is cut at 6 and
    // at 12.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string part = name.substr(part_start, i - part_start);
            if (part.empty() || part == "." || part == "..")
                return false;
            part_start = i + 1;
            continue;
        }
        const char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '+' && c != '-')
            return false;
    }
    return true;
}

std::string observer_clause(const place& where)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "lat %+.6f lon %+.6f deg height %.1f m (WGS84)", where.lat_deg, where.lon_deg,
                  where.height_m);
    return buf;
}

std::string step_clause(std::int32_t step_s)
{
    return "step " + std::to_string(step_s) + " s";
}

std::string time_clause(std::int32_t utc_offset_min)
{
    return "time " + calendar::utc_offset_text(utc_offset_min * 60);
}

std::string made_for(const std::string& header)
{
    std::string clauses;
    // The zone is not among the keys, so headers that differ only there give equal text.
    for (const char* key : {"lat ", "step ", "time "}) {
        const std::string c = header_clause(header, key);
        if (c.empty())
            return "";
        clauses += (clauses.empty() ? "" : ", ") + c;
    }
    return clauses;
}

std::string header_clause(const std::string& header, const std::string& key)
{
    for (std::size_t at = moongen_header_start.size(); at < header.size();) {
        // For the last clause find returns npos, which min turns into the header's size; at then
        // lands past the end and the loop stops.
        const std::size_t end = std::min(header.find("; ", at), header.size());
        if (header.compare(at, key.size(), key) == 0)
            return header.substr(at, end - at);
        at = end + 2;
    }
    return "";
}


}  // namespace year_file
