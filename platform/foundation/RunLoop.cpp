#include "platform/foundation/RunLoop.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform::fnd {

namespace {

using FireFunction = std::function<void(Timer&)>;

// The platform's shortest repeat interval: a repeating timer of 0 s would stop time.
constexpr double kMinimumRepeatInterval = 0.0001;
// How long the loop on a virtual clock waits in real time for other threads' posts before it
// moves time on to the next timer, and, longer since it happens once, before it declares the
// limit of runUntil reached: a worker's result arrives before a virtual time-out, also on
// a loaded two-core machine.
constexpr auto kVirtualGrace = std::chrono::milliseconds(40);
constexpr auto kVirtualSettle = std::chrono::milliseconds(250);
// So that a test waiting on a virtual clock for something that never comes cannot hang: the
// first while time moves on, the second also counts waiting for pending work.
constexpr auto kVirtualRealBound = std::chrono::seconds(30);
constexpr auto kPendingRealBound = std::chrono::seconds(120);
// How often a loop holding its virtual time for pending work looks at its real-time bounds.
constexpr auto kPendingRecheck = std::chrono::milliseconds(500);
// Longest single real-time wait on the steady clock; the loop simply looks again after it.
constexpr double kLongestWait = 3600;

struct TimerKey {
    double fireTime;
    std::uint64_t order;  // scheduling order, kept when a repeating timer is re-armed
    bool operator<(const TimerKey& other) const {
        return fireTime != other.fireTime ? fireTime < other.fireTime : order < other.order;
    }
};

class LoopTimer;

struct PerformRequest {
    std::uint64_t id;
    const void* target;
    std::string name;
    Value argument;
    std::shared_ptr<LoopTimer> timer;
};

// What leaves the loop while its lock is held. Destroyed after unlocking: a released closure
// may own objects whose destructors call back into the loop.
struct Released {
    std::deque<RunLoop::Task> tasks;
    std::vector<std::shared_ptr<LoopTimer>> timers;
    std::vector<std::shared_ptr<FireFunction>> fires;
    std::vector<PerformRequest> requests;
    std::shared_ptr<Clock> clock;
};

}  // namespace

class RunLoop::Impl : public std::enable_shared_from_this<RunLoop::Impl> {
  public:
    std::shared_ptr<LoopTimer> schedule(double seconds, bool repeats, FireFunction fire);
    void addPerformRequest(const void* target, std::string name, double seconds, Task call,
                           Value argument, std::shared_ptr<void> keepAlive);
    void cancelPerformRequests(const std::function<bool(const PerformRequest&)>& matches);
    void invalidate(LoopTimer& timer);
    // Marks a timer that left the heap invalid and lets go of its closure.
    static void retireLocked(LoopTimer& timer, Released& released);

    // Runs one posted call, or else one due timer; false when nothing was ready.
    bool runOne();
    // Bumped by whatever may end an idle wait; read before looking for work, so that nothing
    // arriving between the look and the wait is missed.
    std::uint64_t generation() const;
    // Waits until something may be ready, at most until `until` on the loop's clock. A virtual
    // clock is moved on to the next timer (or `until`) instead, after a grace period in real
    // time when asked.
    void idle(std::uint64_t seen, std::optional<double> until, bool grace);
    bool isVirtual() const;
    bool hasPendingWork() const;
    bool takeStop();
    void notifyLocked();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t wakeups = 0;
    std::deque<Task> posted;
    std::map<TimerKey, std::shared_ptr<LoopTimer>> timers;
    std::uint64_t nextOrder = 0;
    std::vector<PerformRequest> requests;
    std::uint64_t nextRequest = 0;
    std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    bool stopRequested = false;
    std::int64_t pendingWork = 0;
    std::atomic<std::thread::id> mainThread{};

  private:
    std::shared_ptr<LoopTimer> scheduleLocked(double seconds, bool repeats, FireFunction fire);
    void invalidateLocked(LoopTimer& timer, Released& released);
    void rearmLocked(const std::shared_ptr<LoopTimer>& timer, Released& released);
};

namespace {

class LoopTimer final : public Timer {
  public:
    LoopTimer(std::weak_ptr<RunLoop::Impl> loop, TimerKey key, double interval, bool repeats,
              FireFunction fire)
        : key(key),
          fire(std::make_shared<FireFunction>(std::move(fire))),
          repeats(repeats),
          loop_(std::move(loop)),
          interval_(interval) {}

    void invalidate() override {
        if (auto loop = loop_.lock())
            loop->invalidate(*this);
        else
            valid.store(false);
    }
    bool isValid() const override { return valid.load(); }
    // As on the platform, a timer that does not repeat has no interval.
    double interval() const override { return repeats ? interval_ : 0; }

    // Guarded by the loop's mutex.
    TimerKey key;
    std::shared_ptr<FireFunction> fire;  // dropped on invalidation, releasing what it holds
    std::atomic<bool> valid{true};
    const bool repeats;

  private:
    std::weak_ptr<RunLoop::Impl> loop_;
    const double interval_;
};

class DelayedBlock final : public Cancellable {
  public:
    explicit DelayedBlock(std::shared_ptr<Timer> timer) : timer_(std::move(timer)) {}
    void cancel() override {
        cancelled_.store(true);
        timer_->invalidate();
    }
    bool isCancelled() const override { return cancelled_.load(); }

  private:
    std::shared_ptr<Timer> timer_;
    std::atomic<bool> cancelled_{false};
};

double saneDelay(double seconds) {
    return std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
}

}  // namespace

// Impl

std::shared_ptr<LoopTimer> RunLoop::Impl::schedule(double seconds, bool repeats,
                                                   FireFunction fire) {
    std::lock_guard lock(mutex);
    return scheduleLocked(seconds, repeats, std::move(fire));
}

std::shared_ptr<LoopTimer> RunLoop::Impl::scheduleLocked(double seconds, bool repeats,
                                                         FireFunction fire) {
    seconds = saneDelay(seconds);
    if (repeats) seconds = std::max(seconds, kMinimumRepeatInterval);
    const TimerKey key{clock->now() + seconds, nextOrder++};
    auto timer =
        std::make_shared<LoopTimer>(weak_from_this(), key, seconds, repeats, std::move(fire));
    timers.emplace(key, timer);
    notifyLocked();
    return timer;
}

void RunLoop::Impl::addPerformRequest(const void* target, std::string name, double seconds,
                                      Task call, Value argument, std::shared_ptr<void> keepAlive) {
    std::lock_guard lock(mutex);
    const auto id = nextRequest++;
    // The closure owns the call and the target, so both go when the timer fires or is
    // invalidated by a cancel.
    auto fire = [this, id, call = std::move(call), keepAlive = std::move(keepAlive)](Timer&) {
        // No longer pending once it runs.
        cancelPerformRequests([id](const PerformRequest& r) { return r.id == id; });
        call();
    };
    auto timer = scheduleLocked(seconds, false, std::move(fire));
    requests.push_back({id, target, std::move(name), std::move(argument), std::move(timer)});
}

void RunLoop::Impl::cancelPerformRequests(
    const std::function<bool(const PerformRequest&)>& matches) {
    Released released;
    std::lock_guard lock(mutex);
    const auto kept = std::stable_partition(requests.begin(), requests.end(),
                                            [&](const PerformRequest& r) { return !matches(r); });
    for (auto it = kept; it != requests.end(); ++it) {
        invalidateLocked(*it->timer, released);
        released.requests.push_back(std::move(*it));
    }
    requests.erase(kept, requests.end());
}

void RunLoop::Impl::invalidate(LoopTimer& timer) {
    Released released;
    std::lock_guard lock(mutex);
    invalidateLocked(timer, released);
}

void RunLoop::Impl::invalidateLocked(LoopTimer& timer, Released& released) {
    retireLocked(timer, released);
    const auto it = timers.find(timer.key);
    if (it == timers.end() || it->second.get() != &timer) return;  // firing right now
    released.timers.push_back(std::move(it->second));
    timers.erase(it);
}

void RunLoop::Impl::retireLocked(LoopTimer& timer, Released& released) {
    timer.valid.store(false);
    if (timer.fire) released.fires.push_back(std::move(timer.fire));
}

bool RunLoop::Impl::runOne() {
    Released released;
    std::shared_ptr<LoopTimer> timer;
    std::shared_ptr<FireFunction> fire;
    std::unique_lock lock(mutex);
    if (!posted.empty()) {
        released.tasks.push_back(std::move(posted.front()));
        posted.pop_front();
        lock.unlock();
        released.tasks.front()();
        return true;
    }
    if (timers.empty() || clock->now() < timers.begin()->first.fireTime) return false;
    timer = std::move(timers.begin()->second);
    timers.erase(timers.begin());
    fire = timer->fire;
    lock.unlock();
    (*fire)(*timer);
    lock.lock();
    rearmLocked(timer, released);
    lock.unlock();
    return true;
}

void RunLoop::Impl::rearmLocked(const std::shared_ptr<LoopTimer>& timer, Released& released) {
    if (!timer->repeats || !timer->valid.load()) {
        retireLocked(*timer, released);
        return;
    }
    // From the scheduled time, not the time it ran; fire times already missed are skipped.
    const double interval = timer->interval();
    const double now = clock->now();
    double next = timer->key.fireTime + interval;
    if (next <= now) next += interval * (std::floor((now - next) / interval) + 1);
    timer->key.fireTime = next;
    timers.emplace(timer->key, timer);
}

std::uint64_t RunLoop::Impl::generation() const {
    std::lock_guard lock(mutex);
    return wakeups;
}

void RunLoop::Impl::idle(std::uint64_t seen, std::optional<double> until, bool grace) {
    std::unique_lock lock(mutex);
    const auto woken = [&] { return wakeups != seen; };
    std::optional<double> target = until;
    const bool timerFirst =
        !timers.empty() && (!target || timers.begin()->first.fireTime < *target);
    if (timerFirst) target = timers.begin()->first.fireTime;
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(clock.get())) {
        if (grace && pendingWork > 0) {
            wake.wait_for(lock, kPendingRecheck, woken);
            return;
        }
        if (grace && wake.wait_for(lock, timerFirst ? kVirtualGrace : kVirtualSettle, woken))
            return;
        if (target)
            virtualClock->advanceTo(*target);
        else
            wake.wait(lock, woken);
        return;
    }
    if (!target) {
        wake.wait(lock, woken);
        return;
    }
    const double seconds = std::min(*target - clock->now(), kLongestWait);
    wake.wait_for(lock, std::chrono::duration<double>(seconds), woken);
}

bool RunLoop::Impl::isVirtual() const {
    std::lock_guard lock(mutex);
    return dynamic_cast<const VirtualClock*>(clock.get()) != nullptr;
}

bool RunLoop::Impl::hasPendingWork() const {
    std::lock_guard lock(mutex);
    return pendingWork > 0;
}

bool RunLoop::Impl::takeStop() {
    std::lock_guard lock(mutex);
    return std::exchange(stopRequested, false);
}

void RunLoop::Impl::notifyLocked() {
    ++wakeups;
    wake.notify_all();
}

// RunLoop

// Kept to the very end of the process: a detached worker still posting while the process exits
// must not find the loop destroyed.
RunLoop& RunLoop::main() {
    static auto* const loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() : impl_(std::make_shared<Impl>()) {}

RunLoop::~RunLoop() = default;

void RunLoop::makeCurrentThreadMain() {
    impl_->mainThread.store(std::this_thread::get_id());
}

bool RunLoop::isMainThread() const {
    const auto chosen = impl_->mainThread.load();
    if (chosen == std::thread::id()) return gettid() == getpid();
    return chosen == std::this_thread::get_id();
}

Clock& RunLoop::clock() const {
    std::lock_guard lock(impl_->mutex);
    return *impl_->clock;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    Released released;
    std::lock_guard lock(impl_->mutex);
    released.clock =
        std::exchange(impl_->clock, clock ? std::move(clock) : std::make_shared<SteadyClock>());
    impl_->notifyLocked();
}

void RunLoop::post(Task task) {
    if (!task) return;
    std::lock_guard lock(impl_->mutex);
    impl_->posted.push_back(std::move(task));
    impl_->notifyLocked();
}

void RunLoop::postAndWait(Task task) {
    if (!task) return;
    if (isMainThread()) {
        task();
        return;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    // Signals when the queued call is destroyed: after it ran, or when reset() dropped it,
    // so the worker is never left waiting for a call that will not come.
    struct Signal {
        explicit Signal(std::shared_ptr<Done> state) : state(std::move(state)) {}
        ~Signal() {
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->changed.notify_all();
        }
        std::shared_ptr<Done> state;
    };
    const auto state = std::make_shared<Done>();
    post([signal = std::make_shared<Signal>(state), task = std::move(task)] { task(); });
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->done; });
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double seconds, bool repeats,
                                              std::function<void(Timer&)> fire) {
    return impl_->schedule(seconds, repeats, std::move(fire));
}

void RunLoop::performAfterDelay(const void* target, std::string name, double seconds, Task call,
                                Value argument, std::shared_ptr<void> keepAlive) {
    impl_->addPerformRequest(target, std::move(name), seconds, std::move(call), std::move(argument),
                             std::move(keepAlive));
}

void RunLoop::cancelPreviousPerformRequests(const void* target) {
    impl_->cancelPerformRequests([&](const PerformRequest& r) { return r.target == target; });
}

void RunLoop::cancelPreviousPerformRequests(const void* target, const std::string& name) {
    impl_->cancelPerformRequests(
        [&](const PerformRequest& r) { return r.target == target && r.name == name; });
}

void RunLoop::cancelPreviousPerformRequests(const void* target, const std::string& name,
                                            const Value& argument) {
    impl_->cancelPerformRequests([&](const PerformRequest& r) {
        return r.target == target && r.name == name && r.argument == argument;
    });
}

bool RunLoop::hasPendingPerformRequest(const void* target, const std::string& name) const {
    std::lock_guard lock(impl_->mutex);
    return std::any_of(
        impl_->requests.begin(), impl_->requests.end(),
        [&](const PerformRequest& r) { return r.target == target && r.name == name; });
}

std::shared_ptr<Cancellable> RunLoop::performBlockAfterDelay(double seconds, Task call) {
    auto timer = scheduleTimer(seconds, false, [call = std::move(call)](Timer&) { call(); });
    return std::make_shared<DelayedBlock>(std::move(timer));
}

void RunLoop::run() {
    for (;;) {
        const auto seen = impl_->generation();
        if (impl_->takeStop()) return;
        if (!impl_->runOne()) impl_->idle(seen, std::nullopt, true);
    }
}

void RunLoop::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->stopRequested = true;
    impl_->notifyLocked();
}

void RunLoop::runPending() {
    while (impl_->runOne()) {
    }
}

void RunLoop::runFor(double seconds) {
    const double end = now() + saneDelay(seconds);
    for (;;) {
        const auto seen = impl_->generation();
        runPending();
        if (now() >= end) return;
        impl_->idle(seen, end, false);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double limitSeconds) {
    const double end = now() + saneDelay(limitSeconds);
    const bool bounded = impl_->isVirtual();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto seen = impl_->generation();
        if (done()) return true;
        if (impl_->runOne()) continue;
        if (now() >= end) return false;
        if (bounded) {
            const auto spent = std::chrono::steady_clock::now() - start;
            if (spent > kPendingRealBound) return false;
            if (spent > kVirtualRealBound && !impl_->hasPendingWork()) return false;
        }
        impl_->idle(seen, end, true);
    }
}

void RunLoop::beginPendingWork() {
    std::lock_guard lock(impl_->mutex);
    ++impl_->pendingWork;
}

void RunLoop::endPendingWork() {
    std::lock_guard lock(impl_->mutex);
    --impl_->pendingWork;
    impl_->notifyLocked();
}

std::optional<double> RunLoop::nextOneShotFireTime() const {
    std::lock_guard lock(impl_->mutex);
    for (const auto& [key, timer] : impl_->timers)
        if (!timer->repeats) return key.fireTime;
    return std::nullopt;
}

void RunLoop::reset() {
    Released released;
    std::lock_guard lock(impl_->mutex);
    released.tasks.swap(impl_->posted);
    for (auto& [key, timer] : impl_->timers) {
        Impl::retireLocked(*timer, released);
        released.timers.push_back(std::move(timer));
    }
    impl_->timers.clear();
    released.requests.swap(impl_->requests);
    released.clock = std::exchange(impl_->clock, std::make_shared<SteadyClock>());
    impl_->stopRequested = false;
    impl_->notifyLocked();
}

}  // namespace platform::fnd
