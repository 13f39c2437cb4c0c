/*
 * Builds the Files screen's row records from the file system under Documents. Relative paths are
 * joined with joinedPath and made absolute with absolutePath before each file-system call.
 * fileItemWithAttributes and folderItemWithAttributes fill records from attributes that an
 * enumeration already supplies, while readFileItem and folderItemForPath read the attributes
 * themselves. listFolder walks one folder, turns each entry into a folder or file row and polls
 * the current thread for cancellation before each entry.
 */
#include "filemanager/FolderListing.h"

#include "filemanager/FileTypeGroups.h"
#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Thread.h"

namespace corvanella::folderlisting {

namespace fnd = platform::fnd;

namespace {

constexpr const char* kDocumentsTitle = "Files";
// Where other applications' files arrive.
constexpr const char* kInboxName = "Inbox";

}  // namespace

ListedType typeOfListedName(std::string_view name) {
    const std::string extension = fnd::pathExtension(name);
    // The type comes from the extension under ".download": "a.zip.download" becomes "a.zip", so
    // "zip" is looked up. For "x.download" the inner extension is empty.
    if (extension == "download") {
        const std::string inner = fnd::pathExtension(fnd::stringByDeletingPathExtension(name));
        return {FileManager::getFileTypeForExtension(inner), true};
    }
    return {FileManager::getFileTypeForExtension(extension), false};
}

std::int64_t playlistEntryCount(const std::string& absolutePath) {
    const auto entries = fnd::readArrayFromFile(absolutePath);
    // A file that cannot be read as an array counts as 0 entries rather than failing.
    return entries ? static_cast<std::int64_t>(entries->size()) : 0;
}

std::string joinedPath(const std::string& folderPath, const std::string& name) {
    // "docs" + "a.txt" gives "docs/a.txt"; an empty folder path means Documents itself, so no "/"
    // is put in front.
    return folderPath.empty() ? name : folderPath + "/" + name;
}

std::string absolutePath(std::string_view relativePath) {
    // The path is appended unchecked; "" yields the Documents path with a trailing "/".
    return FileManager::getDocumentsFolderPath() + "/" + std::string(relativePath);
}

bool isDocumentsRelativePath(std::string_view path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    // Any "." or ".." component refuses the path, so "a/../b" is refused even though it resolves
    // inside Documents.
    for (const auto& component : fnd::pathComponents(path))
        if (component == "." || component == "..") return false;
    return true;
}

std::shared_ptr<FileItem> fileItemWithAttributes(
    const std::string& folderPath, const std::string& name,
    const std::optional<fnd::FileAttributes>& attributes) {
    auto item = std::make_shared<FileItem>();
    item->setName(name);
    const ListedType listed = typeOfListedName(name);
    item->setIsBeingDownloadedFlag(listed.beingDownloaded);
    item->setType(listed.type);
    item->setFolderPath(folderPath);
    // Without attributes, size and dates keep FileItem's defaults.
    if (!attributes) return item;
    // Playlists are opened and parsed again to count their entries, so each playlist row costs a
    // file read.
    item->setSize(isPlaylistType(listed.type)
                      ? playlistEntryCount(absolutePath(joinedPath(folderPath, name)))
                      : attributes->size);
    item->setDateCreated(attributes->creationDate);
    item->setDateModified(attributes->modificationDate);
    return item;
}

std::shared_ptr<FileItem> readFileItem(const std::string& folderPath, const std::string& name) {
    return fileItemWithAttributes(
        folderPath, name,
        fnd::FileManager::attributesOfItemAtPath(absolutePath(joinedPath(folderPath, name))));
}

std::shared_ptr<FolderItem> folderItemWithAttributes(
    const std::string& parentPath, const std::string& name,
    const std::optional<fnd::FileAttributes>& attributes) {
    auto item = std::make_shared<FolderItem>();
    item->setName(name);
    const std::string path = joinedPath(parentPath, name);
    item->setFolderPath(path);
    // Each folder row costs one extra directory read, and the count is narrowed to 32 bits.
    item->setSubItemsCount(
        static_cast<std::int32_t>(fnd::FileManager::numberOfEntriesAtPath(absolutePath(path))));
    if (attributes) {
        item->setDateCreated(attributes->creationDate);
        item->setDateModified(attributes->modificationDate);
    }
    return item;
}

std::shared_ptr<FolderItem> folderItemForPath(const std::string& path) {
    auto item = std::make_shared<FolderItem>();
    // Documents has an empty path and so no last component; it gets the fixed title instead.
    item->setName(path.empty() ? std::string(kDocumentsTitle) : fnd::lastPathComponent(path));
    item->setFolderPath(path);
    const std::string absolute = absolutePath(path);
    item->setSubItemsCount(
        static_cast<std::int32_t>(fnd::FileManager::numberOfEntriesAtPath(absolute)));
    if (const auto attributes = fnd::FileManager::attributesOfItemAtPath(absolute)) {
        item->setDateCreated(attributes->creationDate);
        item->setDateModified(attributes->modificationDate);
    }
    return item;
}

std::optional<FileRecords> listFolder(const std::string& folderPath) {
    FileRecords rows;
    // The thread is taken once here, and the callback checks it before handling each entry.
    const fnd::Thread& thread = fnd::Thread::current();
    const std::string absolute = absolutePath(folderPath);
    bool cancelled = false;
    fnd::FileManager::enumerateDirectoryAtPath(
        absolute, [&](const std::string& name, const std::optional<fnd::FileAttributes>& attrs) {
            if (thread.isCancelled()) {
                cancelled = true;
                // Returning false stops the enumeration; the flag tells this stop apart from a
                // normal end.
                return false;
            }
            // Entries that isJobTemporaryAtPath flags are left out of the rows.
            if (fnd::isJobTemporaryAtPath(absolute + "/" + name)) return true;
            // An entry whose attributes could not be read is listed as a file, since only the
            // Directory type makes a folder row.
            if (attrs && attrs->type == fnd::FileAttributes::Type::Directory) {
                auto folder = folderItemWithAttributes(folderPath, name, attrs);
                // Only an empty Inbox at the top level is hidden; an Inbox with entries, or one in
                // a subfolder, is listed.
                const bool emptyInbox =
                    folderPath.empty() && name == kInboxName && folder->subItemsCount() == 0;
                if (!emptyInbox) rows.emplace_back(std::move(folder));
                return true;
            }
            rows.emplace_back(fileItemWithAttributes(folderPath, name, attrs));
            return true;
        });
    // The second check catches a cancellation that came after the last entry, so that listing
    // returns nothing too.
    if (cancelled || thread.isCancelled()) return std::nullopt;
    return rows;
}

}  // namespace corvanella::folderlisting
