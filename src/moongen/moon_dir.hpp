// The year files already in a Moon/ directory and what they were made for,
// so that a directory keeps one observer, step and offset: moongen takes
// from them the settings that its command line does not give, and adds no
// year made otherwise.
#pragma once

#include "descriptor.hpp"
#include "moongen_args.hpp"
#include "year_writer.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moongen {

// The observer, step and offset that a year file's header line names,
// with the zone when it names one, or nullopt when it does not name all
// three (a file that moongen did not write).
std::optional<year_request> request_in_header(const std::string& header);

struct dir_year_file {
    std::string path;  // as messages show it: "Moon/moon2026.dat"
    int year;
    std::optional<year_request> made_for;
};

// Reads the header of every moonYYYY.dat in moon_dir, in year order; a
// missing moon_dir holds none. Returns no failure, or that of moon_dir or
// of the file that could not be read.
descriptor::failure read_year_files(const std::string& moon_dir, std::vector<dir_year_file>& files);

// Gives opts.req, for each setting that opts.given lacks, the value of the
// files made by moongen when they all agree (the zone with the offset), and
// returns the note that says so ("observer, step and offset from
// Moon/moon2026.dat") when that changes what is written; else "".
std::string take_remembered(const std::vector<dir_year_file>& files, gen_options& opts);

// Why opts.req may not be written beside the files of other years than
// those it writes: no failure when each of them made by moongen was made
// alike, else the first that differs, with how.
descriptor::failure disagreement(const std::vector<dir_year_file>& files, const gen_options& opts);

// The date stamp (yyyymmdd) of the first record of the year file at path,
// a regular file, as the readers read it: in ymd, or nullopt when the file
// holds no record that reads (only a header, or damage there). Returns no
// failure, or path's when it cannot be opened or read.
descriptor::failure first_record_date(const std::string& path, std::optional<std::int32_t>& ymd);

// Why a year file whose first record is dated ymd should not be replaced by
// the file of `year`: "" when it holds that year (its first date is 31
// December of the year before) or no record; else "made for year 2026,
// not year 2027", or for a first date that is no 31 December "starts on
// 20260315, not 20261231 as a file for 2027 does".
std::string year_difference(const std::optional<std::int32_t>& ymd, int year);

// The three steps above on opts.dir's Moon/, the note going to
// opts.notes; --force skips the last. Returns no failure, or the first.
descriptor::failure settle_with_moon_dir(gen_options& opts);

// Where the year files in opts.dir's Moon/ give no place to take (none
// made by moongen, or made for several): "" when opts gives the place
// whole or not at all, else the line that refuses half of one (--lat
// without --lon, or the reverse). With --tz and no place given it adds to
// opts.notes that the place is Greenwich. Checked before anything is made.
std::string half_place(gen_options& opts);

}  // namespace moongen
