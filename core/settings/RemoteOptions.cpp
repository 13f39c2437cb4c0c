/*
 * Keeps the remote mask and mode in two atomics, loaded from the user defaults and written through
 * on every set, and answers bit tests from them.
 */
#include "core/settings/RemoteOptions.h"

#include "platform/foundation/UserDefaults.h"

namespace corvanella {

namespace {

using platform::fnd::UserDefaults;

constexpr const char* kOptionsMaskKey = "_optionsMode";
constexpr const char* kOptionsModeKey = "opMode";

}  // namespace

void RemoteOptions::loadFromUserDefaults() {
    const auto& defaults = UserDefaults::standardUserDefaults();
    mask_.store(defaults.integerForKey(kOptionsMaskKey));
    mode_.store(defaults.integerForKey(kOptionsModeKey));
}

void RemoteOptions::setWiFiMode(std::int64_t mask) {
    mask_.store(mask);
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setIntegerForKey(mask, kOptionsMaskKey);
    defaults.synchronize();
}

void RemoteOptions::setOtherPromotionsMode(std::int64_t mode) {
    mode_.store(mode);
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setIntegerForKey(mode, kOptionsModeKey);
    defaults.synchronize();
}

// Example: a mask of 0x22 under mode 0 answers YES for bit 2, which follows the mask alone, but NO
// for 32, which also needs kAllOptionsMode; a bit absent from the mask is always NO.
bool RemoteOptions::test(std::int64_t bit) const {
    if ((bit & mask_.load()) == 0) return false;
    if (mode_.load() == kAllOptionsMode) return true;
    return bit == kShortFileActionList || bit == kNoBackgroundCompletionNotice ||
           bit == kNoMediaDownloadFromCloud || bit == kNoNewVersionInfo;
}

}  // namespace corvanella
