#pragma once
// The run loop's clock. The program runs on the steady clock; tests install a VirtualClock and
// move time forward themselves (RunLoop::runFor), so "0.5 s later" needs no sleeping.

#include <memory>
#include <mutex>

namespace platform::fnd {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never goes backwards.
    virtual double now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class SteadyClock final : public Clock {
  public:
    double now() const override;
};

// Time stands still until advanced. Thread-safe.
class VirtualClock final : public Clock {
  public:
    double now() const override;
    bool isVirtual() const override { return true; }
    void advanceTo(double seconds);  // never moves backwards
    void advanceBy(double seconds);

  private:
    mutable std::mutex mutex_;
    double now_ = 0;
};

}  // namespace platform::fnd
