#pragma once
// Virtual time for one test: the calling thread becomes the main thread and the main run loop
// runs on a fresh virtual clock, starting at 0; the loop is reset (queued work, timers and the
// clock dropped) when the test ends. Keep one as a local or a fixture member.

#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"

namespace corvanella::test {

class VirtualTime {
  public:
    VirtualTime();
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    // Runs the main loop for `seconds` of virtual time: everything due by then has run.
    void runFor(double seconds);
    // Runs the main loop until `done` answers true (answers true) or `limitSeconds` of virtual
    // time have passed (answers false). Work posted by other threads arrives before virtual
    // time moves on.
    bool runUntil(const std::function<bool()>& done, double limitSeconds);
    double now() const;

  private:
    std::shared_ptr<platform::fnd::VirtualClock> clock_;
};

}  // namespace corvanella::test
