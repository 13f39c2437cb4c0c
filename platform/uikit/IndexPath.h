#pragma once
// A row's address in a table: section and row.

#include <compare>
#include <cstddef>

namespace platform::ui {

struct IndexPath {
    std::size_t section = 0;
    std::size_t row = 0;

    static IndexPath indexPathForRowInSection(std::size_t row, std::size_t section) {
        return {section, row};
    }
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace platform::ui
