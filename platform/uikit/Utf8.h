#pragma once
// UTF-8 steps shared by the text controls and the text metric: characters are Unicode code
// points; a malformed byte counts as one character of its own.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui::utf8 {

// Byte length of the code point that starts at `text[at]`.
std::size_t codePointLength(std::string_view text, std::size_t at);
std::size_t codePointCount(std::string_view text);
// The text cut into code points, each one a view into `text`.
std::vector<std::string_view> codePoints(std::string_view text);
// Byte length of the last code point; 0 for the empty text.
std::size_t lastCodePointLength(std::string_view text);
// Offers the characters one by one, as a keyboard's keystrokes; answers whether any was taken.
bool typeCharacters(std::string_view text, const std::function<bool(std::string)>& typeOne);

}  // namespace platform::ui::utf8
