/*
 * Tests the run loop's ordering and lifetime rules. Most tests open a VirtualTime and then use
 * RunLoop::main(). They queue posts, timers and delayed calls, then advance time and compare the
 * names recorded in an Order vector. Posted work runs before anything timed, and delayed calls
 * interleave with timers by fire time and then by scheduling order. Other tests cover workers
 * posting into the loop, postAndWait, stop and reset. The one test that runs on the steady clock
 * calls makeCurrentThreadMain and reset itself.
 */
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/PendingWork.h"
#include "platform/foundation/Thread.h"
#include "tests/support/VirtualTime.h"

namespace platform::fnd {
namespace {

using corvanella::test::VirtualTime;
using Order = std::vector<std::string>;

// A call (or timer handler) that records its name.
auto record(Order& order, std::string what) {
    // The lambda holds `order` by reference and `what` by copy. Its variadic parameters let the
    // same call serve as a plain post, a timer handler taking Timer& or a delayed call, so `order`
    // must outlive everything still queued.
    return [&order, what](auto&&...) { order.push_back(what); };
}

TEST(RunLoop, PostsRunInOrderThenTimersByFireTimeThenScheduleOrder) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    Order order;
    loop.post(record(order, "post 1"));
    loop.scheduleTimer(0.2, false, record(order, "timer at 0.2"));
    loop.scheduleTimer(0.1, false, record(order, "timer at 0.1, first"));
    loop.performAfterDelay(&order, "call", 0.1, record(order, "delayed call at 0.1"));
    loop.scheduleTimer(0.1, false, record(order, "timer at 0.1, third"));
    loop.post(record(order, "post 2"));

    // At 0.05 nothing timed is due, so only the two posts have run, in post order.
    time.runFor(0.05);
    EXPECT_EQ(order, (Order{"post 1", "post 2"}));
    EXPECT_EQ(time.now(), 0.05);
    time.runFor(0.05);
    EXPECT_EQ(order, (Order{"post 1", "post 2", "timer at 0.1, first", "delayed call at 0.1",
                            "timer at 0.1, third"}));
    // runFor advances the full span even after the 0.2 timer, the last timed item, has fired: 0.1
    // + 5 ends at 5.1.
    time.runFor(5);
    EXPECT_EQ(order.back(), "timer at 0.2");
    EXPECT_DOUBLE_EQ(time.now(), 5.1);
}

// A post made inside a running task is queued behind "queued before" rather than run nested. The
// post made from the 0.1 timer lands after everything queued earlier.
TEST(RunLoop, WorkPostedFromInsideATaskRunsAfterItReturns) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    Order order;
    loop.post([&] {
        order.push_back("outer begins");
        loop.post(record(order, "posted by outer"));
        order.push_back("outer ends");
    });
    loop.post(record(order, "queued before"));
    loop.scheduleTimer(0.1, false, [&](Timer&) { loop.post(record(order, "posted by timer")); });

    time.runFor(0.1);
    EXPECT_EQ(order, (Order{"outer begins", "outer ends", "queued before", "posted by outer",
                            "posted by timer"}));
}

// Each case cancels against a fresh VirtualTime. Cancelling by target removes all three of a's
// calls. Target and name leave "a save". Adding argument 1 removes only "a load 1", so a's "load"
// stays pending. b's request matches on name and argument but never on target, so it always
// survives.
TEST(RunLoop, DelayedCallsAreCancelledByTargetNameAndArgument) {
    struct Case {
        const char* form;
        std::function<void(RunLoop&, const void* a)> cancel;
        Order ran;
        // Whether hasPendingPerformRequest(&a, "load") still answers true after the cancel; that
        // query takes no argument, so any remaining "load" call of a counts.
        bool aLoadPending;
    };
    const Case cases[] = {
        {"nothing cancelled",
         [](RunLoop&, const void*) {},
         {"a load 1", "a load 2", "a save", "b load 1"},
         true},
        {"target",
         [](RunLoop& l, const void* a) { l.cancelPreviousPerformRequests(a); },
         {"b load 1"},
         false},
        {"target and name",
         [](RunLoop& l, const void* a) { l.cancelPreviousPerformRequests(a, "load"); },
         {"a save", "b load 1"},
         false},
        {"target, name and argument",
         [](RunLoop& l, const void* a) { l.cancelPreviousPerformRequests(a, "load", 1); },
         {"a load 2", "a save", "b load 1"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        VirtualTime time;
        auto& loop = RunLoop::main();
        Order ran;
        int a = 0, b = 0;
        // The trailing value is the argument that the three-part cancel compares against.
        loop.performAfterDelay(&a, "load", 0.5, record(ran, "a load 1"), 1);
        loop.performAfterDelay(&a, "load", 0.5, record(ran, "a load 2"), 2);
        loop.performAfterDelay(&a, "save", 0.5, record(ran, "a save"));
        loop.performAfterDelay(&b, "load", 0.5, record(ran, "b load 1"), 1);
        c.cancel(loop, &a);
        EXPECT_EQ(loop.hasPendingPerformRequest(&a, "load"), c.aLoadPending);
        EXPECT_TRUE(loop.hasPendingPerformRequest(&b, "load"));

        time.runFor(0.5);
        EXPECT_EQ(ran, c.ran);
        // A delayed call stops counting as pending once it has run, so both queries turn false
        // after 0.5.
        EXPECT_FALSE(loop.hasPendingPerformRequest(&a, "load"));
        EXPECT_FALSE(loop.hasPendingPerformRequest(&b, "load"));
    }
}

// The shared_ptr given as the last argument is the only owner once moved in, so the request alone
// keeps Target alive. Once the request runs or is cancelled, the loop lets go of it and ~Target
// runs, which itself calls back into the loop to cancel.
TEST(RunLoop, PendingCallKeepsItsTargetAliveUntilItRanOrWasCancelled) {
    // A target that cancels its own requests when it goes, as controllers do.
    struct Target {
        ~Target() { RunLoop::main().cancelPreviousPerformRequests(this); }
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "ran");
        VirtualTime time;
        auto& loop = RunLoop::main();
        auto target = std::make_shared<Target>();
        const void* address = target.get();
        const std::weak_ptr<Target> weak = target;
        bool ran = false;
        loop.performAfterDelay(
            address, "refresh", 1, [&] { ran = true; }, {}, std::move(target));

        time.runFor(0.5);
        // At 0.5 the call is not yet due, so the request still holds the target.
        EXPECT_FALSE(weak.expired());
        if (cancel) loop.cancelPreviousPerformRequests(address, "refresh");
        time.runFor(1);
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(ran, !cancel);
    }
}

// performBlockAfterDelay returns a handle whose cancel, made before the fire time, keeps the block
// from running while the other block due at the same time still runs.
TEST(RunLoop, CancelledBlockDoesNotRun) {
    VirtualTime time;
    Order order;
    const auto kept = RunLoop::main().performBlockAfterDelay(0.5, record(order, "kept"));
    const auto dropped = RunLoop::main().performBlockAfterDelay(0.5, record(order, "dropped"));
    dropped->cancel();
    time.runFor(1);
    EXPECT_EQ(order, Order{"kept"});
    EXPECT_TRUE(dropped->isCancelled());
    EXPECT_FALSE(kept->isCancelled());
}

// nextOneShotFireTime skips repeating timers but counts delayed calls. With a repeating timer
// alone it stays empty. After adding a call at 0.5 and a one-shot at 0.3 it answers 0.3. After
// running to 0.35 it answers 0.5, the delayed call. After 0.55 nothing one-shot is left.
TEST(RunLoop, TellsWhenTheNextOneShotTimerIsDueLeavingRepeatingOnesOut) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    EXPECT_FALSE(loop.nextOneShotFireTime());
    const auto ticking = loop.scheduleTimer(0.2, true, [](Timer&) {});
    EXPECT_FALSE(loop.nextOneShotFireTime());
    int target = 0;
    loop.performAfterDelay(&target, "later", 0.5, [] {});
    loop.scheduleTimer(0.3, false, [](Timer&) {});
    EXPECT_DOUBLE_EQ(*loop.nextOneShotFireTime(), 0.3);
    time.runFor(0.35);
    EXPECT_DOUBLE_EQ(*loop.nextOneShotFireTime(), 0.5);
    time.runFor(0.2);
    EXPECT_FALSE(loop.nextOneShotFireTime());
    // The repeating timer stays scheduled until invalidated.
    ticking->invalidate();
}

// Drives a VirtualClock directly instead of through VirtualTime's runFor. The fire times due at
// 0.25 and 0.5 are both missed, yet the handler runs once at 0.55. The schedule then returns to
// its own grid: 0.75 rather than 0.8. The third firing invalidates from inside the handler, so
// 1.25 never fires during runFor(2). Invalidating releases the handler and the shared_ptr it
// captured.
TEST(RunLoop, RepeatingTimerKeepsItsScheduleAndStopsWhenInvalidatedWhileFiring) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    const auto clock = std::make_shared<VirtualClock>();
    loop.setClock(clock);
    std::vector<double> fired;
    auto captured = std::make_shared<int>();
    const std::weak_ptr<int> weakCaptured = captured;
    const auto timer = loop.scheduleTimer(0.25, true, [&, captured](Timer& self) {
        fired.push_back(loop.now());
        if (fired.size() == 3) self.invalidate();
    });
    // After this reset only the handler's copy keeps the int alive, so the int's expiry shows when
    // the loop released the handler.
    captured.reset();

    // Late by more than one interval: fires once, then keeps to 0.75, 1.0, ...
    clock->advanceBy(0.55);
    loop.runPending();
    loop.runFor(2);
    EXPECT_EQ(fired, (std::vector<double>{0.55, 0.75, 1.0}));
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(timer->interval(), 0.25);
    EXPECT_TRUE(weakCaptured.expired());
}

// The worker's post and postAndWait go into the same queue, so "waited for" runs after "posted
// before". postAndWait returns only after its call has run, which is why the worker already sees
// two entries. runUntil gives up after 10 units of virtual time.
TEST(RunLoop, PostAndWaitFromAWorkerSharesTheQueueWithPost) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    Order order;
    std::atomic<bool> sawItsCallRun{false}, done{false};
    Thread::detach([&] {
        loop.post(record(order, "posted before"));
        loop.postAndWait(record(order, "waited for"));
        sawItsCallRun = order.size() == 2;
        loop.post([&] {
            order.push_back("posted after");
            done = true;
        });
    });
    ASSERT_TRUE(time.runUntil([&] { return done.load(); }, 10));
    EXPECT_EQ(order, (Order{"posted before", "waited for", "posted after"}));
    EXPECT_TRUE(sawItsCallRun);
}

// On the loop's own thread postAndWait runs the call at once, ahead of work already queued,
// instead of waiting on a queue that this thread would have to drain. runPending then runs
// "queued".
TEST(RunLoop, PostAndWaitOnTheMainThreadRunsInline) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    Order order;
    loop.post(record(order, "queued"));
    loop.postAndWait(record(order, "inline"));
    EXPECT_EQ(order, Order{"inline"});
    loop.runPending();
    EXPECT_EQ(order, (Order{"inline", "queued"}));
}

// While a detached worker is still running, virtual time does not move. The timer at 1 never
// fires, and now() stays 0 after the worker's 600 ms real sleep.
TEST(RunLoop, VirtualTimeStandsStillWhileAWorkerRuns) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    bool timedOut = false;
    int result = 0;
    loop.scheduleTimer(1, false, [&](Timer&) { timedOut = true; });
    // Longer than any quiet spell the loop would take for the end of the work.
    Thread::detach([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        loop.post([&] { result = 42; });
    });
    EXPECT_TRUE(time.runUntil([&] { return result != 0 || timedOut; }, 5));
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(time.now(), 0);
}

// Inside the WaitingForMainLoop scope the worker counts as waiting on the loop, so virtual time
// jumps straight to the timer at 3 rather than to the limit of 10.
TEST(RunLoop, AWorkerWaitingForTheLoopLetsTimeMove) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    std::atomic<bool> released{false};
    std::atomic<bool> done{false};
    loop.scheduleTimer(3, false, [&](Timer&) { released = true; });
    Thread::detach([&] {
        {
            const WaitingForMainLoop waiting;
            while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
        // An empty post gives the loop work to run after `done` is set.
        loop.post([] {});
    });
    EXPECT_TRUE(time.runUntil([&] { return done.load(); }, 10));
    EXPECT_EQ(time.now(), 3);
}

// A predicate that never holds ends at the limit of 2 with false, after the timer at 1 fired on
// the way. A predicate that already holds returns true without moving time.
TEST(RunLoop, RunUntilGivesUpAtTheVirtualLimit) {
    VirtualTime time;
    bool fired = false;
    RunLoop::main().scheduleTimer(1, false, [&](Timer&) { fired = true; });
    EXPECT_FALSE(time.runUntil([] { return false; }, 2));
    EXPECT_TRUE(fired);
    EXPECT_EQ(time.now(), 2);
    EXPECT_TRUE(time.runUntil([] { return true; }, 2));
    EXPECT_EQ(time.now(), 2);
}

// Runs without VirtualTime on the steady clock, so the test takes the main role for this thread
// and resets the loop itself. The 60 s limit is real time and is reached only if a wake-up is
// lost.
TEST(RunLoop, SteadyClockLoopWakesForTimersAndPosts) {
    auto& loop = RunLoop::main();
    loop.makeCurrentThreadMain();
    loop.reset();
    bool fired = false;
    std::atomic<bool> received{false};
    loop.scheduleTimer(0.01, false, [&](Timer&) { fired = true; });
    Thread::detach([&] { loop.post([&] { received = true; }); });
    EXPECT_TRUE(loop.runUntil([&] { return fired && received; }, 60));

    bool again = false;
    loop.scheduleTimer(0.005, false, [&](Timer&) { again = true; });
    // The 0.005 timer must fire within a real 0.01 s runFor.
    loop.runFor(0.01);
    EXPECT_TRUE(again);
}

// A stop made inside a task ends run() after that task returns, leaving "after stop", posted later
// in the same task, for runPending.
TEST(RunLoop, RunEndsAtStopFromATaskOrAnotherThread) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    Order order;
    loop.post([&] {
        order.push_back("stops");
        loop.stop();
        loop.post(record(order, "after stop"));
    });
    loop.run();
    EXPECT_EQ(order, Order{"stops"});
    loop.runPending();
    EXPECT_EQ(order, (Order{"stops", "after stop"}));

    // Returns whether the stop comes before or while it runs.
    Thread::detach([&] { loop.stop(); });
    loop.run();
}

// reset empties the post queue, invalidates the timer and drops the delayed call even though their
// delay of 0 is already due. It also puts back the steady clock while VirtualTime is still in
// scope.
TEST(RunLoop, ResetDropsQueuedWorkAndTimersAndRestoresTheSteadyClock) {
    VirtualTime time;
    auto& loop = RunLoop::main();
    Order order;
    loop.post(record(order, "posted"));
    const auto timer = loop.scheduleTimer(0, false, record(order, "timer"));
    loop.performAfterDelay(&order, "call", 0, record(order, "delayed call"));

    loop.reset();
    EXPECT_FALSE(loop.clock().isVirtual());
    EXPECT_FALSE(timer->isValid());
    EXPECT_FALSE(loop.hasPendingPerformRequest(&order, "call"));
    loop.runPending();
    EXPECT_TRUE(order.empty());
}

}  // namespace
}  // namespace platform::fnd
