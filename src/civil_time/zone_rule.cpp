#include "zone_rule.hpp"

#include <date/ptz.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace civil_time {
namespace {

// The rule past the file's last listed change, from that change on.
struct zone_tail {
    std::optional<Posix::time_zone> rule;
    date::sys_seconds from;
};

// Each zone's tail, set once its file is checked; the zones themselves
// live as long as the library's database, so their addresses are stable
// keys. Written only while zones are looked up, before any is used.
std::map<const date::time_zone*, zone_tail>& tails()
{
    static std::map<const date::time_zone*, zone_tail> all;
    return all;
}

// The tail of z, or null for a zone whose file gave none.
const zone_tail* tail_of(const date::time_zone& z)
{
    const auto it = tails().find(&z);
    return it == tails().end() || !it->second.rule ? nullptr : &it->second;
}

}  // namespace

void set_rule_past_last_change(const date::time_zone& z, const std::string& footer)
{
    zone_tail t;
    t.from = z.get_info(date::sys_days{date::year{9999} / 1 / 1}).begin;
    if (!footer.empty()) {
        try {
            t.rule.emplace(footer);
        } catch (const std::exception&) {
            // A rule Posix::time_zone cannot read (America/Nuuk's
            // "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", whose negative hour came
            // with version 3 of the format): the listed changes alone.
            t.rule.reset();
        }
    }
    tails()[&z] = std::move(t);
}

date::sys_info info_at(const date::time_zone& z, date::sys_seconds t)
{
    const zone_tail* const tail = tail_of(z);
    if (!tail || t < tail->from)
        return z.get_info(t);
    date::sys_info i = tail->rule->get_info(t);
    // A rule without summer time is one period to the end of time, whose
    // save Posix::time_zone leaves unset.
    if (i.end == date::sys_days{date::year::max() / date::December / date::last})
        i.save = std::chrono::minutes{0};
    if (i.begin < tail->from)
        i.begin = tail->from;
    return i;
}

date::sys_seconds to_sys_earliest(const date::time_zone& z, date::local_seconds t)
{
    const zone_tail* const tail = tail_of(z);
    // A day either side of the last listed change: each offset is within
    // a day of UTC, so a local time a day past it is an instant past it.
    if (!tail || t < date::local_seconds{tail->from.time_since_epoch()} + date::days{1})
        return z.to_sys(t, date::choose::earliest);
    return tail->rule->to_sys(t, date::choose::earliest);
}

}  // namespace civil_time
