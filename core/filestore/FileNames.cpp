// Free names inside a folder, and the one place where names from outside are made safe.
#include "core/filestore/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// What an outside name that reduces to nothing is called.
constexpr const char* kUnnamed = "Untitled";
// The longest name, in bytes, that the file systems the store lives on take.
constexpr std::size_t kLongestName = 255;

bool entryExists(std::string_view folder, const std::string& name) {
    const auto path = FileManager::pathInFolder(folder, name);
    return path && fnd::FileManager::fileExistsAtPath(*path);
}

std::string numbered(const std::string& stem, int n) {
    return fnd::formatString("%@ (%d)", {stem, n});
}

// `stem` cut at a character boundary so that it and `restBytes` more fit in one name.
std::string fittedStem(const std::string& stem, std::size_t restBytes) {
    if (stem.size() + restBytes <= kLongestName) return stem;
    std::size_t length = restBytes < kLongestName ? kLongestName - restBytes : 0;
    while (length > 0 && (static_cast<unsigned char>(stem[length]) & 0xc0) == 0x80) --length;
    return stem.substr(0, length);
}

// A name made of `stem` and what follows it, the stem shortened when the whole is too long
// for the file system; the shortening is logged.
std::string fittedName(const std::string& stem, const std::string& rest) {
    const std::string fitted = fittedStem(stem, rest.size());
    if (fitted.size() == stem.size()) return stem + rest;
    fnd::logLine(fnd::formatString("The name \"%@%@\" is too long; it is shortened to \"%@%@\"",
                                   {stem, rest, fitted, rest}));
    return fitted + rest;
}

// A new name: one safe component, and one that the stored lists (the download list, the playlist
// registries) can hold as it stands, since their text cannot hold every byte string: what it
// cannot (invalid UTF-8, U+FFFE) is U+FFFD on disk as well, so the name on disk is the name
// recorded.
std::string storableName(std::string_view name) {
    return fnd::replacingCharactersXmlCannotHold(FileManager::safeFileName(name).value_or(kUnnamed),
                                                 "\uFFFD");
}

// ".extension", or nothing.
std::string dotted(const std::string& extension) {
    return extension.empty() ? std::string() : "." + extension;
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
    const std::string name = storableName(fileName);
    const std::string extension = dotted(fnd::pathExtension(name));
    const std::string base = fnd::stringByDeletingPathExtension(name);
    std::string candidate = fittedName(base, extension);
    for (int n = 1; entryExists(path, candidate); ++n)
        candidate = fittedName(base, fnd::formatString(" (%d)", {n}) + extension);
    return candidate;
}

std::string FileManager::getValidFolderNameForFolderPath(std::string_view folderName,
                                                         std::string_view path) {
    const std::string name = storableName(folderName);
    std::string candidate = name;
    for (int n = 1; entryExists(path, candidate); ++n) candidate = numbered(name, n);
    return candidate;
}

std::string FileManager::getValidDownloadFileNameForFileNamePath(std::string_view fileName,
                                                                 std::string_view path) {
    const std::string name = storableName(fileName);
    const std::string lastExtension = dotted(fnd::pathExtension(name));
    const std::string finalName = fnd::stringByDeletingPathExtension(name);
    const std::string innerExtension = dotted(fnd::pathExtension(finalName));
    const std::string stem = fnd::stringByDeletingPathExtension(finalName);
    for (int n = 0;; ++n) {
        // The temporary name must fit too, so the stem gives way to both extensions.
        const std::string number = n == 0 ? std::string() : fnd::formatString(" (%d)", {n});
        const std::string candidateTemp = fittedName(stem, number + innerExtension + lastExtension);
        const std::string candidateFinal =
            candidateTemp.substr(0, candidateTemp.size() - lastExtension.size());
        if (!entryExists(path, candidateFinal) && !entryExists(path, candidateTemp))
            return candidateTemp;
    }
}

}  // namespace corvanella
