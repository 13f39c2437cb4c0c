// Background tasks and the background time of the application object.

#include <algorithm>
#include <limits>

#include "platform/uikit/Application.h"

namespace platform::ui {

// A new task is refused with kBackgroundTaskInvalid once the application has been in the
// background for at least the granted time; with no background entry time recorded, tasks are
// always accepted. Identifiers come from a counter that only grows, so each accepted call gets a
// fresh one.
BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(
    std::function<void()> handler) {
    std::lock_guard lock(backgroundMutex_);
    if (backgroundEnteredAt_ &&
        fnd::RunLoop::main().now() - *backgroundEnteredAt_ >= grantedBackgroundTime_)
        return kBackgroundTaskInvalid;
    const auto task = nextBackgroundTask_++;
    backgroundTasks_.emplace(task, std::move(handler));
    return task;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier task) {
    std::lock_guard lock(backgroundMutex_);
    // Ending an unknown or already ended identifier does nothing.
    backgroundTasks_.erase(task);
}

double Application::backgroundTimeRemaining() const {
    std::lock_guard lock(backgroundMutex_);
    // Outside the background the time left is reported as the largest double.
    if (!backgroundEnteredAt_) return std::numeric_limits<double>::max();
    const double used = fnd::RunLoop::main().now() - *backgroundEnteredAt_;
    // E.g. granted 180 s, entered at 100 s, now 250 s: used is 150, so 30 remain; from 280 s on it
    // stays at 0 instead of going negative.
    return std::max(0.0, grantedBackgroundTime_ - used);
}

double Application::grantedBackgroundTime() const {
    std::lock_guard lock(backgroundMutex_);
    return grantedBackgroundTime_;
}

void Application::setGrantedBackgroundTime(double seconds) {
    std::lock_guard lock(backgroundMutex_);
    grantedBackgroundTime_ = seconds;
}

std::vector<BackgroundTaskIdentifier> Application::openBackgroundTasks() const {
    std::lock_guard lock(backgroundMutex_);
    std::vector<BackgroundTaskIdentifier> tasks;
    for (const auto& [task, handler] : backgroundTasks_) tasks.push_back(task);
    return tasks;
}

// Main thread, when the granted time is used up. The handlers run without the lock: they end
// their tasks.
void Application::backgroundTimeExpired() {
    // Handlers are copied out so that tasks ended while they run do not disturb the map being
    // walked; tasks registered without a handler are skipped.
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(backgroundMutex_);
        backgroundExpiry_.reset();
        for (const auto& [task, handler] : backgroundTasks_)
            if (handler) handlers.push_back(handler);
    }
    for (const auto& handler : handlers) handler();
}

}  // namespace platform::ui
