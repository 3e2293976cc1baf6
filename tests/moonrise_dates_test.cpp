// moonrise end to end on the dates and days that the other tests leave
// out: day 0 of January (the last day of the year before, block 0), and a
// date with two rises, two culminations and two settings.
#include "run_tool.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_support;

namespace {

std::string trace_head_2026()
{
    return "2\n0\n2\n6\nMoon/moon2026.dat\nh\n";
}

// What the day scan echoes of a block of five hourly samples: every record
// after the first two, and the first record of the next block.
std::string echo_of(int ymd, const std::vector<double>& el, double next_el)
{
    std::string e;
    for (std::size_t k = 2; k < el.size(); ++k)
        e += echo(ymd, int(k) * 10000, el[k]);
    return e + echo(stamp_of_days(days_from_civil(ymd / 10000, unsigned(ymd / 100 % 100), unsigned(ymd % 100)) + 1), 0,
                    next_el);
}

// "2026 1 0" is 31 December 2025, block 0: read by the same seek as any
// other date, not refused as a day before the file.
TEST(moonrise_dates, day_0_of_january_is_block_0)
{
    temp_dir dir;
    const std::vector<double> last_of_2025{-1, 3, 5, 4, -2}, quiet{-3, -3, -3, -3, -3};
    write_file(dir.path / "Moon/moon2026.dat", year_text("h", {last_of_2025, quiet, quiet}));
    const run_result r = run(MOONRISE_BIN, {}, dir.path, "2026 1 0\n");
    const std::string block0 = echo_of(block_stamp(2026, 0), last_of_2025, -3);
    EXPECT_EQ(r.out, trace_head_2026() + block0 + "300\n0\n" + block0 + "1:0:0\n2:0:0\n4:0:0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Two passes in one date: each of the three times is the later one.
TEST(moonrise_dates, the_later_of_two_rises_culminations_and_settings)
{
    temp_dir dir;
    const std::vector<double> quiet(10, -3);
    const std::vector<double> two_passes{-1, 2, 5, 3, -1, 4, 6, 4, -2, -3};
    write_file(dir.path / "Moon/moon2026.dat", year_text("h", {quiet, two_passes, quiet}));
    const run_result r = run(MOONRISE_BIN, {}, dir.path, "2026 1 1\n");
    std::string block0;
    for (int k = 2; k < 10; ++k)
        block0 += echo(block_stamp(2026, 0), k * 10000, -3);
    EXPECT_EQ(r.out, trace_head_2026() + block0 + echo(block_stamp(2026, 1), 0, -1) + "600\n1\n" + echo_of(block_stamp(2026, 1), two_passes, -3) +
                         "5:0:0\n6:0:0\n8:0:0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
