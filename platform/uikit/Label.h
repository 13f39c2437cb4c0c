#pragma once
// Stands in for the platform's label: text with a font, colour, alignment and line limit. Its
// fitting size comes from the text metric (TextMetrics.h). Labels take no touches.

#include <optional>
#include <string>

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextContent.h"
#include "platform/uikit/View.h"

namespace platform::ui {

enum class LineBreakMode {
    WordWrap = 0,
    CharWrap = 1,
    Clip = 2,
    TruncateHead = 3,
    TruncateTail = 4,
    TruncateMiddle = 5,
};

class Label : public View, public TextContent {
  public:
    explicit Label(const Rect& frame = {});

    // 0: as many lines as the text needs.
    std::size_t numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(std::size_t lines) { numberOfLines_ = lines; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool v) { adjustsFontSizeToFitWidth_ = v; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double v) { minimumScaleFactor_ = v; }
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color) { shadowColor_ = color; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset) { shadowOffset_ = offset; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The text's size, wrapped to `size.width` when it may take several lines.
    Size sizeThatFits(Size size) const override;

  private:
    std::size_t numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumScaleFactor_ = 0;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    bool enabled_ = true;
};

}  // namespace platform::ui
