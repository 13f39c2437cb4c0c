// Locations, measures, deleting and the playlist registries.
#include "core/filestore/FileManager.h"

#include <cstdio>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Strings.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Both measures come from one query on the volume holding Documents. On failure, the error's
// domain and code are logged and -1 is returned, which both public callers pass on.
std::int64_t diskSpace(bool free) {
    fnd::Error error;
    const auto space =
        fnd::FileManager::freeAndTotalDiskSpace(FileManager::getDocumentsFolderPath(), &error);
    if (!space) {
        fnd::logLine(fnd::formatString("Error Obtaining File System Info: Domain = %@, Code = %ld",
                                       {error.domain, error.code}));
        return -1;
    }
    return free ? space->freeBytes : space->totalBytes;
}

using Edit = std::function<void(fnd::Value::Array& registry, std::size_t index)>;

// Finds, for each record in turn, the first registry entry naming it and applies `edit` to it;
// a registry that cannot be read is left alone.
void editRegistry(const std::string& registryPath,
                  const std::vector<std::shared_ptr<FileItem>>& records, const Edit& edit) {
    auto registry = fnd::readArrayFromFile(registryPath);
    // An unreadable registry is not rewritten at all.
    if (!registry) return;
    auto& entries = *registry;
    // An empty registry or an empty record list skips the search, but the file is still written
    // back as it was read.
    if (!entries.empty() && !records.empty()) {
        for (const auto& record : records) {
            // Records are matched on their Documents-relative path, so registry entries must be
            // stored in that same relative form to be found.
            const std::string path = record->getFilePath();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (const auto* text = entries[i].string(); text && *text == path) {
                    edit(entries, i);
                    // Only the first entry equal to each record's path is edited; later duplicates
                    // of the same path stay as they are.
                    break;
                }
            }
        }
    }
    // A write failure is only logged; callers get no result back.
    if (const auto error =
            fnd::writePropertyListToFile(registryPath, fnd::Value(std::move(*registry))))
        fnd::logLine("Cannot write playlist registry: " + error->localizedDescription);
}

void moveRegistryEntries(const std::string& registryPath,
                         const std::vector<std::shared_ptr<FileItem>>& moved,
                         std::string_view destinationFolder) {
    editRegistry(registryPath, moved, [&](fnd::Value::Array& entries, std::size_t i) {
        // Keeps the entry's last component under destinationFolder, e.g. "Music/a.mp3" moved to
        // "Mix" becomes "Mix/a.mp3".
        entries[i] = fnd::stringByAppendingPathComponent(
            destinationFolder, fnd::lastPathComponent(*entries[i].string()));
    });
}

void removeRegistryEntries(const std::string& registryPath,
                           const std::vector<std::shared_ptr<FileItem>>& deleted) {
    editRegistry(registryPath, deleted, [](fnd::Value::Array& entries, std::size_t i) {
        // editRegistry stops scanning right after each edit, so the indices shifted by this erase
        // are not used again in the same record's search.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    });
}

}  // namespace

// Read from the home directory on every call, so every path below follows a home change at once.
std::string FileManager::getRootFolderPath() {
    return fnd::homeDirectory();
}

std::string FileManager::getDocumentsFolderPath() {
    return getRootFolderPath() + "/Documents";
}

std::string FileManager::getSettingsFolderPath() {
    return getRootFolderPath() + "/Library/Settings";
}

// The registry files sit under the same Library/Settings folder that getSettingsFolderPath names.
std::string FileManager::getAudioPlayListDBPath() {
    return getRootFolderPath() + "/Library/Settings/adb.plist";
}

std::string FileManager::getVideoPlayListDBPath() {
    return getRootFolderPath() + "/Library/Settings/vdb.plist";
}

std::optional<std::string> FileManager::upOneLevelFromPath(const std::optional<std::string>& path) {
    // A nil path and "" (Documents itself) have no parent and both give nil.
    if (!path || path->empty()) return std::nullopt;
    return fnd::stringByDeletingLastPathComponent(*path);
}

std::int64_t FileManager::getTotalDiskSpaceInBytes() {
    return diskSpace(false);
}

std::int64_t FileManager::getTotalFreeDiskSpaceInBytes() {
    return diskSpace(true);
}

// Thresholds are binary multiples of 1024. Negative input, such as the -1 failure value, falls
// into the first branch and prints "-1 Bytes".
std::string FileManager::convertBytesToString(std::int64_t bytes) {
    // The quotient is taken in single precision, so 1,048,575 bytes read "1024.00 KB".
    const auto scaled = [bytes](float unit) { return static_cast<float>(bytes) * (1.0f / unit); };
    char text[64];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%lld Bytes", static_cast<long long>(bytes));
    else if (bytes < 1048576)
        std::snprintf(text, sizeof text, "%.2f KB", static_cast<double>(scaled(1024.0f)));
    else if (bytes < 1073741824)
        std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(scaled(1048576.0f)));
    else
        std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(scaled(1073741824.0f)));
    return text;
}

bool FileManager::deleteFileItem(const FileRecord& item) {
    const std::string documents = getDocumentsFolderPath();
    // Resolves the variant to an absolute path: a file's real file path or a folder's real folder
    // path. A null pointer gives an empty path, which is then refused.
    const std::string path = std::visit(
        [](const auto& record) -> std::string {
            if (!record) return {};
            if constexpr (std::is_same_v<std::decay_t<decltype(*record)>, FileItem>)
                return record->getRealFilePath();
            else
                return record->getRealFolderPath();
        },
        item);
    // Never the Documents folder itself, never anything outside it.
    if (path.empty() || !fnd::isPathInside(documents, path) ||
        fnd::standardizingPath(path) == fnd::standardizingPath(documents))
        return false;
    // Returns the removal's own result; the playlist registries are left for the remove functions
    // below.
    return fnd::FileManager::removeItemAtPath(path);
}

void FileManager::moveItemsFromAudioPlaylistToPath(
    const std::vector<std::shared_ptr<FileItem>>& moved, std::string_view destinationFolder) {
    // The audio and video variants differ only in which registry file they edit.
    moveRegistryEntries(getAudioPlayListDBPath(), moved, destinationFolder);
}

void FileManager::moveItemsFromVideoPlaylistToPath(
    const std::vector<std::shared_ptr<FileItem>>& moved, std::string_view destinationFolder) {
    moveRegistryEntries(getVideoPlayListDBPath(), moved, destinationFolder);
}

void FileManager::removeItemsFromAudioPlaylist(
    const std::vector<std::shared_ptr<FileItem>>& deleted) {
    removeRegistryEntries(getAudioPlayListDBPath(), deleted);
}

void FileManager::removeItemsFromVideoPlaylist(
    const std::vector<std::shared_ptr<FileItem>>& deleted) {
    removeRegistryEntries(getVideoPlayListDBPath(), deleted);
}

}  // namespace corvanella
