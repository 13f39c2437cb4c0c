/*
 * Wraps one slider that mirrors the audio session's output volume. It reads the volume when built
 * and again on each layout, and writes the volume back whenever the user moves the slider.
 */
#include "platform/media/VolumeView.h"

#include "platform/media/AudioSession.h"
#include "platform/uikit/Slider.h"

namespace platform::media {

std::shared_ptr<VolumeView> VolumeView::make(const ui::Rect& frame) {
    auto view = std::make_shared<VolumeView>(frame);
    view->addSubview(view->volumeSlider_);
    return view;
}

// The slider fills the frame and stretches with it in width only.
VolumeView::VolumeView(const ui::Rect& frame)
    : View(frame), volumeSlider_(std::make_shared<ui::Slider>(ui::Rect{{0, 0}, frame.size})) {
    volumeSlider_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    volumeSlider_->setAccessibilityLabel("Volume");
    volumeSlider_->setValue(AudioSession::sharedInstance().outputVolume());
    // The action captures nothing and writes the slider's value to the shared session on every
    // value change.
    volumeSlider_->addTargetActionForControlEvents(
        this,
        [](ui::Control& slider) {
            AudioSession::sharedInstance().setOutputVolume(
                static_cast<ui::Slider&>(slider).value());
        },
        ui::kControlEventValueChanged);
}

void VolumeView::layoutSubviews() {
    volumeSlider_->setValue(AudioSession::sharedInstance().outputVolume());
}

}  // namespace platform::media
