#include "moon_dir.hpp"

#include "first_line.hpp"
#include "stamps.hpp"
#include "year_header.hpp"
#include "year_path.hpp"
#include "year_table.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace moongen {
namespace {

// The name of year's file, as year_path spells it: "moon2026.dat".
std::string file_name(int year)
{
    const std::string path = year_file::year_path("", year);
    return path.substr(path.rfind('/') + 1);
}

// The year whose file has the name `name` ("moon2026.dat"), or -1.
int year_of_name(const std::string& name)
{
    int year = 0, digits = 0;
    for (const char c : name)
        if (c >= '0' && c <= '9' && ++digits <= 4)
            year = year * 10 + (c - '0');
    return digits == 4 && name == file_name(year) ? year : -1;
}

// Whether a and b write the same observer, step and offset clauses.
bool alike(const year_request& a, const year_request& b)
{
    return request_summary(a) == request_summary(b);
}

// "observer, step and offset", "lon, height and step": the settings taken.
std::string listed(const std::vector<const char*>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

}  // namespace

std::optional<year_request> request_in_header(const std::string& header)
{
    const year_file::year_header h = year_file::parse_header(header);
    if (!h.where || !h.step_s || !h.utc_offset_min)
        return std::nullopt;
    return year_request{*h.where, *h.step_s, *h.utc_offset_min * 60, h.zone.value_or("")};
}

descriptor::failure read_year_files(const std::string& moon_dir, std::vector<dir_year_file>& files)
{
    files.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(moon_dir, ec);
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return {};  // nothing there yet; writing says why when it cannot make the directory
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const int year = year_of_name(name); year >= 0)
            files.push_back({moon_dir + "/" + name, year, std::nullopt});
    }
    if (ec)
        return descriptor::failed(moon_dir, ec.value());
    std::sort(files.begin(), files.end(),
              [](const dir_year_file& a, const dir_year_file& b) { return a.year < b.year; });
    for (dir_year_file& f : files) {
        std::string header;
        // What is not a file (a FIFO, a directory, a dangling link) holds no
        // year's settings; only the year to be written is checked for it.
        if (const int e = year_file::read_first_line(f.path, header))
            if (e != descriptor::not_a_regular_file && e != EISDIR && e != ENOENT && e != ELOOP)
                return descriptor::failed(f.path, e);
        f.made_for = request_in_header(header);
    }
    return {};
}

descriptor::failure first_record_date(const std::string& path, std::optional<std::int32_t>& ymd)
{
    ymd.reset();
    std::ifstream file;
    if (const int e = year_file::open_year_stream(path, file))
        return descriptor::failed(path, e);
    year_file::year_table table;
    if (!year_file::read_header(file, table).empty())
        return {};  // the header was read and judged already; nothing follows it here
    year_file::record_reader reader(*file.rdbuf());
    year_file::sample s{};
    const year_file::read_status r = reader.next(s);
    if (r.step == year_file::record_step::record)
        ymd = s.YMD;
    else if (r.step == year_file::record_step::error && r.error.kind == year_file::read_failure::cannot_read)
        return descriptor::failed(path, r.error.system_error);
    return {};
}

std::string year_difference(const std::optional<std::int32_t>& ymd, int year)
{
    // A file for `year` starts with block 0, the last date of the year before.
    const std::int64_t first = year_file::block_stamp(year, 0);
    if (!ymd || *ymd == first)
        return "";
    if (*ymd % 10000 == 1231)
        return "made for year " + std::to_string(*ymd / 10000 + 1) + ", not year " + std::to_string(year);
    return "starts on " + std::to_string(*ymd) + ", not " + std::to_string(first) + " as a file for " +
           std::to_string(year) + " does";
}

namespace {

// Whether moongen's files there were made for more than one observer, step
// or offset, so that none of them gave its settings.
bool mixed(const std::vector<dir_year_file>& files)
{
    const dir_year_file* first = nullptr;
    for (const dir_year_file& f : files) {
        if (f.made_for && first && !alike(*f.made_for, *first->made_for))
            return true;
        if (f.made_for && !first)
            first = &f;
    }
    return false;
}

}  // namespace

std::string take_remembered(const std::vector<dir_year_file>& files, gen_options& opts)
{
    if (mixed(files))
        return "";  // nothing is taken, and the check says what differs
    const auto first = std::find_if(files.begin(), files.end(), [](const dir_year_file& f) { return bool(f.made_for); });
    if (first == files.end())
        return "";
    const year_request& theirs = *first->made_for;
    year_request& req = opts.req;
    const year_request before = req;
    const given_settings& g = opts.given;
    std::vector<const char*> taken;
    auto take = [&](bool given, auto& ours, const auto& value, const char* word) {
        if (!given) {
            ours = value;
            taken.push_back(word);
        }
    };
    if (!g.lat && !g.lon && !g.height) {
        take(false, req.where, theirs.where, "observer");
    } else {
        take(g.lat, req.where.lat_deg, theirs.where.lat_deg, "lat");
        take(g.lon, req.where.lon_deg, theirs.where.lon_deg, "lon");
        take(g.height, req.where.height_m, theirs.where.height_m, "height");
    }
    take(g.step, req.step_s, theirs.step_s, "step");
    take(g.utc_offset, req.utc_offset_s, theirs.utc_offset_s, "offset");
    // The zone goes with the offset it gave.
    if (!g.utc_offset && !theirs.zone.empty())
        take(false, req.zone, theirs.zone, "zone");
    // Said only when it changes the file: a directory of files made with
    // the defaults is extended as before, without a word.
    return alike(before, req) && before.zone == req.zone ? "" : listed(taken) + " from " + first->path;
}

descriptor::failure disagreement(const std::vector<dir_year_file>& files, const gen_options& opts)
{
    for (const dir_year_file& f : files) {
        const bool written_now = std::find(opts.years.begin(), opts.years.end(), f.year) != opts.years.end();
        if (written_now || !f.made_for || alike(*f.made_for, opts.req))
            continue;
        return {f.path, header_difference(header_line(*f.made_for), opts.req) + "; --force writes " +
                            file_name(opts.years.front()) + " beside it anyway" +
                            (mixed(files) ? " (the files there differ among themselves, so none gave the settings not given)"
                                          : "")};
    }
    return {};
}

std::string half_place(gen_options& opts)
{
    std::vector<dir_year_file> files;
    // A directory that cannot be read is named by the steps that need it.
    if (read_year_files(year_file::moon_dir_path(opts.dir), files))
        return "";
    const auto made_by_moongen = [](const dir_year_file& f) { return bool(f.made_for); };
    const bool remembered = !mixed(files) && std::any_of(files.begin(), files.end(), made_by_moongen);
    if (remembered)
        return "";
    const given_settings& g = opts.given;
    // Half a place completed with Greenwich's other half is a place that
    // nobody meant; with neither given, Greenwich is meant or said.
    if (g.lat != g.lon)
        return std::string(g.lat ? "--lat without --lon" : "--lon without --lat") +
               "; give both, or neither for the default place, Greenwich";
    if (!opts.tz.empty() && !g.lat)
        opts.notes.push_back("the place is the default, Greenwich; give yours with --lat, --lon and --height");
    return "";
}

descriptor::failure settle_with_moon_dir(gen_options& opts)
{
    std::vector<dir_year_file> files;
    if (descriptor::failure f = read_year_files(year_file::moon_dir_path(opts.dir), files))
        return f;
    if (std::string note = take_remembered(files, opts); !note.empty())
        opts.notes.push_back(note);
    return opts.force ? descriptor::failure{} : disagreement(files, opts);
}

}  // namespace moongen
