#pragma once
// The one text metric of the headless screen, used by labels, buttons, cells and every layout
// that measures text: each character (Unicode code point) is 0.6 × the font's size wide, and
// each line is 1.2 × the font's size high. "\n" starts a new line. With a width limit, lines
// wrap at spaces, and a word longer than the limit is cut between characters.

#include <cstddef>
#include <string_view>

#include "platform/uikit/Font.h"
#include "platform/uikit/Geometry.h"

namespace platform::ui {

constexpr double kCharacterWidthPerPoint = 0.6;
constexpr double kLineHeightPerPoint = 1.2;

double lineHeightOfFont(const Font& font);
// Unwrapped: as wide as the longest line, as high as all lines.
Size sizeOfText(std::string_view text, const Font& font);
// Wrapped to `constraint.width` and cut after `numberOfLines` (0: no limit) and after the lines
// that fit into `constraint.height` (0: no limit; at least one line is kept).
Size sizeOfTextConstrainedToSize(std::string_view text, const Font& font, Size constraint,
                                 std::size_t numberOfLines = 0);

}  // namespace platform::ui
