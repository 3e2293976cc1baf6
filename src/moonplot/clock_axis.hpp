// Time as the clocks of a zone show it across a span of UTC instants: the
// instants where they show a whole hour, and where they change (summer
// time, or a zone that moves its offset), for the pictures' time axes.
// Instants are UTC seconds from 1970 (as almanac::point::t).
#pragma once

#include "civil_time.hpp"

#include <cstdint>
#include <vector>

namespace moonplot {

// A change of the clocks: at instant t they go from before_s to after_s
// (offsets from UTC, seconds east); forward when after_s is greater.
struct clock_change {
    double t;
    std::int32_t before_s, after_s;
};

// The changes of z's clocks within (start, end), in time order, each to
// the second. Offsets are looked at every 15 minutes (no zone has changed
// its offset twice within that), each change then found by bisection.
std::vector<clock_change> clock_changes(const civil_time::zone& z, double start, double end);

// The instants in [start, end] where the clocks of z show a whole hour,
// with that hour (0 to 23): 23, 24 or 25 of them on a civil date. Offsets
// are whole quarter hours, so the quarter hours of UTC are the candidates.
struct hour_tick {
    double t;
    int hour;
};
std::vector<hour_tick> hour_ticks(const civil_time::zone& z, double start, double end);

// "02:00": the clock time that offset_s shows at instant t, to the minute.
std::string clock_reading(double t, std::int32_t offset_s);

}  // namespace moonplot
