// --utc-offset values as people type them: the accepted form, and for the
// forms that are refused, the accepted one that was most likely meant.
#pragma once

#include <string>

namespace moongen {

struct offset_reading {
    bool ok = false;
    int seconds = 0;         // with ok: local time minus UTC, a whole number of minutes
    std::string suggestion;  // without ok: "+01:00" or "--tz Europe/Paris" when one is clear, else ""
};

// "+HH:MM" or "-HH:MM" (one hour digit will do: "+5:30" is +05:30), at
// most 14:00 either way. Refused forms that still say an offset (UTC+1,
// GMT-3, +1, +0530, 5:30, +5.5, Z, a Unicode minus) get it as the
// suggestion when it is a whole number of quarter hours (256 gets none,
// not +02:56); a time zone name gets --tz.
offset_reading read_utc_offset(const std::string& text);

}  // namespace moongen
