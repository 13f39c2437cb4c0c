/*
 * Each code point's length is read from its lead byte and then checked against the end of the text
 * and the continuation bytes; codePoints cuts the text with codePointLength, and the other calls
 * count, measure or walk that list.
 */
#include "platform/uikit/Utf8.h"

namespace platform::ui::utf8 {

std::size_t codePointLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Lead bits 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx give 1 to 4 bytes; a continuation byte
    // or any other lead counts as one byte.
    const std::size_t length = lead < 0x80         ? 1
                               : lead >> 5 == 0x6  ? 2
                               : lead >> 4 == 0xE  ? 3
                               : lead >> 3 == 0x1E ? 4
                                                   : 1;
    // A sequence cut short by the end of the text counts as a single byte.
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

std::size_t codePointCount(std::string_view text) {
    return codePoints(text).size();
}

std::vector<std::string_view> codePoints(std::string_view text) {
    std::vector<std::string_view> points;
    for (std::size_t at = 0; at < text.size();) {
        const auto length = codePointLength(text, at);
        points.push_back(text.substr(at, length));
        at += length;
    }
    return points;
}

std::size_t lastCodePointLength(std::string_view text) {
    const auto points = codePoints(text);
    return points.empty() ? 0 : points.back().size();
}

bool typeCharacters(std::string_view text, const std::function<bool(std::string)>& typeOne) {
    bool taken = false;
    // typeOne is called before the `||`, so every character is offered even after one was taken or
    // refused.
    for (const auto character : codePoints(text)) taken = typeOne(std::string(character)) || taken;
    return taken;
}

}  // namespace platform::ui::utf8
