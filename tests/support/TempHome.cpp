/*
 * Creates the home with mkdtemp and fills in its standard folders. CORVANELLA_HOME is then pointed
 * at it for the whole process, overwriting any earlier value. The destructor removes the folder
 * and everything in it.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace corvanella::test {

TempHome::TempHome(Settings settings) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvanella-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary home");
    root_ = pattern;
    // create_directories also makes Library, the parent of Preferences and Caches.
    for (const char* sub : {"Documents", "Library/Preferences", "Library/Caches", "tmp"})
        std::filesystem::create_directories(root_ / sub);
    if (settings == Settings::Present) std::filesystem::create_directories(this->settings());
    setenv("CORVANELLA_HOME", root_.c_str(), 1);
}

TempHome::~TempHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempHome::writeFile(const std::string& relativePath,
                                          const std::string& contents) const {
    // `relativePath` must be relative: operator/ with an absolute path drops root_.
    const auto path = root_ / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path;
}

std::string TempHome::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened yields an empty string.
    text << in.rdbuf();
    return text.str();
}

}  // namespace corvanella::test
