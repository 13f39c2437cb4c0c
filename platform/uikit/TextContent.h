/*
 * Holds the text string and its look, shared by TextField and TextView through inheritance. The
 * public setters replace values wholesale, while subclasses edit the string in place through
 * mutableText() and raise their own notifications around the change.
 */
#pragma once
// The text that labels, text fields and text views show, with its font, colour and alignment.

#include <string>

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"

namespace platform::ui {

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

class TextContent {
  public:
    // No default font, so each subclass chooses one: 17 points for a text field, 12 for a text
    // view.
    explicit TextContent(Font font) : font_(std::move(font)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }

  protected:
    // Protected so that editing paths inside subclasses can change the string without going
    // through setText. These are the paths that consult delegates and send events.
    std::string& mutableText() { return text_; }

  private:
    std::string text_;
    Font font_;
    Color textColor_ = Color::blackColor();
    TextAlignment textAlignment_ = TextAlignment::Left;
};

}  // namespace platform::ui
