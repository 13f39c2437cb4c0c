#pragma once
// A range of a control's text, counted in bytes of its UTF-8 text (the platform counts UTF-16
// units; the system's code works on UTF-8 strings).

#include <cstddef>

namespace platform::ui {

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

}  // namespace platform::ui
