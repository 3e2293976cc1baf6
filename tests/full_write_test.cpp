// write_all's contract: after a short write, or a write interrupted by a
// signal before it wrote anything (EINTR), it goes on from where the
// descriptor stopped, so the reader gets every byte once, in order.
#include "full_write.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

extern "C" void count_signal(int) {}

// The signal's handler for the scope, installed without SA_RESTART so that a
// blocked write returns early: with the bytes written so far, or EINTR.
struct interrupting_handler {
    struct sigaction old {};
    interrupting_handler()
    {
        struct sigaction sa {};
        sa.sa_handler = count_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(SIGUSR1, &sa, &old);
    }
    ~interrupting_handler() { sigaction(SIGUSR1, &old, nullptr); }
    interrupting_handler(const interrupting_handler&) = delete;
    interrupting_handler& operator=(const interrupting_handler&) = delete;
};

// 4 MiB that differ from byte to byte's neighbours, so that a repeated or
// skipped stretch shows.
std::string pattern()
{
    std::string text(std::size_t(4) << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char((i * 2654435761u) >> 13);
    return text;
}

TEST(write_all, goes_on_after_short_writes_and_signals)
{
    interrupting_handler handler;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text = pattern();
    std::atomic<bool> done{false};
    int result = -1;
    std::thread writer([&] {
        result = file_output::write_all(fds[1], text);
        close(fds[1]);
        done = true;
    });
    // A signal to the writer every 200 us while it writes: each one that
    // finds it blocked on the full pipe cuts its write short.
    std::thread interrupter([&, id = writer.native_handle()] {
        while (!done) {
            pthread_kill(id, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // A slow reader keeps the pipe full, in small reads.
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        ASSERT_GT(n, 0) << std::strerror(errno);
        got.append(buf, std::size_t(n));
        if (got.size() % (64 << 10) < sizeof buf)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    interrupter.join();  // before the writer, whose id it uses until done
    writer.join();
    close(fds[0]);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text) << "the bytes read differ from the bytes written";
}

// A descriptor that takes nothing is a failure with the system's reason.
TEST(write_all, reports_the_failed_write)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    EXPECT_EQ(file_output::write_all(fds[0], std::string("x")), EBADF);
    close(fds[0]);
}

}  // namespace
