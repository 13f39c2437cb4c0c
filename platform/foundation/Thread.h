#pragma once
// Worker threads with a cancel flag that the running code reads through the current thread
// (the platform's NSThread isCancelled). Workers are detached: an owner keeps the handle to
// cancel, never to join. A thread's priority (0 to 1, 0.5 the default) is its nice value: 0.5 is
// nice 0 and each 0.025 one step, so a priority above 0.5 needs the right to raise it and is
// refused without it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::fnd {

class Thread : public std::enable_shared_from_this<Thread> {
  public:
    // Starts `body` on a new detached thread; the handle stays valid while anyone holds it.
    static std::shared_ptr<Thread> detach(std::function<void()> body, std::string name = {});

    // The thread running the caller: a worker's own handle, or a handle for the main or any
    // other thread, which is never cancelled unless someone cancels it.
    static Thread& current();
    static bool isMainThread();
    // How many threads detach() has started in this process, for those that count their cost.
    static std::uint64_t startedCount();
    // The calling thread's priority; false when the system refuses it.
    static bool setThreadPriority(double priority);
    static double threadPriority();

    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    bool isFinished() const { return finished_.load(); }
    bool isExecuting() const { return started_.load() && !finished_.load(); }
    const std::string& name() const { return name_; }

    explicit Thread(std::string name) : name_(std::move(name)) {}

  private:
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::string name_;
};

}  // namespace platform::fnd
