#include "zone_rule.hpp"

#include <date/ptz.h>

#include <fstream>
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

// The POSIX TZ string on the last line of the compiled zone file, or empty
// when there is none (a file of the old format without it).
std::string footer_of(const std::string& name)
{
    std::ifstream f("/usr/share/zoneinfo/" + name, std::ios::binary);
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (!f || size < 2)
        return {};
    const std::streamoff n = size < 256 ? size : 256;
    std::string end(std::size_t(n), '\0');
    f.seekg(size - n);
    if (!f.read(&end[0], n) || end.back() != '\n')
        return {};
    end.pop_back();
    const std::size_t start = end.rfind('\n');
    return start == std::string::npos ? std::string() : end.substr(start + 1);
}

zone_tail make_tail(const date::time_zone& z)
{
    zone_tail t;
    t.from = z.get_info(date::sys_days{date::year{9999} / 1 / 1}).begin;
    const std::string footer = footer_of(z.name());
    if (footer.empty())
        return t;
    try {
        t.rule.emplace(footer);
    } catch (const std::exception&) {
        t.rule.reset();  // a rule Posix::time_zone cannot read: the listed changes alone
    }
    return t;
}

// Each zone's tail, read once; the zones themselves live as long as the
// library's database, so their addresses are stable keys.
const zone_tail& tail_of(const date::time_zone& z)
{
    static std::map<const date::time_zone*, zone_tail> tails;
    auto it = tails.find(&z);
    if (it == tails.end())
        it = tails.emplace(&z, make_tail(z)).first;
    return it->second;
}

}  // namespace

date::sys_info info_at(const date::time_zone& z, date::sys_seconds t)
{
    const zone_tail& tail = tail_of(z);
    if (!tail.rule || t < tail.from)
        return z.get_info(t);
    date::sys_info i = tail.rule->get_info(t);
    // A rule without summer time is one period to the end of time, whose
    // save Posix::time_zone leaves unset.
    if (i.end == date::sys_days{date::year::max() / date::December / date::last})
        i.save = std::chrono::minutes{0};
    if (i.begin < tail.from)
        i.begin = tail.from;
    return i;
}

date::sys_seconds to_sys_earliest(const date::time_zone& z, date::local_seconds t)
{
    const zone_tail& tail = tail_of(z);
    // A day either side of the last listed change: each offset is within
    // a day of UTC, so a local time a day past it is an instant past it.
    if (!tail.rule || t < date::local_seconds{tail.from.time_since_epoch()} + date::days{1})
        return z.to_sys(t, date::choose::earliest);
    return tail.rule->to_sys(t, date::choose::earliest);
}

}  // namespace civil_time
