/*
 * Looks a --tz name up with find_zone and stores the zone found; a failed lookup empties out, so
 * no earlier zone remains.
 */
#include "zone_option.hpp"

#include "cli_text.hpp"
#include "zone.hpp"

namespace cli {

std::string zone_option(const std::string& name, std::optional<civil_time::zone>& out)
{
    const civil_time::zone_lookup z = civil_time::find_zone(name);
    if (z.zone)
        out = civil_time::iana_zone(*z.zone);
    else
        out.reset();
    return z.zone ? std::string() : "--tz " + shown(name.c_str()) + ": " + shown(z.error.c_str());
}

}  // namespace cli
