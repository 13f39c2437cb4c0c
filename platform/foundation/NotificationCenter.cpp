/*
 * Keeps observations as shared records in a vector guarded by a mutex and delivers posts by
 * calling matching handlers directly. A post copies the matching records under the lock, then
 * calls them with the lock released. It skips any record whose removed flag was set in the
 * meantime. Removal moves records out of the vector and sets that flag.
 * postNotificationOnMainThread runs the same path on the main run loop and blocks until it has
 * run.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/RunLoop.h"

namespace platform::fnd {

struct NotificationCenter::Observation {
    Token token;
    const void* owner;
    std::string name;
    Handler handler;
    Value object;
    std::atomic<bool> removed{false};  // set under the center's mutex; read while delivering
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const void* owner, std::string name,
                                                          Handler handler, Value object) {
    auto observation = std::make_shared<Observation>();
    observation->owner = owner;
    observation->name = std::move(name);
    observation->handler = std::move(handler);
    observation->object = std::move(object);
    std::lock_guard lock(mutex_);
    // Tokens start at 1 and are handed out under the mutex, so each observation gets a distinct
    // one.
    observation->token = nextToken_++;
    observations_.push_back(observation);
    return observation->token;
}

void NotificationCenter::removeObserver(Token token) {
    removeMatching([token](const Observation& o) { return o.token == token; });
}

void NotificationCenter::removeObserver(const void* owner) {
    removeMatching([owner](const Observation& o) { return o.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    removeMatching([&](const Observation& o) { return o.owner == owner && o.name == name; });
}

void NotificationCenter::removeMatching(const std::function<bool(const Observation&)>& matches) {
    // Handlers are destroyed after unlocking: what they hold may remove observers itself.
    std::vector<std::shared_ptr<Observation>> removed;
    std::lock_guard lock(mutex_);
    // stable_partition keeps the remaining observers in the order they were added, which is the
    // order in which posts call them.
    const auto kept =
        std::stable_partition(observations_.begin(), observations_.end(),
                              [&](const auto& observation) { return !matches(*observation); });
    for (auto it = kept; it != observations_.end(); ++it) {
        (*it)->removed.store(true);
        removed.push_back(std::move(*it));
    }
    observations_.erase(kept, observations_.end());
}

void NotificationCenter::postNotification(const Notification& notification) {
    std::vector<std::shared_ptr<Observation>> snapshot;
    {
        std::lock_guard lock(mutex_);
        for (const auto& observation : observations_) {
            if (observation->name != notification.name) continue;
            // An observation with a null object matches any object; otherwise the two objects must
            // compare equal.
            if (!observation->object.isNull() && !(observation->object == notification.object))
                continue;
            snapshot.push_back(observation);
        }
    }
    for (const auto& observation : snapshot)
        if (!observation->removed.load()) observation->handler(notification);
}

void NotificationCenter::postNotificationName(std::string name, Value object,
                                              Value::Dictionary userInfo) {
    postNotification({std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::postNotificationOnMainThread(std::string name, Value object,
                                                      Value::Dictionary userInfo) {
    const Notification notification{std::move(name), std::move(object), std::move(userInfo)};
    // Capturing the notification by reference holds because postAndWait returns only after the
    // post has run.
    RunLoop::main().postAndWait([this, &notification] { postNotification(notification); });
}

}  // namespace platform::fnd
