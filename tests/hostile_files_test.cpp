// Year files that no moongen writes, read by moonrise, moontable and
// moonplot: blocks far larger than any real one, a file that cannot seek
// (a FIFO), and a header with terminal controls or an absurd number.
#include "lines.hpp"
#include "row_name.hpp"
#include "run_tool.hpp"
#include "tool_fixture.hpp"
#include "year_fixture.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace test_support;

namespace {

// The blocks of `days` dates from 31 December 2025 on, a sample every
// second (86 400 a date, the most a year file can have), the elevation a
// wave that crosses the horizon 40 times a date, each record padded with
// `pad` leading zeros in El so that a block's text is as long as wanted.
// Written in pieces, so that the child, a copy of this process, does not
// start large.
void write_fine_file(const std::filesystem::path& path, int days, int pad)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f << "a file of my own\n";
    const std::string zeros(std::size_t(pad), '0');
    const int day0 = days_from_civil(2025, 12, 31);
    std::string chunk;
    std::vector<char> buf(std::size_t(pad) + 96);
    for (int n = 0; n < days; ++n)
        for (int k = 0; k < 86400; ++k) {
            const double el = 30 * std::sin(40 * M_PI * k / 86400.0) + 1;
            std::snprintf(buf.data(), buf.size(), "%08d %06d %.6f 384400 %c%s%09.5f 180 0.5 90\n", stamp_of_days(day0 + n),
                          packed(k), 2440587.5 + day0 + n + k / 86400.0, el < 0 ? '-' : '+', zeros.c_str(),
                          std::fabs(el));
            chunk += buf.data();
            if (chunk.size() > (1 << 20)) {
                f << chunk;
                chunk.clear();
            }
        }
    f << chunk;
}

// Little memory in a small address space, however long the block: the
// peak resident size and the limit are far below what one block kept
// whole would need. (Under AddressSanitizer the limits say nothing.)
run_limits small_address_space()
{
    run_limits l;
    if (!address_sanitizer)
        l.address_space = 256L << 20;
    return l;
}

// A month of samples every second: 2.8 million samples, which kept whole
// would take some 130 MB.
TEST(hostile_files, moontable_streams_a_month_of_seconds)
{
    temp_dir dir;
    write_fine_file(dir.path / "Moon/moon2026.dat", 33, 0);
    const run_result r = run(MOONTABLE_BIN, {"2026", "1"}, dir.path, "", small_address_space());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Every date, each with its many crossings of the wave.
    int dates = 0;
    for (const std::string& l : lines_of(r.out))
        dates += l.rfind("2026-01-", 0) == 0;
    EXPECT_EQ(dates, 31);
    EXPECT_GT(lines_of(r.out).size(), 3u + 31u);
    if (!address_sanitizer) {
        EXPECT_LT(r.max_rss_kib, 16 * 1024);
    }
}

// Three dates of samples every second, each record some 500 bytes: a 42 MB
// block, whose SVG of every sample would take some 20 MB.
TEST(hostile_files, moonplot_keeps_a_bounded_number_of_points)
{
    temp_dir dir;
    write_fine_file(dir.path / "Moon/moon2026.dat", 3, 430);
    const run_result r = run(MOONPLOT_BIN, {"2026", "1", "1"}, dir.path, "", small_address_space());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::size_t at = r.out.find("points=\"");
    ASSERT_NE(at, std::string::npos);
    const std::string points = r.out.substr(at, r.out.find('"', at + 8) - at);
    const long n = long(std::count(points.begin(), points.end(), ','));
    // Four a pixel column (790) and the three events at most; and the
    // wave's 40 crossings each keep their two samples, so the curve
    // crosses the horizon as often as the block does.
    EXPECT_LE(n, 4 * 790 + 3);
    EXPECT_GE(n, 2 * 790);
    EXPECT_LT(r.out.size(), 200000u);
    if (!address_sanitizer) {
        EXPECT_LT(r.max_rss_kib, 16 * 1024);
    }
}

// Opens the FIFO at path for writing once a reader has it open, writes
// text (less than a pipe holds, so the write never waits) and closes it;
// gives up after a second without a reader (the readers look at a FIFO
// without opening it to read, so none may come).
void feed_fifo(const std::filesystem::path& path, const std::string& text)
{
    // The reader may close the FIFO as soon as it has seen that it cannot
    // seek, before this write, which then fails with EPIPE: SIGPIPE is
    // blocked in this thread alone, so that it does not end the test and
    // the programs run keep its default.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    for (int tries = 0; tries < 1000; ++tries) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, 0);
            const ssize_t n = write(fd, text.data(), text.size());
            (void)n;
            close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct fifo_case {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string input;
    std::string err;
};

void PrintTo(const fifo_case& c, std::ostream* os) { *os << c.name; }

class unseekable_year_file : public testing::TestWithParam<fifo_case> {};

// A FIFO holds the data but cannot seek to a date's block: the reason is
// the system's, not a missing block.
TEST_P(unseekable_year_file, says_it_cannot_seek)
{
    const fifo_case& c = GetParam();
    temp_dir dir;
    std::filesystem::create_directories(dir.path / "Moon");
    const std::filesystem::path fifo = dir.path / "Moon/moon2026.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer(feed_fifo, fifo, year_text("h", std::vector<std::vector<double>>(4, {-1, 2, -1})));
    run_limits l;
    l.kill_after_ms = -1;
    const run_result r = run(c.program, c.args, dir.path, c.input, l);
    writer.join();
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
}

// With nothing writing to the FIFO, its open must not wait for a writer:
// the reader says the same at once (killed after 10 s, it would fail).
TEST_P(unseekable_year_file, does_not_wait_for_a_writer)
{
    const fifo_case& c = GetParam();
    temp_dir dir;
    std::filesystem::create_directories(dir.path / "Moon");
    ASSERT_EQ(mkfifo((dir.path / "Moon/moon2026.dat").c_str(), 0600), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const run_result r = run(c.program, c.args, dir.path, c.input, run_limits{},
                             [&](pid_t) { return std::chrono::steady_clock::now() > deadline; });
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    all_readers, unseekable_year_file,
    testing::Values(fifo_case{"moonrise", MOONRISE_BIN, {}, "2026 1 1", "moonrise: Moon/moon2026.dat: cannot seek: Illegal seek\n"},
                    fifo_case{"moontable", MOONTABLE_BIN, {"2026", "1"}, "",
                              "moontable: Moon/moon2026.dat: cannot seek: Illegal seek\n"},
                    fifo_case{"moonplot", MOONPLOT_BIN, {"2026", "1", "1"}, "",
                              "moonplot: Moon/moon2026.dat: cannot seek: Illegal seek\n"}),
    test_support::row_name());

struct title_case {
    const char* name;
    std::string header;
    std::string title;
};

void PrintTo(const title_case& c, std::ostream* os) { *os << c.name; }

class shown_header : public testing::TestWithParam<title_case> {};

// What moontable shows of a header is text a terminal only prints.
TEST_P(shown_header, is_safe_text)
{
    const title_case& c = GetParam();
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", dated_year_file(c.header, std::vector<std::vector<fixture_sample>>(32, {{-1, 180, 0.5}, {2, 180, 0.5}, {-1, 180, 0.5}}), 10800, 2026));
    const run_result r = run(MOONTABLE_BIN, {"2026", "1"}, dir.path, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).at(0), c.title);
}

// And what moonplot shows of it, in the picture that goes to standard
// output without -o: the same text, at the start of its title, whole or
// cut to the title's first line with "…".
TEST_P(shown_header, is_safe_text_in_moonplots_title)
{
    const title_case& c = GetParam();
    temp_dir dir;
    write_file(dir.path / "Moon/moon2026.dat", dated_year_file(c.header, std::vector<std::vector<fixture_sample>>(32, {{-1, 180, 0.5}, {2, 180, 0.5}, {-1, 180, 0.5}}), 10800, 2026));
    const run_result r = run(MOONPLOT_BIN, {"2026", "1", "1"}, dir.path, "");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t title = r.out.find("class=\"title");
    ASSERT_NE(title, std::string::npos) << r.out;
    const std::size_t text = r.out.find('>', title) + 1;
    const std::string first_line = r.out.substr(text, r.out.find("</text>", text) - text);
    const std::string ellipsis = "\u2026";
    if (first_line.rfind(c.title, 0) == 0)
        return;  // whole, the date after it or on the next line
    ASSERT_GT(first_line.size(), ellipsis.size());
    EXPECT_EQ(first_line.substr(first_line.size() - ellipsis.size()), ellipsis);
    const std::string kept = first_line.substr(0, first_line.size() - ellipsis.size());
    EXPECT_EQ(c.title.rfind(kept, 0), 0u) << first_line;
    EXPECT_GT(kept.size(), 40u) << "a line's worth of it";
}

const std::string fffd = "\ufffd";

INSTANTIATE_TEST_SUITE_P(
    moontable_and_moonplot, shown_header,
    testing::Values(
        title_case{"terminal_title_and_clear", "\033]0;owned\a\033[2J x", fffd + "]0;owned" + fffd + fffd + "[2J x"},
        title_case{"c1_control", "a\xc2\x9b" "31mb", "a" + fffd + "31mb"},
        title_case{"delete", "a\x7f" "b", "a" + fffd + "b"},
        title_case{"malformed_utf8", "caf\xe9 \xff", "caf" + fffd + " " + fffd},
        title_case{"utf8_kept", "Troms\u00f8 \u00b0", "Troms\u00f8 \u00b0"},
        title_case{"absurd_latitude", "Moon from eraMoon98 for observer lat +1e308 lon +0.000000 deg height 0.0 m (WGS84)",
                   "Moon from eraMoon98 for observer lat +1e308 lon +0.000000 deg height 0.0 m (WGS84)"},
        title_case{"latitude_past_the_pole", "lat +90.000001 lon +0.000000 deg height 0.0 m",
                   "lat +90.000001 lon +0.000000 deg height 0.0 m"},
        title_case{"height_past_moongens_range", "lat +1.000000 lon +2.000000 deg height 10000.1 m",
                   "lat +1.000000 lon +2.000000 deg height 10000.1 m"},
        title_case{"ends_of_the_ranges", "lat -90.000000 lon +180.000000 deg height -1000.0 m",
                   "Moon at 90\u00b0 S, 180\u00b0 E, -1000 m"}),
    test_support::row_name());

}  // namespace
