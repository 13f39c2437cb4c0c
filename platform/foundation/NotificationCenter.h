#pragma once
// The process-wide notification center. Delivery is synchronous, on the posting thread, to a
// snapshot of the observers taken when the post starts: an observer added during delivery is
// not called, one removed during delivery is not called any more once removed. Thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::fnd {

struct Notification {
    std::string name;
    Value object;
    Value::Dictionary userInfo;
};

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // `owner` groups observations for removeObserver(owner); `object`, when not null, filters
    // posts to those whose object is equal to it (an object reference compares by identity).
    Token addObserver(const void* owner, std::string name, Handler handler, Value object = {});
    void removeObserver(Token token);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void postNotification(const Notification& notification);
    void postNotificationName(std::string name, Value object = {}, Value::Dictionary userInfo = {});
    // Delivers on the main thread; the caller waits until it was delivered (inline when the
    // caller is the main thread).
    void postNotificationOnMainThread(std::string name, Value object = {},
                                      Value::Dictionary userInfo = {});

  private:
    struct Observation;
    void removeMatching(const std::function<bool(const Observation&)>& matches);
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Observation>> observations_;
    Token nextToken_ = 1;
};

}  // namespace platform::fnd
