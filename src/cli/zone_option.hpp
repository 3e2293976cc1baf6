// The --tz option of moontable and moonplot: a zone of the system's tz
// database by its IANA name.
#pragma once

#include "civil_time.hpp"

#include <optional>
#include <string>

namespace cli {

// The zone that --tz NAME names, into out. Returns an empty string, or the
// line that says it names none, as moongen's --tz says it: "--tz
// Mars/Olympus: unknown time zone" (the name as cli::shown shows it).
std::string zone_option(const std::string& name, std::optional<civil_time::zone>& out);

}  // namespace cli
