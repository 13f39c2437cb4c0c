/*
 * Builds the mini player bar as wide as the main screen and kBarHeight tall, starts it hidden, and
 * lays it out again on request.
 */
#include "media/GlobalMusicPlayer.h"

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

}  // namespace corvanella
