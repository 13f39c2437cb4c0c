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
    auto& loop = platform::fnd::RunLoop::main();
    const auto ended = [&] { return done->load(); };
    if (loop.runUntil(ended, limitSeconds)) return true;
    // The body may hold the caller's locals: it must end before they do, however long it takes
    // (ctest's timeout stops a body that hangs).
    while (!loop.runUntil(ended, 3600)) {
    }
    return false;
}

}  // namespace corvanella::test
