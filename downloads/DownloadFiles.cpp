#include "downloads/DownloadFiles.h"

#include "core/filestore/FileItem.h"
#include "core/filestore/FileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

std::string temporarySuffix() {
    return "." + std::string(kTemporaryDownloadExtension);
}

}  // namespace

bool hasTemporaryDownloadExtension(std::string_view name) {
    const std::string suffix = temporarySuffix();
    return name.size() > suffix.size() && name.ends_with(suffix);
}

std::string nameWithoutTemporaryDownloadExtension(std::string_view name) {
    if (!hasTemporaryDownloadExtension(name)) return std::string(name);
    return std::string(name.substr(0, name.size() - temporarySuffix().size()));
}

std::optional<std::string> downloadFolderPath(const FileItem& item) {
    const std::string documents = FileManager::getDocumentsFolderPath();
    const std::string folder = item.folderPath().value_or("");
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
