#pragma once
// Stands in for the platform's voice-recording overlay: a panel laid over a parent view with a
// title, the time recorded, and "Done" and "Cancel" buttons. Started for a file path, it records
// from the default sound source into that file (16,000 Hz mono IMA4 CAF) until Done, Cancel or
// the longest duration, then takes itself away and tells its delegate. A cancelled recording
// leaves no file. Main thread only.

#include <memory>
#include <string>

#include "platform/media/AudioRecorder.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

namespace platform::media {

class VoiceRecordingOverlay;

class VoiceRecordingOverlayDelegate {
  public:
    virtual ~VoiceRecordingOverlayDelegate() = default;
    virtual void voiceRecordingOverlayDidFinishRecording(VoiceRecordingOverlay&,
                                                         const std::string& path) = 0;
    virtual void voiceRecordingOverlayDidCancel(VoiceRecordingOverlay&) = 0;
};

class VoiceRecordingOverlay : public ui::View, public AudioRecorderDelegate {
  public:
    static constexpr int kSampleRate = 16000;
    static constexpr double kMaximumDuration = 43200;

    static std::shared_ptr<VoiceRecordingOverlay> make(const ui::Rect& parentBounds,
                                                       std::string title,
                                                       VoiceRecordingOverlayDelegate* delegate);
    VoiceRecordingOverlay(const ui::Rect& parentBounds, std::string title,
                          VoiceRecordingOverlayDelegate* delegate);
    ~VoiceRecordingOverlay() override;

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    bool isRecording() const { return recorder_ && recorder_->isRecording(); }

    // NO when the file cannot be made; the overlay then takes itself away.
    bool startForFilePath(const std::string& path);
    void done();
    void cancel();

    void audioRecorderDidFinishRecordingSuccessfully(AudioRecorder&, bool successfully) override;

  private:
    void updateTime();

    VoiceRecordingOverlayDelegate* delegate_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::Button> doneButton_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::unique_ptr<AudioRecorder> recorder_;
    std::shared_ptr<fnd::Timer> clock_;
};

}  // namespace platform::media
