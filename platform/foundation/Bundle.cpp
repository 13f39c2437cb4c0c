/*
 * Finds shipped resources under one folder chosen when the main bundle is first used, searching
 * that folder and then each of its direct sub-folders.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace platform::fnd {

Bundle& Bundle::mainBundle() {
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() {
    // An unset or empty variable falls back to the build-time folder.
    if (const char* path = std::getenv("CORVANELLA_RESOURCES"); path && *path)
        resourcePath_ = path;
    else
        resourcePath_ = CORVANELLA_RESOURCES_DIR;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name,
                                                   const std::string& type) const {
    // Names with a slash are refused, so a lookup reaches only the folder and its first level of
    // sub-folders.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") == 0)
        return std::nullopt;
    const std::string file = type.empty() ? name : name + "." + type;
    const auto isFile = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    };
    if (const std::string path = resourcePath_ + "/" + file; isFile(path)) return path;
    // The shipped folder is sorted into sub-folders; a bundle is flat, so names are unique.
    std::error_code error;
    // With the error_code overload, a missing folder ends the search with no match instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(resourcePath_, error)) {
        if (!entry.is_directory(error)) continue;
        if (const std::string path = entry.path().string() + "/" + file; isFile(path)) return path;
    }
    return std::nullopt;
}

std::string Bundle::version() const { return CORVANELLA_VERSION; }

}  // namespace platform::fnd
