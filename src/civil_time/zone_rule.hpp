// A zone of the tz database at any instant, its summer time included past
// the last change that the system's compiled zone file lists.
//
// The compiled files list each change up to 2037 and leave the rule that
// goes on after it to their last line, a POSIX TZ string such as
// "GMT0BST,M3.5.0/1,M10.5.0" (the TZif footer). The date/tz library reads
// the list but not that line, and would keep the offset of late 2037 for
// ever (no summer time for London in 2040, summer time all year in
// Sydney). From the last listed change on, these functions ask the same
// library's Posix::time_zone, built from that line, instead.
#pragma once

#include <date/tz.h>

#include <string>

namespace civil_time {

// Sets the rule that z follows past the last change its file lists, from
// the TZ string that closes the file ("" for none: the last offset then
// stays). Called once the file is checked, before z is used; a zone never
// set, or whose string Posix::time_zone cannot read, follows the listed
// changes alone.
void set_rule_past_last_change(const date::time_zone& z, const std::string& footer);

// What a clock in the zone reads from instant t on: its offset, whether
// it is summer time, and until when.
date::sys_info info_at(const date::time_zone& z, date::sys_seconds t);

// The instant a local time names in the zone, the earlier of two where the
// clocks show it twice, the switch where they skip it.
date::sys_seconds to_sys_earliest(const date::time_zone& z, date::local_seconds t);

}  // namespace civil_time
