#pragma once
// The main bundle's string lookup. The program ships no translations: the key, which is the
// English text, is the answer.

#include <string>
#include <string_view>

namespace platform::ui {

inline std::string localizedString(std::string_view key) {
    return std::string(key);
}

}  // namespace platform::ui
