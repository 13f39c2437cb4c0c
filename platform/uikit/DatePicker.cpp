/*
 * Clamps a count-down duration to its range and rounds it down to whole minutes; a simulated wheel
 * turn stores one and sends value-changed.
 */
#include "platform/uikit/DatePicker.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void DatePicker::setCountDownDuration(double seconds) {
    const double minutes =
        std::floor(std::clamp(seconds, kMinimumCountDown, kMaximumCountDown) / 60);
    countDownDuration_ = minutes * 60;
}

bool DatePicker::simulateTurnToCountDownDuration(double seconds) {
    if (!enabled() || hidden() || !userInteractionEnabled()) return false;
    setCountDownDuration(seconds);
    sendActionsForControlEvents(kControlEventValueChanged);
    return true;
}

}  // namespace platform::ui
