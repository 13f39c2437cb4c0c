#pragma once
// Stands in for the platform's audio session: the application's audio category and whether its
// audio is active, and what the system tells it about the audio hardware: interruptions (a
// phone call, an alarm takes the audio over) and route changes (headphones pulled out or
// plugged in). There is no phone here, so tests and the console play the system's part; the
// session posts the platform's notifications for it on the calling thread, and an interruption
// pauses every playing audio player before the notification goes out, as the system does.
//
// Any thread: one mutex guards the state.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/foundation/Error.h"

namespace platform::media {

inline constexpr const char* kAVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAVAudioSessionCategorySoloAmbient =
    "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* kAVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* kAVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* kAVAudioSessionCategoryPlayAndRecord =
    "AVAudioSessionCategoryPlayAndRecord";

// User info: type (1 began, 0 ended) and, with an end, the options (1: playback may resume).
inline constexpr const char* kAVAudioSessionInterruptionNotification =
    "AVAudioSessionInterruptionNotification";
inline constexpr const char* kAVAudioSessionInterruptionTypeKey =
    "AVAudioSessionInterruptionTypeKey";
inline constexpr const char* kAVAudioSessionInterruptionOptionKey =
    "AVAudioSessionInterruptionOptionKey";
inline constexpr int kAVAudioSessionInterruptionTypeBegan = 1;
inline constexpr int kAVAudioSessionInterruptionTypeEnded = 0;
inline constexpr int kAVAudioSessionInterruptionOptionShouldResume = 1;

// User info: the reason (1 a new device became available, 2 the old one went away).
inline constexpr const char* kAVAudioSessionRouteChangeNotification =
    "AVAudioSessionRouteChangeNotification";
inline constexpr const char* kAVAudioSessionRouteChangeReasonKey =
    "AVAudioSessionRouteChangeReasonKey";
inline constexpr int kAVAudioSessionRouteChangeReasonNewDeviceAvailable = 1;
inline constexpr int kAVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2;

inline constexpr const char* kAVAudioSessionErrorDomain = "NSOSStatusErrorDomain";
inline constexpr long kAVAudioSessionErrorCodeCannotInterruptOthers = 560557684;  // '!int'
inline constexpr long kAVAudioSessionErrorCodeBadParam = -50;
inline constexpr long kAudioSessionIncompatibleCategory = 560161140;  // '!cat'

class AudioSession {
  public:
    static AudioSession& sharedInstance();

    // The platform's category names only; anything else is a bad parameter.
    bool setCategory(const std::string& category, fnd::Error* error = nullptr);
    std::string category() const;
    // Activation fails while an interruption holds the audio.
    bool setActive(bool active, fnd::Error* error = nullptr);
    bool isActive() const;
    // Between the start and the end of an interruption; players refuse to play meanwhile.
    bool isInterrupted() const;
    bool headphonesConnected() const;
    // Whether the application's audio mixes with other applications' audio (0 off, else on);
    // only the playback categories take it.
    std::uint32_t mixWithOthersOverride() const;
    bool setMixWithOthersOverride(std::uint32_t value, fnd::Error* error = nullptr);
    // The system volume (0 to 1) that the volume control shows and sets.
    double outputVolume() const;
    void setOutputVolume(double volume);

    // The system's side.
    void beginInterruption();
    void endInterruption(bool shouldResume);
    // Plugging in posts reason 1, pulling out reason 2; no change posts nothing.
    void setHeadphonesConnected(bool connected);

    // Tests: back to the state at start.
    void reset();

  private:
    AudioSession() = default;
    mutable std::mutex mutex_;
    std::string category_ = kAVAudioSessionCategorySoloAmbient;
    bool active_ = false;
    bool interrupted_ = false;
    bool headphonesConnected_ = false;
    std::uint32_t mixWithOthers_ = 0;
    double outputVolume_ = 0.5;
};

}  // namespace platform::media
