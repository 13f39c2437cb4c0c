/*
 * Makes one temporary home per process, points CORVANELLA_HOME at it and removes it when the
 * program exits; fresh() creates it on its first call, and on every call it empties Documents,
 * Library/Settings and Library/Preferences, makes Library/Caches and tmp, and resets the user
 * defaults.
 */
#include "tests/support/media/MediaTestHome.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/foundation/UserDefaults.h"

namespace corvanella::test {

namespace {

// A function-local static, because the atexit callback captures nothing and must still find the
// path.
std::filesystem::path& homeToRemove() {
    static std::filesystem::path path;
    return path;
}

}  // namespace

MediaTestHome::MediaTestHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvanella-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary home");
    root_ = pattern;
    setenv("CORVANELLA_HOME", root_.c_str(), 1);
    // Removed when the program ends.
    homeToRemove() = root_;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(homeToRemove(), ignored);
    });
}

MediaTestHome& MediaTestHome::fresh() {
    // Made on the first call and never deleted, so every later call gets the same root.
    static auto* const home = new MediaTestHome();
    platform::fnd::UserDefaults::resetStandardUserDefaults();
    for (const auto& folder :
         {home->documents(), home->settings(), home->root_ / "Library" / "Preferences"}) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder);
    }
    for (const char* sub : {"Library/Caches", "tmp"})
        std::filesystem::create_directories(home->root_ / sub);
    return *home;
}

std::string MediaTestHome::document(const std::string& relativePath) const {
    const auto path = documents() / relativePath;
    std::filesystem::create_directories(path.parent_path());
    return path.string();
}

}  // namespace corvanella::test
