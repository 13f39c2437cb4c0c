/*
 * Helpers for a download's file, which are kept pure apart from the file-system query and the
 * notifications. Names lose control characters and gain or lose the ".download" suffix. A record's
 * folder and file are resolved to absolute paths only when they stay inside Documents.
 * regularFileSize reports a file's size and is the check DownloadBody makes before each write. The
 * Files screen hears of added or renamed files through the default notification center.
 */
#include "downloads/DownloadFiles.h"

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Built from the constant on each call, giving ".download".
std::string temporarySuffix() {
    return "." + std::string(kTemporaryDownloadExtension);
}

}  // namespace

std::size_t controlCharacterLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    // C0 controls are the single bytes 0x00–0x1F, and DEL is 0x7F.
    if (first < 0x20 || first == 0x7f) return 1;
    // A C1 control in UTF-8 is 0xC2 followed by 0x80–0x9F, so two bytes go. A lone 0xC2 at the end
    // of the text is kept.
    if (first == 0xc2 && text.size() > 1) {
        const auto second = static_cast<unsigned char>(text[1]);
        if (second >= 0x80 && second <= 0x9f) return 2;
    }
    return 0;
}

// Trace of "\x01a\x02\x03b\x04": the leading control is dropped, 'a' is kept, the run \x02\x03
// becomes one pending blank that is written before 'b', and the trailing \x04 leaves a blank
// pending that is never written. The result is "a b".
std::string downloadFileName(std::string_view name) {
    std::string clean;
    bool pendingBlank = false;
    while (!name.empty()) {
        if (const std::size_t n = controlCharacterLength(name)) {
            // A run before any kept character sets no blank, so leading controls vanish.
            pendingBlank = !clean.empty();
            name.remove_prefix(n);
            continue;
        }
        if (pendingBlank) clean += ' ';
        pendingBlank = false;
        clean += name.front();
        name.remove_prefix(1);
    }
    return clean;
}

bool hasTemporaryDownloadExtension(std::string_view name) {
    const std::string suffix = temporarySuffix();
    // The strict size test means a name that is only ".download" is not treated as temporary.
    return name.size() > suffix.size() && name.ends_with(suffix);
}

std::string nameWithoutTemporaryDownloadExtension(std::string_view name) {
    if (!hasTemporaryDownloadExtension(name)) return std::string(name);
    return std::string(name.substr(0, name.size() - temporarySuffix().size()));
}

std::optional<std::string> downloadFolderPath(const FileItem& item) {
    const std::string documents = FileManager::getDocumentsFolderPath();
    const std::string folder = item.folderPath().value_or("");
    // An empty folder gives Documents itself. A folder whose ".." parts lead outside Documents
    // fails both tests and yields nullopt.
    const std::string path = fnd::standardizingPath(documents + "/" + folder);
    if (path != fnd::standardizingPath(documents) && !fnd::isPathInside(documents, path))
        return std::nullopt;
    return path;
}

std::optional<std::string> downloadFilePath(const FileItem& item) {
    const auto folder = downloadFolderPath(item);
    if (!folder) return std::nullopt;
    return FileManager::pathInFolder(*folder, item.name());
}

std::optional<std::int64_t> regularFileSize(const std::string& path) {
    const auto attributes = fnd::FileManager::attributesOfItemAtPath(path);
    // Missing paths, directories and other non-regular items all give nullopt.
    if (!attributes || attributes->type != fnd::FileAttributes::Type::Regular) return std::nullopt;
    return attributes->size;
}

void postFileAdded(const FileItem& item) {
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        "FileAdded", fnd::Value::Array{item.getParentFolderPath(), item.folderPath().value_or(""),
                                       item.getFilePath()});
}

void postFileModified(const FileItem& item, const std::string& oldName) {
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        "FileModified_String",
        fnd::Value::Array{item.folderPath().value_or(""), oldName, item.name()});
}

}  // namespace corvanella
