#pragma once
// Text put into a page script as data: the inside of a quoted script string literal, in plain
// ASCII, that reads back as exactly the text given. Quotes, backslashes, line breaks (U+2028 and
// U+2029 included), every other control character and every non-ASCII character are escaped,
// and "<" too, so that the literal can neither end early nor close a script element around it.
// Malformed UTF-8 reads as U+FFFD. Any thread.

#include <string>
#include <string_view>

namespace corvanella {

std::string scriptStringLiteralContent(std::string_view text);

}  // namespace corvanella
