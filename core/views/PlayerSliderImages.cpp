/*
 * Gives the players' seek and volume sliders the same stretchable minimum and maximum track
 * pictures for the normal state; the two sliders differ only in their thumb picture.
 */
#include "core/views/PlayerSliderImages.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/StretchableImage.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

// Width of the left end of a track picture that stays unstretched when the picture is widened to
// the slider.
constexpr long kTrackLeftCap = 5;

std::shared_ptr<ui::Image> trackImage(const char* name) {
    return ui::StretchableImage::stretchableImageWithLeftCapWidthTopCapHeight(
        ui::Image::imageNamed(name), kTrackLeftCap, 0);
}

void setImages(ui::Slider& slider, const char* thumb) {
    slider.setMinimumTrackImageForState(trackImage("AudioSliderMinimumTrack.png"),
                                        ui::kControlStateNormal);
    slider.setMaximumTrackImageForState(trackImage("AudioSliderMaximumTrack.png"),
                                        ui::kControlStateNormal);
    slider.setThumbImageForState(ui::Image::imageNamed(thumb), ui::kControlStateNormal);
}

}  // namespace

void setPlayerSliderImages(ui::Slider& seekSlider, ui::Slider& volumeSlider) {
    setImages(seekSlider, "AudioSliderThumb.png");
    setImages(volumeSlider, "UIScrubberLargeKnob.png");
}

}  // namespace corvanella
