#pragma once
// The program's clock when the console settles at once (--settle-at-once): the steady clock
// plus the time the console has leapt over. After each command the console settles on what is
// due soon (Console.h); on this clock it moves time on to each due step instead of waiting for
// it, so the same steps run in the same order and the same screen is printed without delay.
// The program's time then runs ahead of the wall clock by everything leapt over.
//
// now() from any thread; leapTo from the main thread.

#include <atomic>

#include "platform/foundation/Clock.h"

namespace corvanella::console {

class LeapingClock final : public platform::fnd::Clock {
  public:
    double now() const override { return steady_.now() + leapt_.load(); }
    // Moves time on to `seconds` (never backwards).
    void leapTo(double seconds);
    double leapt() const { return leapt_.load(); }

  private:
    platform::fnd::SteadyClock steady_;
    std::atomic<double> leapt_{0};
};

}  // namespace corvanella::console
