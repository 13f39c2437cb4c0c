#include "platform/foundation/Thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>

#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"

namespace platform::fnd {

namespace {

// The handle of the thread running the caller: set by detach() for workers, made on first
// use for any other thread.
thread_local std::shared_ptr<Thread> currentThread;

std::atomic<std::uint64_t> threadsStarted{0};

constexpr double kPriorityPerNiceStep = 0.025;

}  // namespace

std::shared_ptr<Thread> Thread::detach(std::function<void()> body, std::string name) {
    auto thread = std::make_shared<Thread>(std::move(name));
    threadsStarted.fetch_add(1);
    // Counted from here, so that a loop looking right after this call already sees it.
    auto pending = std::make_shared<PendingWork>();
    std::thread([thread, pending, body = std::move(body)] {
        currentThread = thread;
        thread->started_.store(true);
        body();
        thread->finished_.store(true);
        pending->end();
    }).detach();
    return thread;
}

Thread& Thread::current() {
    if (!currentThread) {
        currentThread = std::make_shared<Thread>(std::string());
        currentThread->started_.store(true);
    }
    return *currentThread;
}

std::uint64_t Thread::startedCount() {
    return threadsStarted.load();
}

bool Thread::setThreadPriority(double priority) {
    if (!std::isfinite(priority)) return false;
    const auto nice =
        int(std::lround((0.5 - std::clamp(priority, 0.0, 1.0)) / kPriorityPerNiceStep));
    return ::setpriority(PRIO_PROCESS, id_t(::gettid()), std::clamp(nice, -20, 19)) == 0;
}

double Thread::threadPriority() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (nice == -1 && errno != 0) return 0.5;
    return std::clamp(0.5 - nice * kPriorityPerNiceStep, 0.0, 1.0);
}

bool Thread::isMainThread() {
    return RunLoop::main().isMainThread();
}

}  // namespace platform::fnd
