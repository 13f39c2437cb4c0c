/*
 * Holds one process-wide now-playing dictionary under a mutex; a read returns a copy and a write
 * replaces it whole.
 */
#include "platform/media/NowPlayingInfoCenter.h"

namespace platform::media {

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter() {
    // Never deleted, so it outlives static destruction.
    static auto* const center = new NowPlayingInfoCenter();
    return *center;
}

std::optional<fnd::Value::Dictionary> NowPlayingInfoCenter::nowPlayingInfo() const {
    std::lock_guard lock(mutex_);
    return info_;
}

void NowPlayingInfoCenter::setNowPlayingInfo(std::optional<fnd::Value::Dictionary> info) {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
}

}  // namespace platform::media
