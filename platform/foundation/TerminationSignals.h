#pragma once
// SIGTERM, SIGINT and SIGHUP, which end the process unasked, turned into a call on the main run
// loop, so that the program can end as it would when the user quits. The handler only writes
// the signal's number to a pipe (all it may safely do); a watcher thread reads it and posts the
// call. While one is alive these signals no longer end the process by themselves; the earlier
// handling comes back when it is destroyed. One at a time; made and destroyed on one thread.

#include <functional>
#include <memory>

namespace platform::fnd {

class TerminationSignals {
  public:
    // `received` runs on the main run loop with the signal's number, once per signal.
    explicit TerminationSignals(std::function<void(int signal)> received);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace platform::fnd
