/*
 * Implements the whole-record reset and copy for FileItem and its four path forms. The relative
 * forms treat a nil folder as Documents itself. The absolute forms join the Documents folder, the
 * folder path and the name with "/" and no normalising.
 */
#include "core/filestore/FileItem.h"

#include "core/filestore/FileManager.h"
#include "core/filestore/RecordPaths.h"

namespace corvanella {

// Matches the member initialisers, so a reset item equals a default-constructed one: type -1, size
// 0, all flags false and every optional empty.
void FileItem::resetAllValuesToDefault() {
    fileHandle_.reset();
    remoteFileURL_.reset();
    name_.clear();
    folderPath_.reset();
    dateCreated_.reset();
    dateModified_.reset();
    isBeingDownloadedFlag_ = false;
    isCellSelectedFlag_ = false;
    isCorruptFlag_ = false;
    type_ = -1;
    size_ = 0;
}

void FileItem::replaceDataByDataFromItem(const FileItem& other) {
    setFileHandle(other.fileHandle());
    setRemoteFileURL(other.remoteFileURL());
    setName(other.name());
    setFolderPath(other.folderPath());
    setDateCreated(other.dateCreated());
    setDateModified(other.dateModified());
    setIsBeingDownloadedFlag(other.isBeingDownloadedFlag());
    setIsCellSelectedFlag(other.isCellSelectedFlag());
    setIsCorruptFlag(other.isCorruptFlag());
    setType(other.type());
    setSize(other.size());
}

std::string FileItem::getParentFolderPath() const {
    return recordpaths::parentOf(folderPath_.value_or(""));
}

std::string FileItem::getRealFolderPath() const {
    return FileManager::getDocumentsFolderPath() + "/" + folderPath_.value_or("");
}

// Example: folder "a/" or "a" with name "b.txt" gives "a/b.txt", and a nil or empty folder gives
// just "b.txt".
std::string FileItem::getFilePath() const {
    const std::string folder = folderPath_.value_or("");
    if (folder.empty()) return name_;
    return folder.back() == '/' ? folder + name_ : folder + "/" + name_;
}

// Unlike getFilePath, a nil folder still gets both separators, giving Documents + "//" + name.
std::string FileItem::getRealFilePath() const {
    return FileManager::getDocumentsFolderPath() + "/" + folderPath_.value_or("") + "/" + name_;
}

}  // namespace corvanella
