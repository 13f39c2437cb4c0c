#pragma once
// Stands in for the platform's volume view: the system volume control that a screen places
// among its own controls. Its slider shows and sets the system volume kept by the audio
// session (the application's own players keep their own volume beside it). Main thread only.

#include <memory>

#include "platform/uikit/View.h"

namespace platform::ui {
class Slider;
}

namespace platform::media {

class VolumeView : public ui::View {
  public:
    static std::shared_ptr<VolumeView> make(const ui::Rect& frame);
    explicit VolumeView(const ui::Rect& frame);
    const std::shared_ptr<ui::Slider>& volumeSlider() const { return volumeSlider_; }
    // Shows the system volume again (it may have changed elsewhere).
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::Slider> volumeSlider_;
};

}  // namespace platform::media
