/*
 * Finds where a zone's clocks change or show a whole hour by asking the zone for its offset or
 * civil time at chosen UTC instants. Nothing is kept between calls. clock_reading needs no zone,
 * only the offset in force at its instant.
 */
#include "clock_axis.hpp"

#include <cmath>
#include <cstdio>

namespace moonplot {
namespace {

std::int32_t offset_at(const civil_time::zone& z, std::int64_t t)
{
    return civil_time::to_civil(z, t).offset_s;
}

}  // namespace

std::vector<clock_change> clock_changes(const civil_time::zone& z, double start, double end)
{
    std::vector<clock_change> out;
    if (!z.iana)
        return out;  // a fixed offset never changes
    constexpr std::int64_t look = 900;
    std::int64_t a = std::int64_t(std::floor(start));
    std::int32_t before = offset_at(z, a);
    while (a < end) {
        const std::int64_t b = std::min<std::int64_t>(a + look, std::int64_t(std::ceil(end)));
        const std::int32_t after = offset_at(z, b);
        if (after != before) {
            // The first second of the new offset, between a and b.
            std::int64_t lo = a, hi = b;
            // lo keeps the old offset and hi another one, so hi ends on the first second after the
            // change; 900 seconds take about ten halvings.
            while (hi - lo > 1) {
                const std::int64_t m = lo + (hi - lo) / 2;
                (offset_at(z, m) == before ? lo : hi) = m;
            }
            if (double(hi) > start && double(hi) < end)
                out.push_back({double(hi), before, after});
            before = after;
        }
        a = b;
    }
    return out;
}

std::vector<hour_tick> hour_ticks(const civil_time::zone& z, double start, double end)
{
    std::vector<hour_tick> ticks;
    for (double t = std::ceil(start / 900) * 900; t <= end; t += 900) {
        const civil_time::civil_instant c = civil_time::to_civil(z, std::int64_t(t));
        // At an offset of +05:30 the ticks fall on UTC half hours: t = 1800 reads 06:00.
        if (c.second_of_day % 3600 == 0)
            ticks.push_back({t, c.second_of_day / 3600});
    }
    return ticks;
}

std::string clock_reading(double t, std::int32_t offset_s)
{
    const std::int64_t local = std::int64_t(std::llround(t)) + offset_s;
    // The second modulo lifts a negative remainder: -3600 becomes 82800, which is 23:00.
    const std::int64_t s = ((local % 86400) + 86400) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", int(s / 3600), int(s / 60 % 60));
    return buf;
}

}  // namespace moonplot
