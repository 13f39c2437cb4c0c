#pragma once
// Encodes a time window of an audio file into an AAC file in an M4A container on a thread of its
// own, and reports progress, then completion or failure, to its delegate on the main thread. It
// pauses while audio is interrupted (a phone call) and can be cancelled: cancel returns when the
// thread has stopped, the partial file is gone and no report follows.
//
// Whether a run ends as cancelled or as reported is decided by one atomic state, so a cancel that
// meets a finishing thread either wins (no report, no file) or loses (the report was delivered).
// The encoder keeps itself alive from start until its report was delivered or cancel returned,
// and lets go exactly once. A clip never holds more source than the window, capped at
// kLongestClip seconds; a clip that holds no audio (its window lies past the song's end) fails.
// The clip is written under a hidden name of its own beside the destination and takes the
// destination's place (replacing a file there) only once whole; after a failure or a cancel
// the destination is as it was. The thread runs at priority kThreadPriority. start, cancel,
// interrupt and resume are called on the main thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Error.h"

namespace corvanella {

class AudioClipEncoder;

class AudioClipEncoderDelegate {
  public:
    virtual ~AudioClipEncoderDelegate() = default;
    virtual void AudioClipEncoderDidFinishConversion(AudioClipEncoder& encoder) = 0;
    virtual void AudioClipEncoderDidFailWithError(AudioClipEncoder& encoder,
                                                  const platform::fnd::Error& error) = 0;
    virtual void AudioClipEncoderDidMakeProgress(AudioClipEncoder&, float) {}
};

class AudioClipEncoder : public std::enable_shared_from_this<AudioClipEncoder> {
  public:
    // 39.8 s as a single-precision number, widened.
    static constexpr double kLongestClip = double(39.8f);
    static constexpr std::int64_t kBitRate = 256'000;
    static constexpr double kThreadPriority = 0.9;
    static constexpr const char* kErrorDomain = "app.corvanella.AudioClipEncoder";

    static bool AACConverterAvailable();

    static std::shared_ptr<AudioClipEncoder> initWithDelegateSourceDestinationStartTimeEndTime(
        AudioClipEncoderDelegate* delegate, std::string source, std::string destination,
        double startTime, double endTime);
    ~AudioClipEncoder();

    void start();
    void cancel();
    void interrupt();
    void resume();

    AudioClipEncoderDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioClipEncoderDelegate* delegate) { delegate_ = delegate; }
    const std::string& source() const { return source_; }
    const std::string& destination() const { return destination_; }
    double clipStartTime() const { return clipStartTime_; }
    double clipEndTime() const { return clipEndTime_; }

  private:
    enum class State { Idle, Running, Finished, Cancelled, Reported };

    AudioClipEncoder(AudioClipEncoderDelegate* delegate, std::string source,
                     std::string destination, double startTime, double endTime);
    void process();
    // The run ends here: the report is queued unless a cancel won.
    void finish(std::optional<platform::fnd::Error> failure);
    void deliver(const std::optional<platform::fnd::Error>& failure);
    void stopKeepingAlive();
    // Mixing with other audio is off while a clip is made, and back as it was afterwards.
    void switchMixOverrideOff();
    void restoreMixOverride();

    AudioClipEncoderDelegate* delegate_;
    std::string source_;
    std::string destination_;
    double clipStartTime_;
    double clipEndTime_;
    std::uint32_t priorMixOverrideValue_ = 0;
    std::atomic<State> state_{State::Idle};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> committed_{false};  // the clip took the destination's place
    std::mutex condition_;
    std::condition_variable resumed_;
    bool interrupted_ = false;  // guarded by condition_
    std::thread thread_;
    std::shared_ptr<AudioClipEncoder> keepAlive_;
};

}  // namespace corvanella
