#include "platform/uikit/Slider.h"

#include <algorithm>

namespace platform::ui {

void Slider::setValue(double value) {
    value_ = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
}

void Slider::setMinimumValue(double v) {
    minimumValue_ = v;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    maximumValue_ = v;
    setValue(value_);
}

bool Slider::simulateSlideToValue(double value) {
    if (!enabled() || hidden() || !userInteractionEnabled()) return false;
    setValue(value);
    sendActionsForControlEvents(kControlEventValueChanged);
    return true;
}

}  // namespace platform::ui
