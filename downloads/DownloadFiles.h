#pragma once
// Where a download's file lies, and how changes of it are announced to the Files screen. A download
// fills "<name>.download" in its folder and takes its final name only when the body is complete.
// Records come from outside (the list file, the browser, the dialog), so every path handed to the
// file system is checked to lie inside Documents first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanella {

class FileItem;

inline constexpr std::string_view kTemporaryDownloadExtension = "download";

// The length of the control character (C0, DEL or C1, in UTF-8) at the front of `text`; 0 when
// it starts with another character.
std::size_t controlCharacterLength(std::string_view text);

// The one rule for every name the engine writes into the store: no control character reaches
// a file name. Each run of them inside a name becomes one blank; those at both ends go.
std::string downloadFileName(std::string_view name);

bool hasTemporaryDownloadExtension(std::string_view name);
// The name without one trailing ".download"; other names unchanged.
std::string nameWithoutTemporaryDownloadExtension(std::string_view name);

// The record's folder and file as absolute paths, when its folder lies in (or is) Documents and
// its name is one path component; nullopt otherwise.
std::optional<std::string> downloadFolderPath(const FileItem& item);
std::optional<std::string> downloadFilePath(const FileItem& item);

// The size of the regular file at `path`; nullopt when there is none.
std::optional<std::int64_t> regularFileSize(const std::string& path);

// "FileAdded" with [parent folder, folder, file path], all relative to Documents.
void postFileAdded(const FileItem& item);
// "FileModified_String" with [folder, old name, new name].
void postFileModified(const FileItem& item, const std::string& oldName);

}  // namespace corvanella
