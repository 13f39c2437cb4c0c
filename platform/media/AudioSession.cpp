/*
 * Session state lives behind one mutex, and the system's part is played by calls that change that
 * state and then post. An interruption flips the interrupted flag and pauses every player on the
 * way in. A headphone change posts a route change. The state changes under the lock, while players
 * are paused and notifications posted only after it is released, so observers may call back into
 * the session. Calls that change nothing post nothing.
 */
#include "platform/media/AudioSession.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioPlayer.h"

namespace platform::media {

namespace {

// Every session error uses one domain and carries no user info.
fnd::Error sessionError(long code, std::string description) {
    return fnd::Error{kAVAudioSessionErrorDomain, code, std::move(description), {}};
}

// Only an end carries the options key; a beginning's user info holds just the type.
void postInterruption(int type, std::optional<int> options = std::nullopt) {
    fnd::Value::Dictionary info{{kAVAudioSessionInterruptionTypeKey, type}};
    if (options) info[kAVAudioSessionInterruptionOptionKey] = *options;
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kAVAudioSessionInterruptionNotification, {}, std::move(info));
}

}  // namespace

AudioSession& AudioSession::sharedInstance() {
    // The instance is made on first use and never destroyed, so it stays usable from other static
    // destructors at exit.
    static auto* const session = new AudioSession();
    return *session;
}

bool AudioSession::setCategory(const std::string& category, fnd::Error* error) {
    static constexpr std::array known{
        kAVAudioSessionCategoryAmbient, kAVAudioSessionCategorySoloAmbient,
        kAVAudioSessionCategoryPlayback, kAVAudioSessionCategoryRecord,
        kAVAudioSessionCategoryPlayAndRecord};
    // Names are checked before the lock is taken; an unknown name leaves the category as it was.
    if (std::find(known.begin(), known.end(), category) == known.end()) {
        if (error) *error = sessionError(kAVAudioSessionErrorCodeBadParam, "Unknown category.");
        return false;
    }
    std::lock_guard lock(mutex_);
    category_ = category;
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::setActive(bool active, fnd::Error* error) {
    std::lock_guard lock(mutex_);
    if (active && interrupted_) {
        if (error)
            *error = sessionError(kAVAudioSessionErrorCodeCannotInterruptOthers,
                                  "Another audio session holds the audio.");
        return false;
    }
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::isInterrupted() const {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

bool AudioSession::headphonesConnected() const {
    std::lock_guard lock(mutex_);
    return headphonesConnected_;
}

std::uint32_t AudioSession::mixWithOthersOverride() const {
    std::lock_guard lock(mutex_);
    return mixWithOthers_;
}

bool AudioSession::setMixWithOthersOverride(std::uint32_t value, fnd::Error* error) {
    std::lock_guard lock(mutex_);
    // The check uses the category at the time of the call; a later category change keeps the
    // override.
    if (category_ != kAVAudioSessionCategoryPlayback &&
        category_ != kAVAudioSessionCategoryPlayAndRecord) {
        if (error)
            *error = sessionError(kAudioSessionIncompatibleCategory,
                                  "Only the playback categories mix with others.");
        return false;
    }
    mixWithOthers_ = value;
    return true;
}

double AudioSession::outputVolume() const {
    std::lock_guard lock(mutex_);
    return outputVolume_;
}

void AudioSession::setOutputVolume(double volume) {
    std::lock_guard lock(mutex_);
    // Out-of-range values are clamped, so 1.4 stores 1 and -0.2 stores 0.
    outputVolume_ = std::clamp(volume, 0.0, 1.0);
}

void AudioSession::beginInterruption() {
    {
        std::lock_guard lock(mutex_);
        if (interrupted_) return;
        interrupted_ = true;
        // The session loses the audio along with the interruption.
        active_ = false;
    }
    AudioPlayer::pauseEveryPlayer();
    postInterruption(kAVAudioSessionInterruptionTypeBegan);
}

void AudioSession::endInterruption(bool shouldResume) {
    {
        std::lock_guard lock(mutex_);
        if (!interrupted_) return;
        // Only the flag is cleared, and the session stays inactive until setActive(true) is called
        // again.
        interrupted_ = false;
    }
    // shouldResume maps to option 1 and otherwise 0, so an end always carries the option.
    postInterruption(kAVAudioSessionInterruptionTypeEnded,
                     shouldResume ? kAVAudioSessionInterruptionOptionShouldResume : 0);
}

void AudioSession::setHeadphonesConnected(bool connected) {
    {
        std::lock_guard lock(mutex_);
        if (headphonesConnected_ == connected) return;
        headphonesConnected_ = connected;
    }
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kAVAudioSessionRouteChangeNotification, {},
        {{kAVAudioSessionRouteChangeReasonKey,
          connected ? kAVAudioSessionRouteChangeReasonNewDeviceAvailable
                    : kAVAudioSessionRouteChangeReasonOldDeviceUnavailable}});
}

// Restores the member defaults without posting, so observers see no interruption end or route
// change.
void AudioSession::reset() {
    std::lock_guard lock(mutex_);
    category_ = kAVAudioSessionCategorySoloAmbient;
    active_ = false;
    interrupted_ = false;
    headphonesConnected_ = false;
    mixWithOthers_ = 0;
    outputVolume_ = 0.5;
}

}  // namespace platform::media
