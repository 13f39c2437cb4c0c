/*
 * Rebuilds an archive entry name as a "/"-joined path of its usable components, splitting on "/"
 * and "\" and dropping empty, "." and ".." components and a leading drive.
 */
#include "filemanager/archives/ArchiveEntryName.h"

#include <cctype>

namespace corvanella {

namespace {

// Exactly a letter and a colon, such as "C:"; "C:x" is not a drive.
bool isDrive(std::string_view component) {
    return component.size() == 2 && component[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(component[0]));
}

}  // namespace

std::optional<std::string> archiveEntryRelativePath(std::string_view entryName) {
    if (entryName.find('\0') != std::string_view::npos) return std::nullopt;
    std::string path;
    bool leading = true;
    std::size_t start = 0;
    // "<=" also visits the text after the last separator, which is empty when the name ends in
    // one.
    while (start <= entryName.size()) {
        const auto end = entryName.find_first_of("/\\", start);
        const auto stop = end == std::string_view::npos ? entryName.size() : end;
        const std::string_view component = entryName.substr(start, stop - start);
        start = stop + 1;
        if (component.empty() || component == "." || component == "..") continue;
        // Only the first non-empty component can be a drive: "C:\x" gives "x", while "a/C:/x"
        // keeps "a/C:/x".
        const bool drive = leading && isDrive(component);
        leading = false;
        if (drive) continue;
        if (!path.empty()) path += '/';
        path += component;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace corvanella
