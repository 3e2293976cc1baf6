#include "table_rows.hpp"

#include "calendar.hpp"
#include "year_header.hpp"

#include <numeric>

namespace moontable {

std::string read_table(date_view::dated_file& f, std::int32_t year, std::int32_t month, month_table& out)
{
    const year_file::year_header header = year_file::parse_header(f.table.header);
    out.title = date_view::shown_text(date_view::header_title(f.table.header, header));
    out.rows.clear();
    std::int64_t step = 0;  // measured over every date read, for a header that does not say
    for (std::int32_t m = month ? month : 1; m <= (month ? month : 12); ++m)
        for (std::int32_t d = 1; d <= year_file::days_in_month(year, m); ++d) {
            date_view::date_summary day;
            const std::string why = date_view::read_block(f, year_file::countDays(year, m, d),
                                                          [&day](const year_file::sample& s) { add(day, s); });
            if (!why.empty())
                return why;
            step = std::gcd(step, day.step);
            out.rows.push_back({year, m, d, day.events, date_view::shown_fraction(day)});
        }
    out.seconds = !date_view::whole_minutes(header.step_s ? *header.step_s : step);
    return {};
}

}  // namespace moontable
