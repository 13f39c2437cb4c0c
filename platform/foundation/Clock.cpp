/*
 * Time in seconds as a double: either the steady clock's, or a mutex-guarded virtual value that
 * only moves forward.
 */
#include "platform/foundation/Clock.h"

#include <algorithm>
#include <chrono>

namespace platform::fnd {

double SteadyClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::advanceTo(double seconds) {
    std::lock_guard lock(mutex_);
    // max keeps time from going back: advanceTo(2) at 3 leaves 3.
    now_ = std::max(now_, seconds);
}

void VirtualClock::advanceBy(double seconds) {
    std::lock_guard lock(mutex_);
    if (seconds > 0) now_ += seconds;
}

}  // namespace platform::fnd
