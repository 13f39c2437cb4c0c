/*
 * Tests the Thread handle: Thread::current() inside a detached worker and on other threads, the
 * worker's name, cancel flag and state flags, main-thread detection, and per-thread priority. The
 * worker reports what it saw by posting copies to the main loop, which VirtualTime's runUntil
 * drains.
 */
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "tests/support/VirtualTime.h"

namespace platform::fnd {
namespace {

using corvanella::test::VirtualTime;

TEST(Thread, RunningBodySeesItsCancelFlagThroughTheCurrentThread) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    const Thread* seenAsCurrent = nullptr;
    bool executing = false, onMain = true, sawCancel = false;
    const auto worker = Thread::detach(
        [&] {
            auto& self = Thread::current();
            const bool isExecuting = self.isExecuting(), isMain = Thread::isMainThread();
            // The values are captured by copy; only the results, written on the main loop, are
            // shared with the test.
            loop.post([&, current = &self, isExecuting, isMain] {
                seenAsCurrent = current;
                executing = isExecuting;
                onMain = isMain;
            });
            while (!Thread::current().isCancelled()) std::this_thread::yield();
            loop.post([&] { sawCancel = true; });
        },
        "worker");
    ASSERT_TRUE(time.runUntil([&] { return seenAsCurrent != nullptr; }, 10));
    EXPECT_EQ(seenAsCurrent, worker.get());
    EXPECT_TRUE(executing);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(worker->name(), "worker");
    EXPECT_FALSE(worker->isCancelled());

    worker->cancel();
    ASSERT_TRUE(time.runUntil([&] { return sawCancel; }, 10));
    while (!worker->isFinished()) std::this_thread::yield();
    EXPECT_FALSE(worker->isExecuting());
}

TEST(Thread, OtherThreadsHaveTheirOwnHandleAndTheMainThreadIsNotCancelled) {
    VirtualTime time;
    auto& main = Thread::current();
    EXPECT_EQ(&Thread::current(), &main);
    EXPECT_TRUE(Thread::isMainThread());
    EXPECT_TRUE(RunLoop::main().isMainThread());

    // A thread not started as a worker, such as a library's own thread.
    Thread* other = nullptr;
    bool otherIsMain = true;
    // A thread not started through Thread still gets its own handle from current(). Cancelling
    // that handle leaves the main thread's flag untouched.
    std::thread([&] {
        other = &Thread::current();
        otherIsMain = Thread::isMainThread() || RunLoop::main().isMainThread();
        other->cancel();
    }).join();
    EXPECT_NE(other, &main);
    EXPECT_FALSE(otherIsMain);
    EXPECT_FALSE(main.isCancelled());
}

// setThreadPriority changes only the calling thread and reads back exactly. A NaN is refused with
// false and leaves 0.25 in place, and a fresh thread starts at the same priority as the test's own
// thread.
TEST(Thread, PriorityIsTheCallingThreadsOwnAndReadsBack) {
    // On a thread of its own, so that the test's thread keeps its priority.
    double lowered = 0, afterNaN = 0, other = 0;
    bool setLow = false, setNaN = true;
    std::thread([&] {
        setLow = Thread::setThreadPriority(0.25);
        lowered = Thread::threadPriority();
        setNaN = Thread::setThreadPriority(std::nan(""));
        afterNaN = Thread::threadPriority();
    }).join();
    std::thread([&] { other = Thread::threadPriority(); }).join();
    EXPECT_TRUE(setLow);
    EXPECT_DOUBLE_EQ(lowered, 0.25);
    EXPECT_FALSE(setNaN);
    EXPECT_DOUBLE_EQ(afterNaN, 0.25);
    EXPECT_DOUBLE_EQ(other, Thread::threadPriority());
}

}  // namespace
}  // namespace platform::fnd
