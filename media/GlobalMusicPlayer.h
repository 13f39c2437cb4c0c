#pragma once
// Stands for the mini player bar until the media players land: a bar that the tab bar
// controller places above the tab bar. It plays nothing and starts hidden.

#include "platform/uikit/View.h"

namespace corvanella {

class GlobalMusicPlayer : public platform::ui::View {
  public:
    static constexpr double kBarHeight = 44;

    GlobalMusicPlayer();

    void setNewFrame(const platform::ui::Rect& frame) { setFrame(frame); }
    // Lays the bar's subviews out again for its current frame.
    void resize();
};

}  // namespace corvanella
