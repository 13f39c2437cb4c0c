#pragma once
// The main run loop: the one thread that runs screens, network callbacks, timers and delayed
// calls. Any thread may post work to it; only the main thread runs it.
//
// Order: posted calls run first-in first-out (post and postAndWait share one queue); timers
// fire by fire time, then by the order they were scheduled. A call made from inside a task
// runs after the current task returns. The loop's clock is replaceable (Clock.h): with a
// VirtualClock, runFor/runUntil move virtual time from one due timer to the next.
//
// Threading: post, postAndWait, scheduleTimer, performAfterDelay and the cancel calls are safe
// from any thread. run/runFor/runUntil/runPending run the loop and belong to the main thread
// (the process's first thread, or the one set with makeCurrentThreadMain()).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {

class Timer;

// Handle of a cancellable delayed closure (performBlockAfterDelay).
class Cancellable {
  public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};

class RunLoop {
  public:
    using Task = std::function<void()>;

    static RunLoop& main();
    ~RunLoop();

    // Tests and the program's start: the calling thread becomes the main thread.
    void makeCurrentThreadMain();
    bool isMainThread() const;

    // The clock; replacing it is only done before work is scheduled (tests, start-up).
    Clock& clock() const;
    double now() const { return clock().now(); }
    void setClock(std::shared_ptr<Clock> clock);

    // Queue a call; returns at once.
    void post(Task task);
    // Runs inline on the main thread; from a worker, queues the call and blocks the worker
    // until the main loop has run it.
    void postAndWait(Task task);

    // A timer firing `seconds` from now (and every `seconds` after when repeating) until
    // invalidated. The loop keeps the timer alive while it is valid.
    std::shared_ptr<Timer> scheduleTimer(double seconds, bool repeats,
                                         std::function<void(Timer&)> fire);

    // Delayed calls addressed by target and name, as the platform's performSelector:afterDelay:.
    // A new request never cancels an earlier one. The pending call keeps `keepAlive` (the
    // target) alive until it ran or was cancelled.
    void performAfterDelay(const void* target, std::string name, double seconds, Task call,
                           Value argument = {}, std::shared_ptr<void> keepAlive = nullptr);
    void cancelPreviousPerformRequests(const void* target);
    void cancelPreviousPerformRequests(const void* target, const std::string& name);
    void cancelPreviousPerformRequests(const void* target, const std::string& name,
                                       const Value& argument);
    bool hasPendingPerformRequest(const void* target, const std::string& name) const;

    // A closure after a delay whose handle can cancel it before it runs.
    std::shared_ptr<Cancellable> performBlockAfterDelay(double seconds, Task call);

    // Run until stop(): posted work as it arrives, timers as their time comes.
    void run();
    void stop();  // any thread
    // Run what is due now (posted work and timers whose time has come), without waiting.
    void runPending();
    // Run for `seconds` of the loop's clock. With a virtual clock, time jumps from one due
    // timer to the next, and everything due by the end has run when this returns.
    void runFor(double seconds);
    // Run until `done` answers true (checked after every task) or `limitSeconds` of the loop's
    // clock have passed; answers whether `done` became true. With a virtual clock, time stands
    // still while pending work (PendingWork.h) is under way on other threads, so a slow machine
    // never looks like time passing; otherwise the loop waits briefly in real time for posts
    // from threads that declare nothing (40 ms of quiet before the next timer, 250 ms before
    // the limit). It gives up after 30 s of real time spent moving time on, or 120 s in all.
    bool runUntil(const std::function<bool()>& done, double limitSeconds);

    // Counted by PendingWork; any thread.
    void beginPendingWork();
    void endPendingWork();

    // When the next timer that fires only once (a delayed call, an animation's end) is due, on
    // the loop's clock; none when there is none. Repeating timers are left out.
    std::optional<double> nextOneShotFireTime() const;

    // Tests: drop every queued call and timer, and go back to the steady clock.
    void reset();

    class Impl;

  private:
    RunLoop();
    // Shared so that a timer held past the loop's end can tell that the loop is gone.
    std::shared_ptr<Impl> impl_;
};

class Timer {
  public:
    virtual ~Timer() = default;
    virtual void invalidate() = 0;  // any thread; the timer never fires again
    virtual bool isValid() const = 0;
    virtual double interval() const = 0;
};

}  // namespace platform::fnd
