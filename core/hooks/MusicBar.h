#pragma once
// The floating mini player bar as the settings show and hide it. Main thread only.

namespace corvanella {

class MusicBar {
  public:
    virtual ~MusicBar() = default;
    // Hides the bar, or shows it in its playing state.
    virtual void setMusicBarShown(bool shown) = 0;
};

}  // namespace corvanella
