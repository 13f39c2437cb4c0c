/*
 * Resets, copies and resolves the paths of a FolderItem. folderPath_ is relative to the Documents
 * folder, and the Real forms prepend FileManager::getDocumentsFolderPath() and a slash.
 */
#include "core/filestore/FolderItem.h"

#include "core/filestore/FileManager.h"
#include "core/filestore/RecordPaths.h"

namespace corvanella {

void FolderItem::resetAllValuesToDefault() {
    folderPath_.reset();
    name_.reset();
    dateCreated_.reset();
    dateModified_.reset();
    // These are the same values as the header's initializers, so a reset item equals a newly built
    // one.
    indentationLevel_ = -1;
    subItemsCount_ = -1;
    type_ = 0;
    size_ = 0;
    isCellSelectedFlag_ = false;
    isDummyFlag_ = false;
}

void FolderItem::replaceDataByDataFromItem(const FolderItem& other) {
    setFolderPath(other.folderPath());
    setName(other.name());
    setDateCreated(other.dateCreated());
    setDateModified(other.dateModified());
    setIndentationLevel(other.indentationLevel());
    setSubItemsCount(other.subItemsCount());
    setIsCellSelectedFlag(other.isCellSelectedFlag());
    setIsDummyFlag(other.isDummyFlag());
}

std::string FolderItem::getParentFolderPath() const {
    return recordpaths::parentOf(folderPath_.value_or(""));
}

std::string FolderItem::getRealFolderPath() const {
    // An absent path gives the Documents folder followed by a bare slash.
    return FileManager::getDocumentsFolderPath() + "/" + folderPath_.value_or("");
}

std::string FolderItem::getRealParentFolderPath() const {
    return FileManager::getDocumentsFolderPath() + "/" + getParentFolderPath();
}

}  // namespace corvanella
