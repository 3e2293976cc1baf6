#include "table_rows.hpp"

#include "query.hpp"
#include "year_header.hpp"

#include <numeric>

namespace moontable {

std::string read_table(moonrise::dated_file& f, std::int32_t year, std::int32_t month, month_table& out)
{
    const moonrise::year_header header = moonrise::parse_header(f.table.header);
    out.title = moonrise::header_title(f.table.header, header);
    out.rows.clear();
    std::int64_t step = 0;  // measured over every date read, for a header that does not say
    moonrise::date_samples day;
    for (std::int32_t m = month ? month : 1; m <= (month ? month : 12); ++m)
        for (std::int32_t d = 1; d <= moonrise::days_in_month(year, m); ++d) {
            std::string why = moonrise::read_date(f, moonrise::countDays(year, m, d), day);
            if (!why.empty())
                return why;
            step = std::gcd(step, moonrise::measured_step(day.samples));
            out.rows.push_back({year, m, d, day.info, moonrise::shown_fraction(day)});
        }
    out.seconds = !moonrise::whole_minutes(header.step_s ? *header.step_s : step);
    return {};
}

}  // namespace moontable
