#pragma once
// Stands in for the platform's slider: a value between a minimum and a maximum. A finger's
// slide sends value-changed; setting the value from code sends nothing. Values outside the
// limits are taken as the nearest limit. Its track halves and thumb may show images of their
// own, by control state.

#include <map>
#include <memory>

#include "platform/uikit/Control.h"

namespace platform::ui {

class Image;

class Slider : public Control {
  public:
    explicit Slider(const Rect& frame = {}) : Control(frame) {}

    double value() const { return value_; }
    void setValue(double value);
    void setValueAnimated(double value, bool) { setValue(value); }
    double minimumValue() const { return minimumValue_; }
    void setMinimumValue(double v);
    double maximumValue() const { return maximumValue_; }
    void setMaximumValue(double v);
    bool continuous() const { return continuous_; }
    void setContinuous(bool v) { continuous_ = v; }

    // None for a state without an image of its own.
    std::shared_ptr<Image> minimumTrackImageForState(ControlState state) const;
    void setMinimumTrackImageForState(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> maximumTrackImageForState(ControlState state) const;
    void setMaximumTrackImageForState(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> thumbImageForState(ControlState state) const;
    void setThumbImageForState(std::shared_ptr<Image> image, ControlState state);

    // The finger slides the thumb to `value` and lifts.
    bool simulateSlideToValue(double value);

  private:
    double value_ = 0;
    double minimumValue_ = 0;
    double maximumValue_ = 1;
    bool continuous_ = true;
    std::map<ControlState, std::shared_ptr<Image>> minimumTrackImages_;
    std::map<ControlState, std::shared_ptr<Image>> maximumTrackImages_;
    std::map<ControlState, std::shared_ptr<Image>> thumbImages_;
};

}  // namespace platform::ui
