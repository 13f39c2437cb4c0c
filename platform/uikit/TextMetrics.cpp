/*
 * Implements the fixed-width text metric: character count times a per-point width, and line count
 * times a per-point height. sizeOfText only splits on newlines. sizeOfTextConstrainedToSize also
 * wraps each paragraph to a per-line character budget, then cuts the line list by numberOfLines
 * and by the available height before measuring the widest kept line. Both count Unicode code
 * points, not bytes.
 */
#include "platform/uikit/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/uikit/Utf8.h"

namespace platform::ui {

namespace {

// Each newline ends a line, so "a\nb\n" gives "a", "b" and "". Empty text gives one empty line,
// never an empty list.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != std::string_view::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Character counts of the lines that one paragraph wraps into, at most `perLine` wide.
void wrapParagraph(std::string_view paragraph, std::size_t perLine,
                   std::vector<std::size_t>& lines) {
    // Works on code points so that a multi-byte character counts as one and is never split.
    const auto chars = utf8::codePoints(paragraph);
    std::size_t start = 0;
    // An empty paragraph still takes one line, which keeps blank lines in the height.
    if (chars.empty()) lines.push_back(0);
    while (start < chars.size()) {
        // For example, "hello world" with 8 per line: end = 8 falls on 'r', the scan back finds
        // the space at 5, and the first line is 5 characters. Skipping the space starts the next
        // line at 6, giving a second line of 5.
        std::size_t end = std::min(chars.size(), start + perLine);
        if (end < chars.size()) {
            // Break after the last space that fits; a word longer than a line is cut.
            std::size_t space = end;
            while (space > start && chars[space] != " ") --space;
            // When no space is found after start, the cut stays at perLine and the word is split.
            if (space > start) end = space;
        }
        // Trailing spaces before the break are not counted in the line's width.
        std::size_t shown = end;
        while (shown > start && chars[shown - 1] == " ") --shown;
        lines.push_back(shown - start);
        start = end;
        while (start < chars.size() && chars[start] == " ") ++start;
    }
}

}  // namespace

double lineHeightOfFont(const Font& font) {
    return kLineHeightPerPoint * font.pointSize;
}

Size sizeOfText(std::string_view text, const Font& font) {
    const auto lines = splitLines(text);
    std::size_t widest = 0;
    for (const auto line : lines) widest = std::max(widest, utf8::codePointCount(line));
    return {double(widest) * kCharacterWidthPerPoint * font.pointSize,
            double(lines.size()) * lineHeightOfFont(font)};
}

Size sizeOfTextConstrainedToSize(std::string_view text, const Font& font, Size constraint,
                                 std::size_t numberOfLines) {
    const double charWidth = kCharacterWidthPerPoint * font.pointSize;
    // For example, a 10-point font gives a character width of 6, so a 100-point width allows 16
    // characters per line. At least one character per line is allowed, so wrapping always
    // advances.
    const auto perLine =
        charWidth > 0 ? std::max<std::size_t>(1, std::size_t(constraint.width / charWidth)) : 1;
    std::vector<std::size_t> lines;
    for (const auto paragraph : splitLines(text)) wrapParagraph(paragraph, perLine, lines);
    std::size_t keep = lines.size();
    if (numberOfLines > 0) keep = std::min(keep, numberOfLines);
    const double lineHeight = lineHeightOfFont(font);
    // A height limit keeps at least one line even when the height is smaller than a line.
    if (lineHeight > 0 && constraint.height > 0)
        keep =
            std::min(keep, std::max<std::size_t>(1, std::size_t(constraint.height / lineHeight)));
    // The line list is never empty and keep is at least 1, so this range always has an element.
    const auto widest = *std::max_element(lines.begin(), lines.begin() + keep);
    return {double(widest) * charWidth, double(keep) * lineHeight};
}

}  // namespace platform::ui
