#pragma once
// Stands for the mini player bar until the media players land: a bar that the tab bar
// controller places above the tab bar. It plays nothing, starts hidden and is never expanded.

#include "platform/uikit/View.h"

namespace corvanella {

class AudioPlayerViewController;

class GlobalMusicPlayer : public platform::ui::View {
  public:
    static constexpr double kBarHeight = 44;
    // Play states.
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 2;
    static constexpr int kStopped = 3;

    GlobalMusicPlayer();

    void setNewFrame(const platform::ui::Rect& frame) { setFrame(frame); }
    // Lays the bar's subviews out again for its current frame.
    void resize();

    // 0 before any song was loaded.
    int playState() const { return playState_; }
    // Stores the state; while the bar is on (the "kMusicBarKey" setting), a stopped player
    // hides the bar.
    void setPlayingState(int state);
    // Returns an expanded bar to its small form; this bar is always small.
    void hidePlayerWithAnimation(bool) {}

    // The player the bar's buttons report to; not owned.
    AudioPlayerViewController* delegate() const { return delegate_; }
    void setDelegate(AudioPlayerViewController* player) { delegate_ = player; }

  private:
    int playState_ = 0;
    AudioPlayerViewController* delegate_ = nullptr;
};

}  // namespace corvanella
