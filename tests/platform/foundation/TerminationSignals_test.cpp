/*
 * While a TerminationSignals object lives, SIGTERM, SIGHUP and SIGINT each reach its callback on
 * the main loop's thread instead of ending the process. Once it is destroyed, each of the three
 * signals is back at its default disposition.
 */
#include "platform/foundation/TerminationSignals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/support/RealTimeWait.h"

namespace platform::fnd {
namespace {

TEST(TerminationSignals, EachSignalRunsTheCallOnTheMainLoopAndTheProcessLivesOn) {
    auto& loop = RunLoop::main();
    loop.makeCurrentThreadMain();
    std::vector<int> received;
    {
        const TerminationSignals signals([&](int signal) {
            EXPECT_TRUE(loop.isMainThread());
            received.push_back(signal);
        });
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            ::raise(signal);
            // The watcher hands the signal on from a thread of its own.
            EXPECT_TRUE(corvanella::test::waitFor([&] {
                // Posted work is run inside the wait, because the call reaches the callback only
                // through the main loop's queue.
                loop.runPending();
                return !received.empty() && received.back() == signal;
            }));
        }
    }
    EXPECT_THAT(received, ::testing::ElementsAre(SIGTERM, SIGHUP, SIGINT));
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
    // Clears the main loop for later tests.
    loop.reset();
}

}  // namespace
}  // namespace platform::fnd
