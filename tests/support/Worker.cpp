#include "tests/support/Worker.h"

#include <atomic>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

namespace corvanella::test {

bool runOnWorker(std::function<void()> body, double limitSeconds) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    platform::fnd::Thread::detach([body = std::move(body), done] {
        body();
        done->store(true);
        platform::fnd::RunLoop::main().post([] {});  // wakes the loop
    });
    return platform::fnd::RunLoop::main().runUntil([&] { return done->load(); }, limitSeconds);
}

}  // namespace corvanella::test
