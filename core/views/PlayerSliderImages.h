#pragma once
// The pictures the players' sliders are drawn with: the seek slider's tracks (stretchable, a
// left cap of 5 and a top cap of 0) and thumb, and the volume slider's same tracks with the
// large knob as its thumb. Main thread.

namespace platform::ui {
class Slider;
}

namespace corvanella {

void setPlayerSliderImages(platform::ui::Slider& seekSlider, platform::ui::Slider& volumeSlider);

}  // namespace corvanella
