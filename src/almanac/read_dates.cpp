#include "read_dates.hpp"

#include "calendar.hpp"
#include "record_reader.hpp"
#include "stamps.hpp"
#include "today.hpp"
#include "year_path.hpp"
#include "year_table.hpp"
#include "zone.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

namespace almanac {
namespace {

using year_file::sample;

// One year's file, open for reading by date.
struct year_input {
    std::int32_t year = 0;
    std::string path;
    std::ifstream file;
    year_file::year_table table{};
    std::unique_ptr<year_file::record_reader> reader;
    year_file::year_header parsed;
    bool absent = false;  // the file does not exist (every other failure to open it is an error)
};

// Opens the file of f.year under dir and reads its header and block
// length: an empty string, or why not.
std::string open_year(const std::string& dir, year_input& f)
{
    f.path = year_file::year_path(dir, f.year);
    if (const int e = year_file::open_year_stream(f.path, f.file)) {
        f.absent = e == ENOENT;
        return year_file::open_failure(e);
    }
    std::string why = year_file::read_header(f.file, f.table);
    if (!why.empty())
        return why;
    f.parsed = year_file::parse_header(f.table.header);
    f.reader = std::make_unique<year_file::record_reader>(*f.file.rdbuf());
    // The block's length wants only where its records end and their date
    // stamps (every field is still checked); then every field again, as a
    // new reader converts them.
    f.reader->convert_only(year_file::field_YMD);
    const year_file::day_info first_block = year_file::measure_block(*f.reader);
    f.reader->convert_only(year_file::all_fields);
    return year_file::block_length(first_block, f.table);
}

// Days from 1970-01-01 of 31 December of the year before `year`: the date
// of block 0 of its file.
std::int64_t block0_day(std::int32_t year)
{
    return civil_time::days_from_civil({year, 1, 1}) - 1;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// What every sample read must agree with: the file's offset (UTC from
// YMD HMS) and step.
struct sampling {
    std::int32_t offset_s = 0;
    bool offset_known = false;
    std::int32_t step_s = 0;  // 0 while not known
};

using year_file::second_of_day;

// UTC seconds from 1970 of second `second` of day `day` in a time scale
// offset_s ahead of UTC.
double instant(std::int64_t day, std::int32_t second, std::int32_t offset_s)
{
    return double(day * 86400 + second - offset_s);
}

// The ranges of the fields the almanac relies on. El is the upper limb's
// elevation plus 34' of refraction, so it reaches past the zenith by the
// semi-diameter (at most 0.28 deg) and the 0.57 deg; R is the geocentric
// distance, which lies between 356 400 and 406 700 km in any century near
// ours.
constexpr double el_min = -90, el_max = 91;
constexpr double r_min_km = 350000, r_max_km = 410000;
// T is written to 1e-6 d; a file's T that differs by more than this (0.86
// s) from its date, time and offset is not this file's own. T is used only
// to measure the offset, and checked on each block's first record.
constexpr double t_tolerance_d = 1e-5;

// The fields the almanac converts: T only where it is checked.
constexpr year_file::field_set used_fields = year_file::field_HMS | year_file::field_El | year_file::field_Az |
                                             year_file::field_FI | year_file::field_LG | year_file::field_R;

std::string number_text(double v)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A packed time as the file writes it, "020030".
std::string hms_text(std::int32_t hms)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%06d", int(hms));
    return buf;
}

// What is wrong with a record, if anything: a field out of its range, HMS
// no time of day or off the step, T not the instant of its date and time.
enum class fault { none, hms_not_a_time, hms_off_step, el, az, fi, lg, r, t };

// The fault of sample s of the block of day `day`, whose HMS is `second`
// seconds past midnight (second_of_day's), T looked at with check_T.
// Cheap: this runs for every sample; fault_text words it.
fault field_fault(const sample& s, std::int32_t second, std::int64_t day, const sampling& c, bool check_T)
{
    if (second < 0)
        return fault::hms_not_a_time;
    if (c.step_s > 0 && second % c.step_s != 0)
        return fault::hms_off_step;
    if (!(s.El >= el_min && s.El <= el_max))
        return fault::el;
    if (!(s.Az >= 0 && s.Az < 360))
        return fault::az;
    if (!(s.FI >= 0 && s.FI <= 1))
        return fault::fi;
    if (!(s.LG >= 0 && s.LG < 360))
        return fault::lg;
    if (!(s.R >= r_min_km && s.R <= r_max_km))
        return fault::r;
    if (check_T && c.offset_known &&
        !(std::fabs(s.T - (2440587.5 + instant(day, second, c.offset_s) / 86400)) <= t_tolerance_d))
        return fault::t;
    return fault::none;
}

// "El 95 is not in [-90, 91]".
std::string range_text(const char* field, double v, const char* range)
{
    return std::string(field) + " " + number_text(v) + " is not in " + range;
}

// The words for a fault of sample s.
std::string fault_text(fault f, const sample& s, const sampling& c)
{
    switch (f) {
    case fault::hms_not_a_time:
        return "HMS " + hms_text(s.HMS) + " is not a time of day";
    case fault::hms_off_step:
        return "HMS " + hms_text(s.HMS) + " is not on the file's step of " + std::to_string(c.step_s) + " s";
    case fault::el:
        return range_text("El", s.El, "[-90, 91]");
    case fault::az:
        return range_text("Az", s.Az, "[0, 360)");
    case fault::fi:
        return range_text("FI", s.FI, "[0, 1]");
    case fault::lg:
        return range_text("LG", s.LG, "[0, 360)");
    case fault::r:
        return range_text("R", s.R, "[350000, 410000] km");
    default: {
        char t[48];
        std::snprintf(t, sizeof t, "%.6f", s.T);
        return "T " + std::string(t) + " is not the JD(UTC) of " + std::to_string(s.YMD) + " " + hms_text(s.HMS) +
               " at " + civil_time::utc_offset_text(c.offset_s);
    }
    }
}

// The file's offset from UTC from a sample's date and time against its T
// (JD UTC), for a header that does not say: when it is a whole number of
// minutes within 14 hours, to T's 86 ms.
void measure_offset(std::int64_t day, const sample& s, sampling& c)
{
    const std::int32_t second = second_of_day(s.HMS);
    if (second < 0)
        return;
    const double off = instant(day, second, 0) - (s.T - 2440587.5) * 86400;
    const double minutes = std::round(off / 60);
    if (std::fabs(off - minutes * 60) < 1 && std::fabs(minutes) <= 14 * 60) {
        c.offset_s = std::int32_t(minutes * 60);
        c.offset_known = true;
    }
}


// The first records of the block of `day` in f: the offset from the
// first's T where the header gives none; the step from the first two at
// different times where the header gives none, and where it gives one,
// that they are that step apart. False when the block is not there;
// *why says what is wrong with it otherwise.
bool probe(year_input& f, std::int64_t day, sampling& c, bool header_step, std::string& why)
{
    const std::int64_t ordinal = day - block0_day(f.year);
    sample a{}, b{};
    if (!year_file::seek_block(*f.reader, f.table, ordinal).empty() ||
        f.reader->next(a).step != year_file::record_step::record)
        return false;
    if (!c.offset_known)
        measure_offset(day, a, c);
    // The step is the least time between consecutive records of the
    // block's first few (a time repeated, or one left out, is no step).
    std::int32_t prev = second_of_day(a.HMS), least = 0, first_gap = 0;  // first_gap: packed, as HMS
    for (int k = 0; k < 8 && prev >= 0 && f.reader->next(b).step == year_file::record_step::record; ++k) {
        const std::int32_t sb = second_of_day(b.HMS);
        if (sb > prev) {
            if (least == 0)
                first_gap = b.HMS;
            least = least == 0 ? sb - prev : std::min(least, sb - prev);
        }
        prev = sb;
    }
    if (least > 0 && !header_step)
        c.step_s = least;
    else if (least > 0 && least != c.step_s)
        why = "block " + std::to_string(ordinal) + "'s first records, at " + hms_text(a.HMS) + " and " +
              hms_text(first_gap) + ", are not the header's step of " + std::to_string(c.step_s) + " s apart";
    return true;
}

// A span of time without samples, between two that were used.
struct gap {
    double from, to;   // UTC seconds of the samples on either side
    std::string path;  // the file of the sample before it
};

// The samples, checked, fed to the finders in time order; a gap closes a
// part of the track and begins the next.
struct feeder {
    dates_read& out;
    const dates_request& request;
    sampling c{};
    finder part{};
    bool part_started = false;
    sky::moon_days_state moon{};
    noon_cursor noon{};
    double last_t = 0;  // the last sample used, UTC seconds
    std::int32_t last_second = -1;  // its second of the day in the file's time; -1: none yet
    const std::string* last_path = nullptr;  // its file
    std::vector<gap> gaps{};
};

void close_part(feeder& f)
{
    if (f.part_started)
        f.out.moon_track.parts.push_back(finish(f.part));
    f.part = finder{};
    f.part_started = false;
}

// Where the next sample after the last one used should fall, UTC seconds:
// one step on, or the next date's midnight where the step does not divide
// the day.
double next_expected(const feeder& f)
{
    const std::int32_t next = f.last_second + f.c.step_s;
    return f.last_t + (next < 86400 ? f.c.step_s : 86400 - f.last_second);
}

// Uses a checked sample of the block of day `day` in file `path`, at
// `second` of that day.
void use(feeder& f, const sample& s, std::int32_t second, std::int64_t day, const std::string& path)
{
    const double t = instant(day, second, f.c.offset_s);
    if (f.last_second >= 0) {
        if (!(t > f.last_t))
            return;  // out of order: left out, and so a gap where it stood
        // A file whose header names no step, and whose first records did
        // not show it, shows it here.
        if (f.c.step_s == 0 && t - f.last_t < 86400)
            f.c.step_s = std::int32_t(t - f.last_t);
        if (f.c.step_s > 0 && t > next_expected(f)) {
            f.gaps.push_back({f.last_t, t, *f.last_path});
            close_part(f);
            sky::gap(f.moon);
        }
    }
    const point p{t, s.El, s.Az, s.FI, s.LG, s.R};
    feed(f.part, p);
    f.part_started = true;
    add_noon(f.out.days, f.noon, p);
    sky::feed(f.moon, {sky::jd_of_unix(t), s.LG, s.R, s.FI});
    if (f.request.each)
        f.request.each(p);
    f.last_t = t;
    f.last_second = second;
    f.last_path = &path;
}

// A file with more gaps than this is not one of samples at a step.
constexpr std::size_t most_gaps = 1000;

// Reads the block of day `day` from f. required: the file must have it
// (a date asked for); else a missing block only ends what f gives.
// Returns the reason it failed, or an empty string; *ended is set where
// the data end before the block.
std::string read_block(feeder& fd, year_input& f, std::int64_t day, bool required, bool& ended)
{
    const std::int64_t ordinal = day - block0_day(f.year);
    std::string why = year_file::seek_block(*f.reader, f.table, ordinal);
    if (!why.empty()) {
        ended = why == year_file::no_block(ordinal);
        return ended && !required ? std::string() : why;
    }
    sample s{};
    f.reader->convert_only(used_fields | year_file::field_T);
    for (bool first = true;; first = false) {
        const year_file::read_status r = f.reader->next(s);
        if (first)
            f.reader->convert_only(used_fields);
        if (r.step == year_file::record_step::error)
            return year_file::read_error_text(r.error);
        if (r.step != year_file::record_step::record) {
            ended = first;
            return first && required ? year_file::no_block(ordinal) : std::string();
        }
        if (first && !(why = year_file::block_date_failure(f.year, ordinal, s.YMD)).empty())
            return why;
        const std::int32_t second = second_of_day(s.HMS);
        if (const fault bad = field_fault(s, second, day, fd.c, first); bad != fault::none)
            return "record ending at byte " + std::to_string(f.reader->offset()) + ": " + fault_text(bad, s, fd.c);
        use(fd, s, second, day, f.path);
        if (fd.gaps.size() > most_gaps)
            return "more than " + std::to_string(most_gaps) + " gaps in the samples: they do not keep the file's step";
    }
}

// The local time of instant t in z, "2026-12-31 23:59:00".
std::string local_text(const civil_time::zone& z, double t)
{
    std::string s = civil_time::rfc3339(civil_time::to_civil(z, std::int64_t(std::floor(t))));
    s[10] = ' ';
    return s.substr(0, 19);
}

// A neighbouring year's file, and why its dates were not read (empty
// when they were, or were not needed).
struct neighbour {
    year_input f;
    bool tried = false;
    std::string unused;
};

// Opens the neighbour of `main` for year `year` when first needed: an
// empty string, or why reading must fail (a file there that cannot be
// opened or read, other than one that does not exist).
std::string open_neighbour(const std::string& dir, const year_input& main, std::int32_t year, neighbour& n)
{
    n.tried = true;
    n.f.year = year;
    n.f.path = year_file::year_path(dir, year);
    if (year < 0 || year > 9999) {
        n.unused = year < 0 ? "there is no year before 0" : "there is no year after 9999";
        return {};
    }
    const std::string why = open_year(dir, n.f);
    if (n.f.absent) {
        n.unused = why;
        return {};
    }
    if (!why.empty())
        return why;
    const std::string made_for = year_file::made_for(main.table.header);
    if (made_for.empty() || made_for != year_file::made_for(n.f.table.header))
        n.unused = "not made for the same observer, step and offset";
    return {};
}

// The notes for what the track leaves open of the instants start to end.
void undecided_notes(const feeder& f, const neighbour& before, const neighbour& after, double start, double end)
{
    const std::vector<found>& parts = f.out.moon_track.parts;
    const civil_time::zone& z = f.out.zone;
    std::vector<std::string>& notes = f.out.notes;
    if (parts.empty()) {
        notes.push_back("no sample of " + f.out.path + " could be used for these dates");
        return;
    }
    if (parts.front().first_t > start)
        notes.push_back("events before " + local_text(z, parts.front().first_t) +
                        " (the file's first sample) cannot be decided" +
                        (before.unused.empty() ? "" : ": " + before.f.path + ": " + before.unused));
    // A file that is full of gaps (a header's step that its samples do not
    // keep) says so in a few lines, not one a gap.
    constexpr std::size_t most_gap_notes = 8;
    std::size_t told = 0, more = 0;
    for (const gap& g : f.gaps) {
        if (!(g.to > start && g.from < end))
            continue;
        if (told++ < most_gap_notes)
            notes.push_back(g.path + ": no samples from " + local_text(z, g.from) + " to " + local_text(z, g.to) +
                            ": events between cannot be decided");
        else
            ++more;
    }
    if (more > 0)
        notes.push_back(f.out.path + ": and " + std::to_string(more) + " more gaps in the samples after those");
    if (parts.back().last_t < end)
        notes.push_back("events after " + local_text(z, parts.back().last_t) +
                        " (the last sample) cannot be decided" +
                        (after.unused.empty() ? "" : ": " + after.f.path + ": " + after.unused));
}

std::string coarse_step_text(const dates_read& r, std::int32_t step_s)
{
    if (step_s <= longest_step_s)
        return {};
    return r.path + ": a step of " + std::to_string(step_s) + " s is too long for the almanac's times, " +
           "which want at most " + std::to_string(longest_step_s) + " s (moongen's default is 60 s)";
}

std::vector<sky::day_span> spans_of(const std::vector<civil_day>& days)
{
    std::vector<sky::day_span> spans;
    for (const civil_day& d : days)
        spans.push_back({d.span.start, d.span.end, d.noon});
    return spans;
}

// Reads the file dates first_day to last_day (days from 1970) from the
// year's file and its neighbours into f.
read_failure read_days(feeder& f, year_input& main, std::int64_t first_day, std::int64_t last_day,
                       std::int64_t first_asked, std::int64_t last_asked, neighbour& before, neighbour& after)
{
    const std::int64_t main_first = block0_day(main.year);
    const std::int64_t main_last = main_first + calendar::days_in_year(main.year);
    bool main_ended = false;
    for (std::int64_t day = first_day; day <= last_day; ++day) {
        const bool in_main = day >= main_first && day <= main_last;
        neighbour* n = in_main ? nullptr : day < main_first ? &before : &after;
        if (n && !n->tried) {
            const std::string why = open_neighbour(f.request.dir, main, main.year + (n == &before ? -1 : 1), *n);
            if (!why.empty())
                return {n->f.path, why};
        }
        if (n && !n->unused.empty())
            continue;
        if (in_main && main_ended) {
            if (day >= first_asked && day <= last_asked && day > main_first)
                return {main.path, year_file::no_block(day - main_first)};
            continue;
        }
        // A date asked for is one of the file's own (block 0 belongs to the
        // year before, whose date it is).
        const bool required = in_main && day > main_first && day >= first_asked && day <= last_asked;
        bool ended = false;
        year_input& from = n ? n->f : main;
        const std::string why = read_block(f, from, day, required, ended);
        if (!why.empty())
            return {from.path, why};
        if (ended && n) {
            n->unused = "it ends before " + calendar::iso_date_text(civil_time::civil_from_days(day));
        } else if (ended) {
            main_ended = true;
        }
    }
    return {};
}

}  // namespace

read_failure read_dates(const dates_request& request, dates_read& out)
{
    out = dates_read{};
    year_input main;
    main.year = request.year;
    std::string why = open_year(request.dir, main);
    out.path = main.path;
    if (!why.empty())
        return {main.path, why};
    out.header = main.table.header;
    out.parsed = main.parsed;

    sampling c;
    if (main.parsed.utc_offset_min) {
        c.offset_s = *main.parsed.utc_offset_min * 60;
        c.offset_known = true;
    }
    if (main.parsed.step_s)
        c.step_s = *main.parsed.step_s;
    // The first block read (the date before the first asked for, or that
    // date where the file lacks it) tells what the header does not.
    const std::int64_t first_asked = civil_time::days_from_civil(request.first);
    const std::int64_t last_asked = civil_time::days_from_civil(request.last);
    const bool header_step = c.step_s > 0;
    for (std::int64_t day = std::max(first_asked - 1, block0_day(main.year)); day <= first_asked + 1; ++day) {
        why.clear();
        const bool there = probe(main, day, c, header_step, why);
        if (!why.empty())
            return {main.path, why};
        if (there && c.step_s > 0)
            break;
    }
    // Without the offset no instant is known: not the phases', the Sun's,
    // nor the one an event's offset would state.
    if (!c.offset_known)
        return {main.path, request.tz ? "the header gives no UTC offset, nor do the records' times, so --tz cannot place them"
                                      : "the header gives no UTC offset, nor do the records' times, so the times cannot be placed"};

    const shown_zone shown = zone_to_show(main.parsed, c.offset_s, request.tz, "", request.file_offset);
    out.zone = shown.zone;
    out.zone_name = request.tz ? "" : shown.name;
    out.zone_note = shown.note.empty() ? "" : main.path + ": " + shown.note;
    out.days = civil_days(out.zone, request.first, request.last);
    if (out.days.empty())
        return {};  // every date asked for is one the zone's clocks skip
    const double start = double(out.days.front().span.start), end = double(out.days.back().span.end);
    // The file's dates that hold the dates' instants, and one either way
    // for the interpolation.
    const std::int64_t first_day = floor_div(std::int64_t(start) + c.offset_s, 86400) - 1;
    const std::int64_t last_day = floor_div(std::int64_t(end) - 1 + c.offset_s, 86400) + 1;

    feeder f{out, request};
    f.c = c;
    f.moon = sky::start_moon_days(spans_of(out.days));
    neighbour before, after;
    const read_failure failed = read_days(f, main, first_day, last_day, first_asked, last_asked, before, after);
    if (!failed.reason.empty())
        return failed;
    close_part(f);
    out.moon = sky::finish(f.moon);
    file_events(out.moon_track, out.days);
    undecided_notes(f, before, after, start, end);
    for (const gap& g : f.gaps)
        out.gaps.push_back({g.from, g.to});
    // The header's step, or the one the samples showed.
    out.coarse = coarse_step_text(out, f.c.step_s);
    return {};
}

}  // namespace almanac
