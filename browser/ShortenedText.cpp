/*
 * Works on code points, so the cut never splits a multi-byte character.
 */
#include "browser/ShortenedText.h"

#include "platform/uikit/Utf8.h"

namespace corvanella {

std::string shortenedText(std::string_view text, std::size_t limit, std::size_t keep) {
    const auto characters = platform::ui::utf8::codePoints(text);
    // Text too short for both ends stays whole; 12 characters, limit 10, keep 3 give "abc...jkl".
    if (characters.size() <= limit || 2 * keep >= characters.size()) return std::string(text);
    std::string shortened;
    for (std::size_t i = 0; i < keep; ++i) shortened += characters[i];
    shortened += "...";
    for (std::size_t i = characters.size() - keep; i < characters.size(); ++i)
        shortened += characters[i];
    return shortened;
}

}  // namespace corvanella
