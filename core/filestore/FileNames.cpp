// Free names inside a folder, and the one place where names from outside are made safe.
#include "core/filestore/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// What an outside name that reduces to nothing is called.
constexpr const char* kUnnamed = "Untitled";

bool entryExists(std::string_view folder, const std::string& name) {
    const auto path = FileManager::pathInFolder(folder, name);
    return path && fnd::FileManager::fileExistsAtPath(*path);
}

std::string numbered(const std::string& stem, int n) {
    return fnd::formatString("%@ (%d)", {stem, n});
}

std::string withExtension(const std::string& stem, const std::string& extension) {
    return extension.empty() ? stem : stem + "." + extension;
}

}  // namespace

std::optional<std::string> FileManager::safeFileName(std::string_view name) {
    return fnd::safePathComponent(name);
}

std::optional<std::string> FileManager::pathInFolder(std::string_view folder,
                                                     std::string_view name) {
    return fnd::childPath(folder, name);
}

std::string FileManager::getValidFileNameForFileNamePath(std::string_view fileName,
                                                         std::string_view path) {
    const std::string name = safeFileName(fileName).value_or(kUnnamed);
    const std::string extension = fnd::pathExtension(name);
    const std::string base = fnd::stringByDeletingPathExtension(name);
    std::string candidate = name;
    for (int n = 1; entryExists(path, candidate); ++n)
        candidate = withExtension(numbered(base, n), extension);
    return candidate;
}

std::string FileManager::getValidFolderNameForFolderPath(std::string_view folderName,
                                                         std::string_view path) {
    const std::string name = safeFileName(folderName).value_or(kUnnamed);
    std::string candidate = name;
    for (int n = 1; entryExists(path, candidate); ++n) candidate = numbered(name, n);
    return candidate;
}

std::string FileManager::getValidDownloadFileNameForFileNamePath(std::string_view fileName,
                                                                 std::string_view path) {
    const std::string name = safeFileName(fileName).value_or(kUnnamed);
    const std::string lastExtension = fnd::pathExtension(name);
    const std::string finalName = fnd::stringByDeletingPathExtension(name);
    const std::string innerExtension = fnd::pathExtension(finalName);
    const std::string stem = fnd::stringByDeletingPathExtension(finalName);
    for (int n = 0;; ++n) {
        const std::string candidateStem = n == 0 ? stem : numbered(stem, n);
        const std::string candidateFinal = withExtension(candidateStem, innerExtension);
        const std::string candidateTemp = withExtension(candidateFinal, lastExtension);
        if (!entryExists(path, candidateFinal) && !entryExists(path, candidateTemp))
            return candidateTemp;
    }
}

}  // namespace corvanella
