#include "media/GlobalMusicPlayer.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Screen.h"

namespace corvanella {

GlobalMusicPlayer::GlobalMusicPlayer()
    : View({{0, 0}, {platform::ui::Screen::mainScreen().bounds().width(), kBarHeight}}) {
    setHidden(true);
}

void GlobalMusicPlayer::resize() {
    setNeedsLayout();
    layoutIfNeeded();
}

void GlobalMusicPlayer::setPlayingState(int state) {
    playState_ = state;
    if (state == kStopped &&
        platform::fnd::UserDefaults::standardUserDefaults().boolForKey("kMusicBarKey"))
        setHidden(true);
}

}  // namespace corvanella
