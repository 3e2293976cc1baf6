#include "zone.hpp"

#include "zone_file.hpp"
#include "zone_rule.hpp"

#include <date/tz.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

namespace civil_time {

namespace {

// The last part of a zone name, "Paris" of "Europe/Paris", lower-cased and
// with spaces as the database's underscores ("new york" as "new_york").
std::string last_part_key(const std::string& name)
{
    std::string key = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    for (char& c : key)
        c = c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// "; did you mean Europe/Paris?", or with two or three names "A or B?",
// "A, B or C?": the database's zones whose last part is that of name, in
// the database's order; "" when none is.
std::string zone_suggestion(const date::tzdb& db, const std::string& name)
{
    const std::string key = last_part_key(name);
    std::vector<std::string> found;
    for (const date::time_zone& z : db.zones)
        if (found.size() < 3 && !key.empty() && last_part_key(z.name()) == key)
            found.push_back(z.name());
    std::string text;
    for (std::size_t i = 0; i < found.size(); ++i)
        text += (i == 0 ? "" : i + 1 == found.size() ? " or " : ", ") + found[i];
    return text.empty() ? "" : "; did you mean " + text + "?";
}

}  // namespace

zone_lookup find_zone(const std::string& name)
{
    const std::string dir = zoneinfo_dir();
    // The files the library reads as it first lists the database, checked
    // before it does.
    static const std::string database = check_database_files(dir);
    if (!database.empty())
        return {nullptr, "cannot read the time zone database: " + database};
    // The library reports an unknown name and an unreadable database by
    // exceptions; they end here.
    const date::time_zone* z = nullptr;
    try {
        const date::tzdb& db = date::get_tzdb();  // lists the database once, or says why it cannot
        try {
            z = date::locate_zone(name);
        } catch (const std::exception&) {
            return {nullptr, "unknown time zone" + zone_suggestion(db, name)};
        }
    } catch (const std::exception& e) {
        return {nullptr, std::string("cannot read the time zone database: ") + e.what()};
    }
    // The library reads a zone's file at the zone's first use, and trusts
    // it: the file is checked first, then the library made to read it here,
    // where what it throws is caught.
    const std::string path = dir + "/" + z->name();
    const tzif_reading file = read_zone_file(path);
    if (!file.error.empty())
        return {nullptr, path + ": " + file.error};
    try {
        z->get_info(date::sys_seconds{});
        set_rule_past_last_change(*z, file.footer);
    } catch (const std::exception& e) {
        return {nullptr, path + ": " + e.what()};
    }
    return {z, {}};
}

standard_offset standard_offset_in(const date::time_zone& zone, int year)
{
    using namespace std::chrono;
    // The file's dates run from local midnight opening 31 December of the
    // year before to local midnight closing 31 December of the year.
    const date::sys_seconds first_local{date::sys_days{date::year{year - 1} / date::December / 31}};
    const date::sys_seconds end_local{date::sys_days{date::year{year + 1} / date::January / 1}};
    standard_offset r{standard_status::no_standard, 0, 0};
    // The database marks a period as saving time or not, without the
    // amount: under saving time the standard offset is the last standard
    // period's, moved by any jump from one saving period to the next (as
    // Pacific/Apia crossed the date line during its summer of 2011). The
    // walk starts two years early so that a standard period is seen first.
    std::optional<seconds> standard, last_saving;
    for (date::sys_seconds t = first_local - date::days{731}; t < end_local + date::days{1};) {
        const date::sys_info info = info_at(zone, t);
        const bool saving = info.save != minutes{0};
        if (!saving)
            standard = info.offset;
        else if (standard && last_saving && info.offset != *last_saving)
            *standard += info.offset - *last_saving;
        last_saving = saving ? std::optional<seconds>(info.offset) : std::nullopt;
        // The period's local span against the file's dates.
        const bool touches = info.begin + info.offset < end_local && info.end + info.offset > first_local;
        if (touches && standard) {
            const std::int32_t s = std::int32_t(standard->count());
            if (r.status == standard_status::no_standard)
                r = {standard_status::ok, s, 0};
            else if (s != r.offset_s)
                return {standard_status::changed, r.offset_s, s};
        }
        t = info.end;
    }
    return r;
}

}  // namespace civil_time
