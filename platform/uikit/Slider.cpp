/*
 * Keeps value_ within the limits by clamping it each time the value or a limit changes. Per-state
 * images live in three maps that are read through one lookup helper.
 */
#include "platform/uikit/Slider.h"

#include <algorithm>

namespace platform::ui {

void Slider::setValue(double value) {
    // The upper bound is never below the lower one, so clamp's precondition holds even when the
    // maximum is set under the minimum: min 5 and max 2 give the value 5.
    value_ = std::clamp(value, minimumValue_, std::max(minimumValue_, maximumValue_));
}

void Slider::setMinimumValue(double v) {
    minimumValue_ = v;
    // Re-clamps the current value to the new limits and sends nothing.
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    maximumValue_ = v;
    setValue(value_);
}

bool Slider::simulateSlideToValue(double value) {
    // A slide only works on a visible, enabled control that takes interaction; otherwise it
    // returns false and nothing is sent.
    if (!enabled() || hidden() || !userInteractionEnabled()) return false;
    setValue(value);
    sendActionsForControlEvents(kControlEventValueChanged);
    return true;
}

namespace {

std::shared_ptr<Image> imageFor(const std::map<ControlState, std::shared_ptr<Image>>& images,
                                ControlState state) {
    const auto found = images.find(state);
    // A state with no image of its own gives nullptr, with no fallback to another state.
    return found == images.end() ? nullptr : found->second;
}

}  // namespace

std::shared_ptr<Image> Slider::minimumTrackImageForState(ControlState state) const {
    return imageFor(minimumTrackImages_, state);
}

void Slider::setMinimumTrackImageForState(std::shared_ptr<Image> image, ControlState state) {
    minimumTrackImages_[state] = std::move(image);
}

std::shared_ptr<Image> Slider::maximumTrackImageForState(ControlState state) const {
    return imageFor(maximumTrackImages_, state);
}

void Slider::setMaximumTrackImageForState(std::shared_ptr<Image> image, ControlState state) {
    maximumTrackImages_[state] = std::move(image);
}

std::shared_ptr<Image> Slider::thumbImageForState(ControlState state) const {
    return imageFor(thumbImages_, state);
}

void Slider::setThumbImageForState(std::shared_ptr<Image> image, ControlState state) {
    thumbImages_[state] = std::move(image);
}

}  // namespace platform::ui
