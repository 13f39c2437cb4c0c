/*
 * Holds a view's layer drawing values as plain fields with getters and setters; nothing here draws
 * them or checks them.
 */
#pragma once
// The drawing values of a view's layer that the screens set: border, rounded corners, shadow.

#include <optional>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

namespace platform::ui {

class Layer {
  public:
    // Every setter stores its value as given: no clamping of negative widths or radii, nor of
    // opacities outside 0 to 1.
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double v) { borderWidth_ = v; }
    const std::optional<Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> v) { borderColor_ = v; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double v) { cornerRadius_ = v; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool v) { masksToBounds_ = v; }
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> v) { shadowColor_ = v; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double v) { shadowOpacity_ = v; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size v) { shadowOffset_ = v; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double v) { shadowRadius_ = v; }

  private:
    double borderWidth_ = 0;
    // No value means no border colour has been set, which differs from a set colour of any kind.
    std::optional<Color> borderColor_;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    // Unset by default, and shadowOpacity_ starts at 0.
    std::optional<Color> shadowColor_;
    double shadowOpacity_ = 0;
    // Shadow defaults are an offset of (0, -3) and a radius of 3.
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
};

}  // namespace platform::ui
