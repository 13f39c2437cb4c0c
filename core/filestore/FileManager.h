#pragma once
// The file store: where the user's files and the application's own files lie, the type code of
// a file from its extension (and from it the MIME type and icons), free names inside a folder,
// and listings, search and measures of folders. Every operation is class-level and reads the
// file system anew (no index, no cache), except the icon images, which the shared instance
// loads once.
//
// Threads: any. The long walks (path listing, playlist scan, name search, folder size) stop
// within one entry once the calling worker thread is cancelled.
//
// Names that come from outside pass through safeFileName before they are joined to a folder,
// and every path built from them is checked to lie under that folder.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/filestore/FileItem.h"
#include "core/filestore/FolderItem.h"

namespace platform::ui {
class Image;
}

namespace corvanella {

using FileRecord = std::variant<std::shared_ptr<FolderItem>, std::shared_ptr<FileItem>>;

class FileManager {
  public:
    using ImageRef = std::shared_ptr<platform::ui::Image>;

    // Locations (absolute), read from the home folder at each request: the program fixes its
    // home before first use; tests give every case a home of its own.
    static std::string getRootFolderPath();
    static std::string getDocumentsFolderPath();
    static std::string getSettingsFolderPath();
    static std::string getAudioPlayListDBPath();
    static std::string getVideoPlayListDBPath();
    static std::optional<std::string> upOneLevelFromPath(const std::optional<std::string>& path);

    // Types and icons.
    static std::int32_t getFileTypeForExtension(std::string_view extension);
    static std::string getMIMETypeForFileItem(const FileItem& item);
    static std::string getIconFileNameForExtension(std::string_view extension);

    static FileManager& sharedInstance();
    ImageRef getIconImageForFileType(std::int32_t type) const;
    ImageRef getIconImageForExtension(std::string_view extension) const;
    const ImageRef& folderUpOneLevelImage() const { return folderUpOneLevelImage_; }
    const ImageRef& folderImage() const { return folderImage_; }
    const ImageRef& genericFileImage() const { return genericFileImage_; }
    const ImageRef& m4aFileImage() const { return m4aFileImage_; }
    const ImageRef& mp3FileImage() const { return mp3FileImage_; }
    const ImageRef& m4rFileImage() const { return m4rFileImage_; }
    const ImageRef& wavFileImage() const { return wavFileImage_; }
    const ImageRef& aacFileImage() const { return aacFileImage_; }
    const ImageRef& diskImageFileImage() const { return diskImageFileImage_; }
    const ImageRef& excelFileImage() const { return excelFileImage_; }
    const ImageRef& appFileImage() const { return appFileImage_; }
    const ImageRef& htmlFileImage() const { return htmlFileImage_; }
    const ImageRef& videoFileImage() const { return videoFileImage_; }
    const ImageRef& imageFileImage() const { return imageFileImage_; }
    const ImageRef& pagesFileImage() const { return pagesFileImage_; }
    const ImageRef& numbersFileImage() const { return numbersFileImage_; }
    const ImageRef& pdfFileImage() const { return pdfFileImage_; }
    const ImageRef& powerPointFileImage() const { return powerPointFileImage_; }
    const ImageRef& rtfFileImage() const { return rtfFileImage_; }
    const ImageRef& textFileImage() const { return textFileImage_; }
    const ImageRef& vcardFileImage() const { return vcardFileImage_; }
    const ImageRef& wordFileImage() const { return wordFileImage_; }
    const ImageRef& zipFileImage() const { return zipFileImage_; }
    const ImageRef& rarFileImage() const { return rarFileImage_; }
    const ImageRef& playlistFileImage() const { return playlistFileImage_; }

    // Outside names: one path component, or nothing when none can be made ("", ".", "..",
    // NUL). A name with folders keeps its last component.
    static std::optional<std::string> safeFileName(std::string_view name);
    // `folder`/`name` when `name` is one safe component and the result lies inside `folder`.
    static std::optional<std::string> pathInFolder(std::string_view folder, std::string_view name);

    // Free names; `path` is the absolute folder. The answer is always one path component, and
    // one a property list holds as it stands (what it cannot hold becomes U+FFFD), so that a
    // stored list records the very name on disk.
    static std::string getValidFileNameForFileNamePath(std::string_view fileName,
                                                       std::string_view path);
    static std::string getValidFolderNameForFolderPath(std::string_view folderName,
                                                       std::string_view path);
    static std::string getValidDownloadFileNameForFileNamePath(std::string_view fileName,
                                                               std::string_view path);

    // Listings and search; relative folder paths, nil meaning Documents.
    static std::vector<FileRecord> getItemsArrayForNamePath(std::string_view searchText,
                                                            const std::optional<std::string>& path);
    static std::vector<std::string> getFilePathsForFolderParentFolderPathTotalSize(
        std::string_view folder, std::string_view parentFolderPath, std::int64_t& totalSize);
    static std::vector<std::string> getPhotoItemsForPath(const std::optional<std::string>& path);
    static std::vector<std::string> getAudioItemsForPath(const std::optional<std::string>& path);
    static std::vector<std::string> getVideoItemsForPath(const std::optional<std::string>& path);
    // Exactly two arrays: audio playlists, then video playlists.
    static std::vector<std::vector<std::string>> getPlaylistsForPath(
        const std::optional<std::string>& path);

    // Measures and text.
    static std::int64_t folderSize(std::string_view absoluteFolderPath);  // -1 when cancelled
    static std::int64_t getTotalDiskSpaceInBytes();                       // -1 on failure
    static std::int64_t getTotalFreeDiskSpaceInBytes();                   // -1 on failure
    static std::string convertBytesToString(std::int64_t bytes);

    // Deleting and the playlist registries.
    static bool deleteFileItem(const FileRecord& item);
    static void moveItemsFromAudioPlaylistToPath(
        const std::vector<std::shared_ptr<FileItem>>& moved, std::string_view destinationFolder);
    static void moveItemsFromVideoPlaylistToPath(
        const std::vector<std::shared_ptr<FileItem>>& moved, std::string_view destinationFolder);
    static void removeItemsFromAudioPlaylist(const std::vector<std::shared_ptr<FileItem>>& deleted);
    static void removeItemsFromVideoPlaylist(const std::vector<std::shared_ptr<FileItem>>& deleted);

  private:
    FileManager() = default;
    void setup();
    static ImageRef FileManager::*iconPropertyForFileType(std::int32_t type);

    ImageRef folderUpOneLevelImage_, folderImage_, genericFileImage_, m4aFileImage_, mp3FileImage_,
        m4rFileImage_, wavFileImage_, aacFileImage_, diskImageFileImage_, excelFileImage_,
        appFileImage_, htmlFileImage_, videoFileImage_, imageFileImage_, pagesFileImage_,
        numbersFileImage_, pdfFileImage_, powerPointFileImage_, rtfFileImage_, textFileImage_,
        vcardFileImage_, wordFileImage_, zipFileImage_, rarFileImage_, playlistFileImage_;
};

}  // namespace corvanella
