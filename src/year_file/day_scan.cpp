#include "day_scan.hpp"

#include <ios>
#include <istream>
#include <limits>
#include <ostream>

namespace year_file {
namespace {

// The echo writer: the record as the reader shows it, one flushed line.
// What out.write(...).flush() does, straight to the stream buffer: the
// per-call sentries of the stream cost more than the line itself.
void echo(std::ostream& out, const record_reader& reader, const sample& s)
{
    char line[record_text_max + 1];
    char* p = reader.put_last(line, s);
    *p++ = '\n';
    std::streambuf* const sb = out.rdbuf();
    if (out && (sb->sputn(line, p - line) != p - line || sb->pubsync() != 0))
        out.setstate(std::ios_base::badbit);
}

day_info ended(scan_end end, const read_error& error = {})
{
    day_info info{};
    info.end = end;
    info.error = error;
    return info;
}

void report(day_info& info, const last_events& found)
{
    if (found.rise) {
        info.rise = split_hms(found.rise->HMS);
        info.rise_at = *found.rise;
    }
    if (found.culmination) {
        info.culmination = split_hms(found.culmination->HMS);
        info.culmination_at = *found.culmination;
    }
    if (found.setting) {
        info.setting = split_hms(found.setting->HMS);
        info.setting_at = *found.setting;
    }
}

day_info scan(record_reader& reader, std::ostream& out)
{
    sample next{};
    read_status r = reader.next(next);
    const std::int64_t headBytes = reader.offset();
    if (r.step == record_step::end_of_data)
        return ended(scan_end::no_record);
    if (r.step == record_step::error)
        return block_end(r, headBytes, headBytes);

    const std::int32_t first_YMD = next.YMD;
    event_finder finder;
    last_events found;
    feed(finder, next, true);
    r = reader.next(next);
    while (r.step == record_step::record) {
        if (const auto kind = feed(finder, next, false))
            keep_last(found, finder, *kind);
        r = reader.next(next);
        if (r.step == record_step::record || r.step == record_step::end_of_block)
            echo(out, reader, next);
    }

    day_info info = block_end(r, headBytes, reader.offset());
    if (r.step != record_step::error)
        report(info, found);
    info.first_YMD = first_YMD;
    return info;
}

}  // namespace

day_info block_end(const read_status& r, std::int64_t first_end, std::int64_t next_end)
{
    if (r.step == record_step::error)
        return ended(r.error.kind == read_failure::cannot_read ? scan_end::read_error : scan_end::bad_record, r.error);
    if (r.step == record_step::end_of_data)
        return ended(scan_end::end_of_data);
    const std::int64_t size = next_end - first_end;
    if (size > std::numeric_limits<std::int32_t>::max())
        return ended(scan_end::too_long);
    day_info info = ended(scan_end::next_block);
    info.day_size = std::int32_t(size);
    return info;
}

day_info get_day_info(std::istream& file, std::ostream& out)
{
    record_reader reader(*file.rdbuf());
    const day_info info = scan(reader, out);
    // Leave the stream where extraction would have: just past the last
    // character taken, and at end of file when the data ran out.
    reader.put_back();
    if (reader.data_ended())
        file.setstate(std::ios_base::eofbit);
    return info;
}

}  // namespace year_file
