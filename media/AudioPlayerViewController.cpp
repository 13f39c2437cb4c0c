#include "media/AudioPlayerViewController.h"

namespace corvanella {

AudioPlayerViewController::AudioPlayerViewController()
    : ViewController("AudioPlayerViewController") {
    setTitle("Now Playing");
}

bool AudioPlayerViewController::viewIsVisible() const {
    const auto state = appearanceState();
    return state == platform::ui::AppearanceState::Appearing ||
           state == platform::ui::AppearanceState::Appeared;
}

}  // namespace corvanella
