/*
 * Opens a year file once, then reads any date by seeking to its block and collecting the samples
 * that the scan passes on. Failures travel as text, an empty string meaning success, and the first
 * one ends the call. read_date relies on the table that open_dated filled in. The remaining
 * functions derive times, steps and the shown fraction from what was read.
 */
#include "date_reader.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace moonrise {

std::string year_path(const std::string& dir, std::int32_t year)
{
    char name[32];
    std::snprintf(name, sizeof name, "Moon/moon%04d.dat", int(year));
    return dir.empty() || dir == "." ? name : dir + (dir.back() == '/' ? "" : "/") + name;
}

std::int32_t days_in_month(std::int32_t year, std::int32_t month)
{
    static constexpr std::int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string open_dated(const std::string& path, dated_file& f)
{
    f.path = path;
    f.file.open(path, std::ios::binary);
    std::string why = read_header(f.file, f.table);
    return why.empty() ? measure_blocks(f.file, f.table, nullptr) : why;
}

std::string read_date(dated_file& f, std::int64_t ordinal, date_samples& out)
{
    // Cleared before the seek, so a failed seek leaves no samples of an earlier date, though info
    // keeps its old value.
    out.samples.clear();
    std::string why = seek_block(f.file, f.table, ordinal);
    if (!why.empty())
        return why;
    out.info = scan_day(f.file, [&out](const sample& s) { out.samples.push_back(s); });
    return date_block_failure(out.info, ordinal);
}

std::int64_t second_of_day(std::int32_t hms)
{
    const time t = split_hms(hms);
    return std::int64_t(t.hours) * 3600 + t.minutes * 60 + t.seconds;
}

double shown_fraction(const date_samples& d)
{
    if (d.info.culmination)
        return d.info.culmination_at.FI;
    const sample* nearest = &d.samples.front();
    // The strict comparison keeps the earlier sample in file order on a tie, as with 11:30:00 and
    // 12:30:00.
    for (const sample& s : d.samples)
        if (std::abs(second_of_day(s.HMS) - 43200) < std::abs(second_of_day(nearest->HMS) - 43200))
            nearest = &s;
    return nearest->FI;
}

std::int64_t measured_step(const std::vector<sample>& samples)
{
    // gcd(0, x) is x, so 0 is a neutral start and midnight samples change nothing: 00:30:00 and
    // 00:45:00 give gcd(1800, 2700) = 900.
    std::int64_t step = 0;
    for (const sample& s : samples)
        step = std::gcd(step, second_of_day(s.HMS));
    return step;
}

bool whole_minutes(std::int64_t step_s)
{
    // A step of 0, all samples at midnight, also counts as whole minutes.
    return step_s % 60 == 0;
}

std::string clock_text(std::int32_t hms, bool seconds)
{
    const time t = split_hms(hms);
    char buf[48];
    if (seconds)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(t.hours), int(t.minutes), int(t.seconds));
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", int(t.hours), int(t.minutes));
    return buf;
}

}  // namespace moonrise
