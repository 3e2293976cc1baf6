// moongen's header line read back by the header module: over the ends and
// the inside of every option's range, the place, step and offset come back
// as written (the place to the digits the clause keeps).
#include "row_name.hpp"
#include "year_header.hpp"
#include "year_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct request_case {
    const char* name;
    moongen::year_request req;
};

void PrintTo(const request_case& c, std::ostream* os) { *os << c.name; }

class header_round_trip : public testing::TestWithParam<request_case> {};

TEST_P(header_round_trip, reads_back_what_moongen_wrote)
{
    const moongen::year_request& req = GetParam().req;
    const std::string line = moongen::header_line(req);
    const year_file::year_header h = year_file::parse_header(line);
    ASSERT_TRUE(h.where) << line;
    EXPECT_NEAR(h.where->lat_deg, req.where.lat_deg, 5e-7);
    EXPECT_NEAR(h.where->lon_deg, req.where.lon_deg, 5e-7);
    EXPECT_NEAR(h.where->height_m, req.where.height_m, 0.05);
    EXPECT_EQ(h.step_s, req.step_s);
    EXPECT_EQ(h.utc_offset_min, req.utc_offset_s / 60);
    EXPECT_EQ(h.zone.value_or(""), req.zone);
    // And the replace check finds the file its own.
    EXPECT_EQ(moongen::header_difference(line, req), "");
}

INSTANTIATE_TEST_SUITE_P(
    option_ranges, header_round_trip,
    testing::Values(request_case{"greenwich", {{51.4769, -0.0005, 46}, 60, 0}},
                    request_case{"north_pole_east_end_highest", {{90, 180, 10000}, 1, 14 * 3600}},
                    request_case{"south_pole_west_end_lowest", {{-90, -180, -1000}, 86400, -14 * 3600}},
                    request_case{"half_hour_offset", {{-33.8688, 151.2093, 58}, 21600, -(9 * 3600 + 30 * 60)}},
                    request_case{"quarter_hour_offset", {{27.7172, 85.324, 1400}, 5, 5 * 3600 + 45 * 60}},
                    request_case{"six_decimals", {{-0.000001, 0.123456, 0.1}, 3600, 60}},
                    request_case{"a_zone", {{48.8566, 2.3522, 35}, 60, 3600, "Europe/Paris"}},
                    request_case{"a_zone_with_signs", {{0, 0, 0}, 60, -5 * 3600, "Etc/GMT+5"}},
                    request_case{"a_zone_three_deep", {{39.77, -86.16, 218}, 60, -5 * 3600,
                                                       "America/Indiana/Indianapolis"}}),
    test_support::row_name());

}  // namespace
