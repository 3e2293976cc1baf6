/*
 * Turns the name given to --tz into a zone, or into an error text that quotes the name.
 */
#include "zone_option.hpp"

#include "cli_text.hpp"

namespace almanac {

std::string zone_option(const std::string& name, std::optional<civil_time::zone>& out)
{
    const civil_time::zone_lookup z = civil_time::named_zone(name);
    out = z.found;
    return z.found ? std::string() : "--tz " + cli::shown(name.c_str()) + ": " + z.error;
}

}  // namespace almanac
