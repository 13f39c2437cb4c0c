#pragma once
// The remote option mask and mode that every valid reply of the update service brings. Places
// with an optional behaviour ask test() with their own bit. Bits 2, 8, 1024 and 0x4000 follow
// the mask alone; every other bit needs the mask and the all-options mode as well. Both values
// are mirrored in the user defaults ("_optionsMode", "opMode") and survive restarts; until the
// first valid reply both are 0 and every test answers NO.
//
// Threads: the setters run on the main thread; test() is asked from any thread (the update
// worker asks it too), so the two values are atomic. A test that runs while a setter changes
// them may see the old or the new value.

#include <atomic>
#include <cstdint>

namespace corvanella {

class RemoteOptions {
  public:
    // The mode under which every bit of the mask answers YES; also taken after an update check
    // without a valid reply.
    static constexpr std::int64_t kAllOptionsMode = 73519;

    // The bits the system asks.
    static constexpr std::int64_t kShortFileActionList = 2;
    static constexpr std::int64_t kNoBackgroundCompletionNotice = 8;
    static constexpr std::int64_t kRestrictedLinkSheet = 32;
    static constexpr std::int64_t kPushRegistration = 64;
    static constexpr std::int64_t kSeekWithSkipControls = 128;
    static constexpr std::int64_t kPrivateBrowsingAllowed = 256;
    static constexpr std::int64_t kNoRemoteCommandCenter = 512;
    static constexpr std::int64_t kNoMediaDownloadFromCloud = 1024;
    static constexpr std::int64_t kNoNewVersionInfo = 0x4000;
    static constexpr std::int64_t kDocumentsBackup = 0x8000;
    static constexpr std::int64_t kAutoRenameAction = 0x80000;
    static constexpr std::int64_t kTutorialPages = 0x800000;

    // Reads both values from the user defaults (0 when absent).
    void loadFromUserDefaults();

    std::int64_t wifiMode() const { return mask_.load(); }
    std::int64_t otherPromtionsMode() const { return mode_.load(); }
    // Each stores its value in the user defaults and synchronizes them.
    void setWiFiMode(std::int64_t mask);
    void setOtherPromotionsMode(std::int64_t mode);

    bool test(std::int64_t bit) const;

  private:
    std::atomic<std::int64_t> mask_{0};
    std::atomic<std::int64_t> mode_{0};
};

}  // namespace corvanella
