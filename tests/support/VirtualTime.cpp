/*
 * Binds the main run loop to the calling thread and to a fresh VirtualClock; reset must come
 * before setClock, because reset drops the clock. The destructor's reset drops it again.
 */
#include "tests/support/VirtualTime.h"

#include "platform/foundation/RunLoop.h"

namespace corvanella::test {

using platform::fnd::RunLoop;

VirtualTime::VirtualTime() : clock_(std::make_shared<platform::fnd::VirtualClock>()) {
    RunLoop::main().makeCurrentThreadMain();
    RunLoop::main().reset();
    RunLoop::main().setClock(clock_);
}

VirtualTime::~VirtualTime() {
    RunLoop::main().reset();
}

void VirtualTime::runFor(double seconds) {
    RunLoop::main().runFor(seconds);
}

bool VirtualTime::runUntil(const std::function<bool()>& done, double limitSeconds) {
    return RunLoop::main().runUntil(done, limitSeconds);
}

double VirtualTime::now() const {
    return clock_->now();
}

}  // namespace corvanella::test
