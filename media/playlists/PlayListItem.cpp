/*
 * Resets, copies and builds paths for a playlist reference. getFilePath joins the folder and the
 * name, while getRealFilePath also puts the Documents folder in front, treating a missing folder
 * as empty.
 */
#include "media/playlists/PlayListItem.h"

#include "core/filestore/FileManager.h"
#include "platform/foundation/Path.h"

namespace corvanella {

void PlayListItem::resetAllValuesToDefault() {
    name_.clear();
    folderPath_.reset();
    type_ = kAudio;
    noOfItems_ = 0;
}

void PlayListItem::replaceDataByDataFromItem(const PlayListItem& other) {
    name_ = other.name_;
    folderPath_ = other.folderPath_;
    type_ = other.type_;
    noOfItems_ = other.noOfItems_;
}

std::string PlayListItem::getFilePath() const {
    // With no folder this is just the name.
    return platform::fnd::stringByAppendingPathComponent(folderPath_.value_or(""), name_);
}

std::string PlayListItem::getRealFilePath() const {
    return FileManager::getDocumentsFolderPath() + "/" + folderPath_.value_or("") + "/" + name_;
}

}  // namespace corvanella
