#pragma once
// Stands in for the platform's audio recorder: records mono sound from a PCM source into an
// IMA4 CAF file at a fixed rate, for at most a given duration. Samples are taken in step with
// the main run loop's clock (every tenth of a second, what has come due), so a test moves a
// recording on with the virtual clock. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform::fnd {
class Timer;
}

namespace platform::media {

class AudioRecorder;
class IMA4CAFWriter;
class PCMSource;

class AudioRecorderDelegate {
  public:
    virtual ~AudioRecorderDelegate() = default;
    // The recording stopped (by stop() or at its duration); the file is complete when
    // `successfully`.
    virtual void audioRecorderDidFinishRecordingSuccessfully(AudioRecorder&, bool successfully) = 0;
};

class AudioRecorder {
  public:
    AudioRecorder(std::string path, int sampleRate, std::unique_ptr<PCMSource> source);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    AudioRecorderDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioRecorderDelegate* delegate) { delegate_ = delegate; }
    const std::string& path() const { return path_; }

    // Starts recording; NO (with the reason in `error`) when the file cannot be made.
    bool recordForDuration(double seconds, fnd::Error* error = nullptr);
    // Ends the recording and completes the file; the delegate hears of it.
    void stop();
    // Ends the recording and removes what was written; the delegate hears nothing.
    void deleteRecording();
    bool isRecording() const { return writer_ != nullptr; }
    // Seconds recorded.
    double currentTime() const;

  private:
    void takeDueSamples();

    std::string path_;
    int sampleRate_;
    std::unique_ptr<PCMSource> source_;
    std::unique_ptr<IMA4CAFWriter> writer_;
    std::shared_ptr<fnd::Timer> timer_;
    AudioRecorderDelegate* delegate_ = nullptr;
    double startTime_ = 0;
    std::uint64_t maximumFrames_ = 0;
};

}  // namespace platform::media
