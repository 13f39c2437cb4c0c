/*
 * Sets the title to the file item's name, or to an empty title when there is no item.
 */
#include "filemanager/DocViewerViewController.h"

#include "core/filestore/FileItem.h"

namespace corvanella {

void DocViewerViewController::reload() {
    setTitle(fileItem_ ? fileItem_->name() : std::string());
}

}  // namespace corvanella
