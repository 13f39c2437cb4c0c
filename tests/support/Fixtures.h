#pragma once
// The stored test files beside the source tree (CORVANELLA_FIXTURES_DIR, which every test
// program is built with). A fixture that is missing fails the test that asked for it, naming
// its path, instead of the test reading nothing and going on.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvanella::test {

// The path of the fixture `relative` ("zip/nested.zip"); throws when nothing is there, which
// the test framework reports as the test's failure with the path.
inline std::filesystem::path fixturePath(std::string_view relative) {
    const auto path = std::filesystem::path(CORVANELLA_FIXTURES_DIR) / relative;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw std::runtime_error("missing test fixture: " + path.string());
    return path;
}

}  // namespace corvanella::test
