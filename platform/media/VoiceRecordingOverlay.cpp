/*
 * Builds the recording panel, starts an AudioRecorder on the given file, and refreshes the elapsed
 * time once a second from a repeating main-loop timer. A recording ends in one of two ways. Cancel
 * deletes the recording and tells the delegate at once. Done only stops the recorder and waits for
 * its finish callback to remove the panel and report. Build it with make, which owns the overlay
 * through a shared_ptr as shared_from_this needs and is the only place the labels and buttons are
 * added as subviews.
 */
#include "platform/media/VoiceRecordingOverlay.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/media/PCMSource.h"

namespace platform::media {

// Layout is fixed in points from the parent's width: the labels span it less 20 on each side, Done
// sits 40 from the left and Cancel's 100-wide frame ends 40 from the right. For a 320-wide parent
// the labels are 280 wide and Cancel starts at x 180.
VoiceRecordingOverlay::VoiceRecordingOverlay(const ui::Rect& parentBounds, std::string title,
                                             VoiceRecordingOverlayDelegate* delegate)
    : ui::View(parentBounds),
      delegate_(delegate),
      titleLabel_(
          std::make_shared<ui::Label>(ui::Rect{{20, 120}, {parentBounds.width() - 40, 30}})),
      timeLabel_(std::make_shared<ui::Label>(ui::Rect{{20, 160}, {parentBounds.width() - 40, 30}})),
      doneButton_(
          std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{40, 220}, {100, 44}})),
      cancelButton_(std::make_shared<ui::Button>(
          ui::ButtonType::System, ui::Rect{{parentBounds.width() - 140, 220}, {100, 44}})) {
    setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    titleLabel_->setText(std::move(title));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    timeLabel_->setTextAlignment(ui::TextAlignment::Center);
    doneButton_->setTitleForState("Done", ui::kControlStateNormal);
    cancelButton_->setTitleForState("Cancel", ui::kControlStateNormal);
    doneButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { done(); }, ui::kControlEventTouchUpInside);
    cancelButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { cancel(); }, ui::kControlEventTouchUpInside);
}

std::shared_ptr<VoiceRecordingOverlay> VoiceRecordingOverlay::make(
    const ui::Rect& parentBounds, std::string title, VoiceRecordingOverlayDelegate* delegate) {
    auto overlay =
        std::make_shared<VoiceRecordingOverlay>(parentBounds, std::move(title), delegate);
    // Subviews go in after the overlay is owned by a shared_ptr, in the order title, time, Done,
    // Cancel.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             overlay->titleLabel_, overlay->timeLabel_, overlay->doneButton_,
             overlay->cancelButton_})
        overlay->addSubview(view);
    return overlay;
}

// The repeating timer's callback captures this, so invalidating it here keeps it from calling
// updateTime on a destroyed overlay.
VoiceRecordingOverlay::~VoiceRecordingOverlay() {
    if (clock_) clock_->invalidate();
}

// A failed start drops the recorder and removes the panel but sends no delegate message; the
// caller learns of it only from false.
bool VoiceRecordingOverlay::startForFilePath(const std::string& path) {
    recorder_ =
        std::make_unique<AudioRecorder>(path, kSampleRate, PCMSource::makeDefault(kSampleRate));
    recorder_->setDelegate(this);
    // kMaximumDuration is 43200 seconds; reaching it ends the recording through the same finish
    // callback as Done.
    if (!recorder_->recordForDuration(kMaximumDuration)) {
        recorder_.reset();
        removeFromSuperview();
        return false;
    }
    // Fills the time label at once rather than leaving it blank until the first tick a second
    // later.
    updateTime();
    clock_ = fnd::RunLoop::main().scheduleTimer(1.0, true, [this](fnd::Timer&) { updateTime(); });
    return true;
}

// Truncates to whole seconds and shows hours, minutes and seconds: 3725.9 seconds becomes 3725,
// shown as 01:02:05. With no recorder it shows 00:00:00.
void VoiceRecordingOverlay::updateTime() {
    const auto seconds = static_cast<long>(recorder_ ? recorder_->currentTime() : 0);
    timeLabel_->setText(
        fnd::formatString("%02ld:%02ld:%02ld", {seconds / 3600, seconds / 60 % 60, seconds % 60}));
}

// Removal and the delegate call happen later, in audioRecorderDidFinishRecordingSuccessfully; when
// nothing is recording this does nothing.
void VoiceRecordingOverlay::done() {
    if (isRecording()) recorder_->stop();
}

// Cancel deletes the recording before anything else, so no file is left when the delegate hears of
// it.
void VoiceRecordingOverlay::cancel() {
    if (!isRecording()) return;
    recorder_->deleteRecording();
    if (clock_) clock_->invalidate();
    // The delegate may let the overlay go.
    const auto self = shared_from_this();
    // The panel is detached before the delegate is told, so the delegate already sees it off
    // screen.
    removeFromSuperview();
    if (delegate_) delegate_->voiceRecordingOverlayDidCancel(*this);
}

// Reports a successful recording with its path; a failed one reaches the delegate as a cancel,
// with no path.
void VoiceRecordingOverlay::audioRecorderDidFinishRecordingSuccessfully(AudioRecorder& recorder,
                                                                        bool successfully) {
    if (clock_) clock_->invalidate();
    // Holds the overlay alive, as cancel does, across removal and the delegate call, either of
    // which may release the last other owner.
    const auto self = shared_from_this();
    removeFromSuperview();
    if (!delegate_) return;
    if (successfully)
        delegate_->voiceRecordingOverlayDidFinishRecording(*this, recorder.path());
    else
        delegate_->voiceRecordingOverlayDidCancel(*this);
}

}  // namespace platform::media
