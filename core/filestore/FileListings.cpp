// Listings, the name search and folder size. Each walk reads one folder at a time in the order
// the file system gives, descends depth first (a folder before what it holds) and, where it is
// cancellable, stops within one entry once the calling worker is cancelled.
#include <functional>

#include "core/filestore/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Polled once before each entry by the cancellable walks; a true answer makes them unwind and
// report false.
bool cancelled() {
    return fnd::Thread::current().isCancelled();
}

struct Entry {
    std::string name;
    bool isFolder = false;
    std::int64_t size = 0;
};

// An entry whose attributes cannot be read counts as a file of size 0.
Entry readEntry(const std::string& folder, const std::string& name) {
    Entry entry{name};
    // A failed attribute read leaves isFolder false and size 0, so the entry counts as an empty
    // file and is never descended into.
    if (const auto attributes = fnd::FileManager::attributesOfItemAtPath(folder + "/" + name)) {
        entry.isFolder = attributes->type == fnd::FileAttributes::Type::Directory;
        entry.size = attributes->size;
    }
    return entry;
}

// A nil or empty relative path gives the Documents folder with a trailing "/".
std::string documentsPath(const std::optional<std::string>& relative) {
    return FileManager::getDocumentsFolderPath() + "/" + relative.value_or("");
}

// Visits every entry below the Documents-relative `folder`; `visit` gets the entry's folder
// (relative) and answers nothing. Answers false when it stopped for cancellation.
using Visitor = std::function<void(const std::string& folder, const Entry& entry)>;

// Sizes are not read: the walks that use this only need names and kinds.
bool walk(const std::string& folder, bool cancellable, const Visitor& visit) {
    const std::string absolute = documentsPath(folder);
    for (const auto& listed : fnd::FileManager::contentsOfDirectoryWithKindsAtPath(absolute)) {
        // Checked before each entry, so a cancelled walk visits nothing further. Walks started
        // with cancellable false, such as the extension listings, always run to the end.
        if (cancellable && cancelled()) return false;
        // The skip comes before descent, so a job temporary that is a folder hides everything
        // inside it too.
        if (fnd::isJobTemporaryAtPath(absolute + "/" + listed.name)) continue;
        const Entry entry{listed.name, listed.isDirectory};
        // The folder is visited before its contents. A false from the nested walk is returned at
        // once, so one cancellation stops every level.
        visit(folder, entry);
        if (entry.isFolder &&
            !walk(fnd::stringByAppendingPathComponent(folder, entry.name), cancellable, visit))
            return false;
    }
    return true;
}

bool extensionContainsAny(const std::string& name, std::initializer_list<const char*> needles) {
    // Only the last extension is tested, so "clip.mp4.download" is checked against "download", not
    // "mp4".
    const std::string extension = fnd::pathExtension(name);
    for (const char* needle : needles)
        if (fnd::containsFolded(extension, needle)) return true;
    return false;
}

std::vector<std::string> filesWhoseExtensionContains(const std::optional<std::string>& path,
                                                     std::initializer_list<const char*> needles) {
    std::vector<std::string> found;
    // Not cancellable, and only files are collected; folders are walked but never listed. Each
    // result is the Documents-relative path of the file.
    walk(path.value_or(""), false, [&](const std::string& folder, const Entry& entry) {
        if (!entry.isFolder && extensionContainsAny(entry.name, needles))
            found.push_back(fnd::stringByAppendingPathComponent(folder, entry.name));
    });
    return found;
}

std::shared_ptr<FileItem> searchedFile(const std::string& folder, const Entry& entry) {
    auto item = std::make_shared<FileItem>();
    item->setName(entry.name);
    item->setFolderPath(folder);
    item->setSize(entry.size);
    const std::string extension = fnd::pathExtension(entry.name);
    // A ".download" name marks a file still being fetched. It is flagged and typed by its inner
    // extension, e.g. "song.mp3.download" is typed as "mp3".
    const bool growing = extension == "download";
    item->setIsBeingDownloadedFlag(growing);
    item->setType(FileManager::getFileTypeForExtension(
        growing ? fnd::pathExtension(fnd::stringByDeletingPathExtension(entry.name)) : extension));
    return item;
}

std::shared_ptr<FolderItem> searchedFolder(const std::string& folder, const std::string& name) {
    auto item = std::make_shared<FolderItem>();
    item->setName(name);
    const std::string path = fnd::stringByAppendingPathComponent(folder, name);
    item->setFolderPath(path);
    // Counts the raw directory listing with no job-temporary filter, unlike the search that finds
    // the folder.
    item->setSubItemsCount(static_cast<std::int32_t>(
        fnd::FileManager::contentsOfDirectoryAtPath(documentsPath(path)).size()));
    return item;
}

// The search leaves hidden entries out at the Documents folder only.
bool search(const std::string& folder, const fnd::FoldedSearch& text,
            std::vector<FileRecord>& found) {
    const std::string absolute = documentsPath(folder);
    for (const auto& listed : fnd::FileManager::contentsOfDirectoryWithKindsAtPath(absolute)) {
        if (cancelled()) return false;
        const std::string& name = listed.name;
        // Job temporaries are skipped at every depth, while dot-names are skipped only at the top
        // level, where folder is empty.
        if ((folder.empty() && name.starts_with(".")) || fnd::isJobTemporaryAtPath(absolute + "/" + name))
            continue;
        const bool matches = text.foundIn(name);
        // A folder is descended whether or not its own name matches, so matches inside
        // non-matching folders are found. A matching folder is appended before anything found
        // inside it.
        if (listed.isDirectory) {
            if (matches) found.emplace_back(searchedFolder(folder, name));
            if (!search(fnd::stringByAppendingPathComponent(folder, name), text, found))
                return false;
        } else if (matches) {
            // Only matching files pay for an attribute read, which supplies the size shown in the
            // result.
            found.emplace_back(searchedFile(folder, readEntry(absolute, name)));
        }
    }
    return true;
}

// Adds into total by reference, counting each folder's own attribute size as well as its contents,
// with no temporary filter. After a cancellation, total holds a partial sum that folderSize
// discards.
bool sumSizes(const std::string& absoluteFolder, std::int64_t& total) {
    for (const auto& name : fnd::FileManager::contentsOfDirectoryAtPath(absoluteFolder)) {
        if (cancelled()) return false;
        const Entry entry = readEntry(absoluteFolder, name);
        total += entry.size;
        if (entry.isFolder && !sumSizes(absoluteFolder + "/" + name, total)) return false;
    }
    return true;
}

}  // namespace

std::vector<FileRecord> FileManager::getItemsArrayForNamePath(
    std::string_view searchText, const std::optional<std::string>& path) {
    std::vector<FileRecord> found;
    // Empty search text yields an empty result without touching the file system.
    if (searchText.empty()) return found;
    // The false that search returns on cancellation is ignored, so a cancelled search still
    // returns what it found before stopping.
    search(path.value_or(""), fnd::FoldedSearch(searchText), found);
    return found;
}

// Paths are relative to parentFolderPath and begin with folder. Example: folder "A" holding file b
// and subfolder c gives "A/b", then "A/c/" and c's contents. totalSize is added to, not reset, and
// counts files only. A cancelled listing returns the partial list.
std::vector<std::string> FileManager::getFilePathsForFolderParentFolderPathTotalSize(
    std::string_view folder, std::string_view parentFolderPath, std::int64_t& totalSize) {
    std::vector<std::string> paths;
    // Held in a std::function so the lambda can call itself for each subfolder.
    const std::function<bool(const std::string&)> list = [&](const std::string& relative) {
        const std::string absolute = std::string(parentFolderPath) + "/" + relative;
        for (const auto& name : fnd::FileManager::contentsOfDirectoryAtPath(absolute)) {
            if (cancelled()) return false;
            if (fnd::isJobTemporaryAtPath(absolute + "/" + name)) continue;
            const Entry entry = readEntry(absolute, name);
            const std::string entryPath = relative + "/" + name;
            if (!entry.isFolder) {
                paths.push_back(entryPath);
                totalSize += entry.size;
                continue;
            }
            // Folders get a trailing "/" and appear before their contents.
            paths.push_back(entryPath + "/");
            if (!list(entryPath)) return false;
        }
        return true;
    };
    list(std::string(folder));
    return paths;
}

std::vector<std::string> FileManager::getPhotoItemsForPath(const std::optional<std::string>& path) {
    return filesWhoseExtensionContains(path, {"png", "jpeg", "jpg"});
}

std::vector<std::string> FileManager::getAudioItemsForPath(const std::optional<std::string>& path) {
    return filesWhoseExtensionContains(path, {"mp3", "m4a", "wav", "caf", "aif"});
}

std::vector<std::string> FileManager::getVideoItemsForPath(const std::optional<std::string>& path) {
    return filesWhoseExtensionContains(path, {"mp4", "mov", "m4v"});
}

std::vector<std::vector<std::string>> FileManager::getPlaylistsForPath(
    const std::optional<std::string>& path) {
    // Always two lists: index 0 for audio (aplst) and index 1 for video (vplst). Because aplst is
    // tested first, a name matching both goes to audio. A cancelled scan returns the partial
    // lists.
    std::vector<std::vector<std::string>> playlists(2);
    walk(path.value_or(""), true, [&](const std::string& folder, const Entry& entry) {
        if (entry.isFolder) return;
        if (extensionContainsAny(entry.name, {"aplst"}))
            playlists[0].push_back(fnd::stringByAppendingPathComponent(folder, entry.name));
        else if (extensionContainsAny(entry.name, {"vplst"}))
            playlists[1].push_back(fnd::stringByAppendingPathComponent(folder, entry.name));
    });
    return playlists;
}

std::int64_t FileManager::folderSize(std::string_view absoluteFolderPath) {
    std::int64_t total = 0;
    // The -1 marks cancellation only, so it is never confused with an empty folder's 0.
    return sumSizes(std::string(absoluteFolderPath), total) ? total : -1;
}

}  // namespace corvanella
