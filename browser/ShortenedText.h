#pragma once
// How the browser's sheets and alerts fit a long address into their title: its first and last
// characters around "...". Any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvanella {

// `text` when it has at most `limit` characters, else its first `keep` and last `keep`
// characters joined by "..." (characters are code points).
std::string shortenedText(std::string_view text, std::size_t limit, std::size_t keep);

}  // namespace corvanella
