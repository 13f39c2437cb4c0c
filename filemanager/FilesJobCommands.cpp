// The Files screen's menu entries that start a job of the file job manager: move and copy
// through the folder picker, extracting the archive of the extract sheet, and packing the
// selected rows into a new ZIP archive. The jobs themselves run in FileUtilsManager. Main thread
// only.
#include <algorithm>
#include <utility>

#include "filemanager/FileAlerts.h"
#include "filemanager/FilesViewController.h"
#include "filemanager/FolderListing.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

FileUtilsManager& FilesViewController::jobsWithListing() {
    auto& jobs = FileUtilsManager::sharedInstance();
    jobs.setItemsArray(*itemsArray_);
    return jobs;
}

// ---- Move and copy ---------------------------------------------------------------------------

void FilesViewController::openFolderPicker(bool move) {
    moveItemsFlag_ = move;
    itemWillBeMovedFlag_ = true;
    auto picker = std::make_shared<FolderPickerViewController>();
    picker->setDelegate(std::static_pointer_cast<FolderPickerViewControllerDelegate>(self()));
    picker->setSelectedFolderItem(currentFolderItem_);
    pushViewControllerAnimated(picker, true);
}

void FilesViewController::folderPickerViewControllerFolderItemSelected(
    FolderPickerViewController& picker, const std::shared_ptr<FolderItem>& folder) {
    picker.setSelectedFolderItem(nullptr);
    if (!folder || folder->folderPath().value_or("") == folderShown()) return;
    if (moveItemsFlag_)
        moveSelectionToFolder(folder);
    else
        jobsWithListing().copySelectedItemsToFolder(folder);
}

void FilesViewController::moveSelectionToFolder(const std::shared_ptr<FolderItem>& destination) {
    auto& jobs = jobsWithListing();
    const auto moved =
        jobs.moveSelectedItemsToFolder(destination, audioItemsArray_, hasBackToFolderCellFlag_);
    // The rows moved have left the manager's copy of the listing.
    *itemsArray_ = jobs.itemsArray();
    if (!moved.empty())
        mainTableView_->deleteRowsAtIndexPathsWithRowAnimation(moved,
                                                               ui::TableViewRowAnimation::Fade);
    refreshToolBarButtonTitles();
}

// ---- Archives --------------------------------------------------------------------------------

// The archive is looked up in the listing by the sheet's own record: the row last tapped may be
// another one when the sheet was opened by a reveal.
void FilesViewController::extractChosenArchive() {
    const auto archive = std::exchange(extractSheetItem_, nullptr);
    if (!archive) return;
    const auto found =
        std::find_if(itemsArray_->begin(), itemsArray_->end(), [&](const FileRecord& record) {
            const auto file = fileOf(record);
            return file == archive || (file && file->name() == archive->name() &&
                                       file->folderPath() == archive->folderPath());
        });
    if (found == itemsArray_->end()) return;
    selectFileItemIndex_ = static_cast<std::int32_t>(found - itemsArray_->begin());
    auto& jobs = jobsWithListing();
    jobs.setSelectFileItemIndex(selectFileItemIndex_);
    jobs.extractFileItem(fileOf(*found));
}

// One row is packed at once into "<its name>.zip" (a free name like it when that one is taken);
// several rows get a name from the name editor first.
void FilesViewController::addSelectionToZip() {
    if (selectecdItemsCount_ == 1) {
        const auto first =
            std::find_if(itemsArray_->begin(), itemsArray_->end(),
                         [](const FileRecord& record) { return isSelected(record); });
        if (first == itemsArray_->end()) return;
        jobsWithListing().addToZip(fnd::formatString("%@.zip", {nameOf(*first)}));
        return;
    }
    auto archive = std::make_shared<FileItem>();
    archive->setFolderPath(folderShown());
    openNameEditor(FileRecord(archive), FileEditViewController::kZipMode);
}

void FilesViewController::addToZipNamed(const std::string& name, const std::string& extension) {
    const auto component = FileManager::safeFileName(fnd::formatString("%@.%@", {name, extension}));
    if (!component) return showFileAlert("Error", "Please enter a valid file name");
    if (fnd::FileManager::fileExistsAtPath(
            folderlisting::absolutePath(folderlisting::joinedPath(folderShown(), *component))))
        return showFileAlert("Error", "File with the same name already exists");
    jobsWithListing().addToZip(*component);
    closeNameEditor();
}

}  // namespace corvanella
