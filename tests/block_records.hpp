// The records of one block as the record reader hands them over, and the
// events the event finder finds in them by moonrise's rule: what
// moontable and moonplot see of a block, for tests to hold against the
// day scan and the reference.
#pragma once

#include "event_finder.hpp"
#include "record_reader.hpp"
#include "day_scan.hpp"

#include <istream>
#include <vector>

namespace test_support {

struct block_records {
    std::vector<year_file::sample> samples;  // the block's records, in file order
    year_file::scan_end end;                 // as the day scan would say it
    year_file::read_error error;             // when end is bad_record or read_error
    year_file::last_events events;
};

// Reads the block at the stream's position; the stream is left where the
// reader stopped.
inline block_records read_block_records(std::istream& in)
{
    block_records b{};
    year_file::record_reader reader(*in.rdbuf());
    year_file::event_finder finder;
    year_file::sample s{};
    for (;;) {
        const year_file::read_status r = reader.next(s);
        if (r.step == year_file::record_step::record) {
            if (const auto kind = year_file::feed(finder, s, b.samples.empty()))
                year_file::keep_last(b.events, finder, *kind);
            b.samples.push_back(s);
            continue;
        }
        if (r.step == year_file::record_step::error) {
            b.end = r.error.kind == year_file::read_failure::cannot_read ? year_file::scan_end::read_error
                                                                         : year_file::scan_end::bad_record;
            b.error = r.error;
        } else if (r.step == year_file::record_step::end_of_block) {
            b.end = year_file::scan_end::next_block;
        } else {
            b.end = b.samples.empty() ? year_file::scan_end::no_record : year_file::scan_end::end_of_data;
        }
        reader.put_back();
        return b;
    }
}

}  // namespace test_support
