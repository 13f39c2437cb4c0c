#pragma once
// What the Files screen shows of a folder, read from the file system: the rows of one folder
// and the records it makes for single files and folders that notifications announce. Paths are
// Documents-relative ("" for Documents itself). Any thread; a listing stops within one entry
// once the calling worker is cancelled.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "filemanager/FileRecords.h"
#include "platform/foundation/FileManager.h"

namespace corvanella::folderlisting {

// The type code of a listed name, and whether a download still writes it: "song.mp3.download"
// has the type of mp3.
struct ListedType {
    std::int32_t type = 0;
    bool beingDownloaded = false;
};
ListedType typeOfListedName(std::string_view name);

// The entries of a playlist file's array; 0 for a file that holds no array.
std::int64_t playlistEntryCount(const std::string& absolutePath);

// A Documents-relative folder path joined with a name ("" + "a" is "a").
std::string joinedPath(const std::string& folderPath, const std::string& name);
// Documents joined with a relative path.
std::string absolutePath(std::string_view relativePath);
// Whether a path that came with a notification names something below Documents: relative, and
// without "." or ".." components ("" names Documents itself).
bool isDocumentsRelativePath(std::string_view path);

// The row of the file `name` in `folderPath`; attributes that could not be read give no dates
// and size 0. A playlist's size is its entry count.
std::shared_ptr<FileItem> fileItemWithAttributes(
    const std::string& folderPath, const std::string& name,
    const std::optional<platform::fnd::FileAttributes>&);
std::shared_ptr<FileItem> readFileItem(const std::string& folderPath, const std::string& name);
// The row of the folder `name` in `parentPath`, with the number of its entries.
std::shared_ptr<FolderItem> folderItemWithAttributes(
    const std::string& parentPath, const std::string& name,
    const std::optional<platform::fnd::FileAttributes>&);
// The record of a folder to show: its last component as its name ("Files" for Documents), its
// path, entry count and dates.
std::shared_ptr<FolderItem> folderItemForPath(const std::string& path);

// The rows of a folder in file-system order. At Documents an empty "Inbox" folder is left out.
// A folder that cannot be read lists as empty; nothing when the calling worker was cancelled.
std::optional<FileRecords> listFolder(const std::string& folderPath);

}  // namespace corvanella::folderlisting
