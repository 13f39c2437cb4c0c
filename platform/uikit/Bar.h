#pragma once
// The look that the navigation bar, the toolbar and the tab bar share: style, translucency and
// tint, kept and never drawn.

#include <optional>

#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

namespace platform::ui {

enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

class Bar : public View {
  public:
    using View::View;

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    bool translucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color) { barTintColor_ = color; }

  private:
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = true;
    std::optional<Color> tintColor_;
    std::optional<Color> barTintColor_;
};

}  // namespace platform::ui
