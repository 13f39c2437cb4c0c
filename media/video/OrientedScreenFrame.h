#pragma once
// The frame the video player and its panel take in an orientation: the whole screen at the
// origin, its long side across in landscape, whichever way the screen's bounds stand.

#include <algorithm>

#include "platform/uikit/Screen.h"

namespace corvanella {

inline platform::ui::Rect orientedScreenFrame(bool landscape) {
    const auto screen = platform::ui::Screen::mainScreen().bounds();
    const double shortSide = std::min(screen.width(), screen.height());
    const double longSide = std::max(screen.width(), screen.height());
    return {{0, 0},
            landscape ? platform::ui::Size{longSide, shortSide}
                      : platform::ui::Size{shortSide, longSide}};
}

}  // namespace corvanella
