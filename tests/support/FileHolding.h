#pragma once
// Finds what a program left on disk: the first file under a folder whose bytes hold a text.

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TempHome.h"

namespace corvanella::test {

// Folders that a program removes meanwhile are passed over.
inline std::optional<std::filesystem::path> fileHolding(const std::filesystem::path& folder,
                                                        const std::string& text) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (!entry->is_regular_file(ignored)) continue;
        if (TempHome::readFile(entry->path()).find(text) != std::string::npos) return entry->path();
    }
    return std::nullopt;
}

}  // namespace corvanella::test
