#pragma once
// Work under way on another thread whose end the main loop will hear of: a transfer, a request,
// a worker's job. While any is pending, a main loop on a virtual clock (tests) keeps its time
// still in runUntil, so how fast the machine computes never decides what a timer sees. On the
// steady clock it changes nothing.
//
// Declare only work that ends by itself or by a cancel; a thread that waits for the main loop
// or for time to pass declares that wait with WaitingForMainLoop.

#include <atomic>

namespace platform::fnd {

class PendingWork {
  public:
    PendingWork();
    ~PendingWork() { end(); }
    PendingWork(const PendingWork&) = delete;
    PendingWork& operator=(const PendingWork&) = delete;

    // Any thread; only the first call counts. Call it after the result has been posted.
    void end();

  private:
    std::atomic<bool> ended_{false};
};

// A worker (Thread::detach, whose body is pending work) that now waits for the main loop (a
// handler, a flag the loop sets, a retry after a delay) lets time move meanwhile.
class WaitingForMainLoop {
  public:
    WaitingForMainLoop();
    ~WaitingForMainLoop();
    WaitingForMainLoop(const WaitingForMainLoop&) = delete;
    WaitingForMainLoop& operator=(const WaitingForMainLoop&) = delete;
};

}  // namespace platform::fnd
