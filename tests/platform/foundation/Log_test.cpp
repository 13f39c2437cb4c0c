#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace platform::fnd {
namespace {

TEST(Log, AStandardErrorThatTakesNothingNeverHoldsTheOneWhoLogs) {
    // Standard error becomes a pipe that is full and that nobody reads.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'f');
    while (::write(ends[1], block.data(), block.size()) > 0) continue;
    ::fcntl(ends[1], F_SETFL, 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);

    constexpr int kLines = 100000;  // more than is kept waiting
    auto logging = std::async(std::launch::async, [] {
        for (int i = 0; i < kLines; ++i) logLine("line " + std::to_string(i));
    });
    const bool returned = logging.wait_for(std::chrono::seconds(60)) == std::future_status::ready;

    // Now it is read: what waited comes out in order, with a count of what was dropped.
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    while (out.find("dropped") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        char buffer[65536];
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        if (got > 0)
            out.append(buffer, std::size_t(got));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    logging.wait();
    ::close(ends[0]);
    ::close(ends[1]);

    EXPECT_TRUE(returned);
    EXPECT_NE(out.find("corvanella: line 0\ncorvanella: line 1\n"), std::string::npos);
    EXPECT_NE(out.find("log line(s) dropped"), std::string::npos);
}

}  // namespace
}  // namespace platform::fnd
