// The Files screen's commands: the listing table's answers, edit mode with its toolbar and
// selection, the row's accessory (file info, or the name editor in edit mode), the delete and
// add menus, the input alerts for new playlists and sound recordings, the name editor's results,
// and the closing of sheets and the tear-down. Main thread only. What the entries that start a
// file job do is in FilesJobCommands.cpp.
#include <algorithm>
#include <utility>

#include "core/util/UtilitiesManager.h"
#include "filemanager/FileAlerts.h"
#include "filemanager/FileDetailViewController.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FileRecords.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/FilesTableViewCell.h"
#include "filemanager/FilesViewController.h"
#include "filemanager/FolderListing.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Duration of the animation in setEditMode that swaps the Edit/Done title and slides the edit
// toolbar in or out.
constexpr double kEditAnimation = 0.15;
// The wait in openFolderRow between choosing a folder row and refreshing the listing for it.
constexpr double kFolderOpenDelay = 0.4;
// isTablet() picks this or the phone delay in setEditMode to hold back the table reload while
// visible cells animate their width.
constexpr double kTabletReloadDelay = 0.2;
constexpr double kPhoneReloadDelay = 0.5;
// The wait in listingCell before the highlight runs on the row matching hightLightCellIndex_.
constexpr double kHighlightCellDelay = 0.1;
// The wait in playlistItemsViewControllerPlaylistDeleted, after popping to the root, before the
// deletion runs.
constexpr double kPlaylistDeleteDelay = 0.5;
// Passed through localizedString, so this exact sentence is the lookup key.
constexpr const char* kDeleteQuestion = "Are you sure you want to delete the selected file(s)?";
// Used as they stand, without the string table.
constexpr const char* kNewSoundRecording = "New Sound Recording";
// Like the sound recording title, this is added to the add sheet and matched on dismissal without
// localizedString, so both sides agree.
constexpr const char* kCreateMusicPlaylist = "Create Music Playlist";
constexpr const char* kCreateVideoPlaylist = "Create Video Playlist";
// These titles go through localizedString both when added to a sheet and when matched in
// actionSheetDidDismissWithButtonIndex, so a change must be made on both sides.
constexpr const char* kAddToZip = "Add to Zip";
constexpr const char* kImportFromPhotos = "Import from Photos Library";
constexpr const char* kImportFromMusic = "Import from Music Library";
constexpr const char* kAlbumArt = "Add/Change Album Art";
constexpr const char* kAddToPhotos = "Add to Photos";
constexpr const char* kAddToPlaylist = "Add to Playlist";
constexpr const char* kUploadToCloud = "Upload to Cloud";

// Built fresh on each call, both for the add sheet's button and for the match on dismissal. For
// example, "New" and "Folder" give "New Folder".
std::string newFolderTitle() {
    return fnd::formatString("%@ %@", {ui::localizedString("New"), ui::localizedString("Folder")});
}

}  // namespace

// ---- Edit mode and selection -----------------------------------------------------------------

void FilesViewController::editBarButtonTapped() {
    // Toggles edit mode, so the same bar button enters and leaves it.
    setEditMode(!isEditModeFlag_);
}

// Both entering and leaving edit mode clear the whole selection, reset select-all, zero the count
// and disable delete and move, so no checked rows carry across modes.
void FilesViewController::setEditMode(bool on) {
    isEditModeFlag_ = on;
    // The flag is set before the animation starts, so anything that reads isEditModeFlag_
    // meanwhile sees the new mode.
    ui::View::animateWithDuration(kEditAnimation, [this, on] {
        editBarButton_->setTitle(ui::localizedString(on ? "Done" : "Edit"));
        if (on)
            placeEditToolbar();
        else
            placeEditToolbarOffscreen();
    });
    isCheckedAllFlag_ = false;
    // Every record in the listing is unchecked, whichever way the mode changes.
    for (const auto& record : *itemsArray_) setSelected(record, false);
    showSelectionImage(checkAllImage_);
    // The label shows zero, for example "0 item(s) selected", to match the cleared selection.
    selectedItemsLabel_->setText(
        fnd::formatString("%d %@", {0, ui::localizedString("item(s) selected")}));
    // Only visible cells animate their width here. Cells that appear later get their width,
    // without animation, in tableViewWillDisplayCellForRowAtIndexPath.
    for (const auto& cell : mainTableView_->visibleCells())
        if (const auto row = std::dynamic_pointer_cast<FilesTableViewCell>(cell))
            row->setEditModeCellWidthAnimated(on, cellWidth_, true);
    // The reload is delayed so the width animations above can run before reloadData rebuilds the
    // cells.
    fnd::RunLoop::main().performAfterDelay(this, "reloadTable",
                                           isTablet() ? kTabletReloadDelay : kPhoneReloadDelay,
                                           [this] { mainTableView_->reloadData(); });
    deleteButton_->setEnabled(false);
    moveButton_->setEnabled(false);
    // The count is zeroed directly because every record was just unselected;
    // refreshToolBarButtonTitles is not called on this path.
    selectecdItemsCount_ = 0;
}

void FilesViewController::backToParentFolderBarButtonTapped() {
    goToParentFolder();
}

// Select-all toggle for the toolbar. It flips every record in the listing at once.
void FilesViewController::selectionButtonTapped() {
    // Any open sheet is dismissed first, so it cannot act on a selection that is about to change.
    releaseAllAlerts();
    // Does nothing for an empty listing or outside edit mode, so the toggle flag only flips when
    // it can take effect.
    if (itemsArray_->empty() || !isEditModeFlag_) return;
    isCheckedAllFlag_ = !isCheckedAllFlag_;
    // The image shows the next action: once all rows are checked it offers uncheck-all, and
    // otherwise check-all.
    showSelectionImage(isCheckedAllFlag_ ? unCheckAllImage_ : checkAllImage_);
    for (const auto& record : *itemsArray_) setSelected(record, isCheckedAllFlag_);
    mainTableView_->reloadData();
    // Recomputes the toolbar after the bulk change, the same way a single-row tap in edit mode
    // does.
    refreshToolBarButtonTitles();
}

// ---- Table: the listing ----------------------------------------------------------------------

std::optional<FileRecord> FilesViewController::recordAtRow(std::size_t row) const {
    // Rows before tableRowOffset() hold the up-one-level entry and have no record. With an offset
    // of 1, row 0 gives nullopt and row 3 gives item 2.
    if (row < tableRowOffset()) return std::nullopt;
    const std::size_t index = row - tableRowOffset();
    // An index past the end gives nullopt instead of reading out of range, for example from a
    // stale index path.
    if (index >= itemsArray_->size()) return std::nullopt;
    return (*itemsArray_)[index];
}

// The only other table is the search results, which count filteredListContent_. The listing adds
// the leading offset rows to its items.
std::size_t FilesViewController::tableViewNumberOfRowsInSection(ui::TableView& table, std::size_t) {
    if (!isListingTable(table)) return filteredListContent_.size();
    return itemsArray_->size() + tableRowOffset();
}

std::optional<std::string> FilesViewController::tableViewTitleForHeaderInSection(
    ui::TableView& table, std::size_t) {
    // Only the search table has a header; the listing returns none.
    if (!isListingTable(table)) return searchResultsHeader();
    return std::nullopt;
}

std::optional<double> FilesViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // Search rows always use kDatedRowHeight, and the leading up-one-level row always uses
    // kRowHeight.
    if (!isListingTable(table)) return kDatedRowHeight;
    if (indexPath.row < tableRowOffset()) return kRowHeight;
    // Item rows are taller only when arrangeFilesByIndex_ is 1 or 2.
    return arrangeFilesByIndex_ == 1 || arrangeFilesByIndex_ == 2 ? kDatedRowHeight : kRowHeight;
}

std::shared_ptr<ui::TableViewCell> FilesViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (!isListingTable(table)) return searchResultCell(table, indexPath.row);
    return listingCell(table, indexPath.row);
}

// Builds a listing row. A newly made cell gets its delegate and accessory button target once, so a
// reused cell never gains a second target.
std::shared_ptr<FilesTableViewCell> FilesViewController::listingCell(ui::TableView& table,
                                                                     std::size_t row) {
    auto cell = std::dynamic_pointer_cast<FilesTableViewCell>(
        table.dequeueReusableCellWithIdentifier(FilesTableViewCell::kIdentifier));
    if (!cell) {
        cell = FilesTableViewCell::make();
        cell->setDelegate(this);
        const auto& button = cell->editAccessoryButton();
        // The accessory button is detached from its parent view; checkButtonTappedEvent finds the
        // row from the button either through its parent views or by matching accessoryView.
        button->removeFromSuperview();
        button->addTargetActionForControlEvents(
            this, [this](ui::Control& control) { checkButtonTappedEvent(control); },
            ui::kControlEventTouchUpInside);
    }
    // Set on every call, because a reused cell still holds the index of the row it showed before.
    cell->setCellIndex(static_cast<std::int32_t>(row));
    // Leading rows show upOneLevelFolderItem_. Any other row takes recordAtRow, whose nullopt goes
    // to the cell unchanged.
    const std::optional<FileRecord> record = row < tableRowOffset()
                                                 ? std::optional<FileRecord>(upOneLevelFolderItem_)
                                                 : recordAtRow(row);
    cell->setItemWithArrangeFilesByIndex(record, arrangeFilesByIndex_);
    // One-shot highlight: resetting the index to -1 keeps later reloads from highlighting again.
    // The cell is held weakly, so nothing happens if it is gone when the delay ends.
    if (hightLightCellIndex_ == static_cast<std::int32_t>(row)) {
        hightLightCellIndex_ = -1;
        fnd::RunLoop::main().performAfterDelay(this, "highLightCell", kHighlightCellDelay,
                                               [weak = std::weak_ptr(cell)] {
                                                   if (const auto highlighted = weak.lock())
                                                       highlighted->highLightCell();
                                               });
    }
    return cell;
}

void FilesViewController::tableViewWillDisplayCellForRowAtIndexPath(
    ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    if (!isListingTable(table)) return;
    // Sets the width without animation as a cell appears. The up-one-level row never takes the
    // edit width, even in edit mode.
    if (auto* row = dynamic_cast<FilesTableViewCell*>(&cell))
        row->setEditModeCellWidthAnimated(isEditModeFlag_ && indexPath.row >= tableRowOffset(),
                                          cellWidth_, false);
}

void FilesViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                           const ui::IndexPath& indexPath) {
    // Taps in the search table go to searchResultChosen instead.
    if (!isListingTable(table)) return searchResultChosen(table, indexPath);
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    // Tapping the up-one-level row first leaves edit mode through the toggle, which also clears
    // the selection, and then goes to the parent folder.
    if (indexPath.row < tableRowOffset()) {
        if (isEditModeFlag_) editBarButtonTapped();
        goToParentFolder();
        return;
    }
    const auto record = recordAtRow(indexPath.row);
    if (!record) return;
    // Stored as an index into itemsArray_, not as a table row. With an offset of 1, row 4 is
    // stored as 3.
    selectFileItemIndex_ = static_cast<std::int32_t>(indexPath.row - tableRowOffset());
    // In edit mode a tap only flips that row's selection and refreshes; nothing is opened.
    if (isEditModeFlag_) {
        setSelected(*record, !isSelected(*record));
        mainTableView_->reloadData();
        refreshToolBarButtonTitles();
        return;
    }
    // File records run through executeFileItem. Anything else is opened as a folder, and
    // openFolderRow ignores a null folder.
    if (const auto file = fileOf(*record))
        executeFileItem(file);
    else
        openFolderRow(folderOf(*record));
}

// currentFolderItem_ changes at once, but the listing refreshes only after kFolderOpenDelay. The
// refresh reads currentFolderItem_ when it fires, so it uses whichever folder is current at that
// moment.
void FilesViewController::openFolderRow(const std::shared_ptr<FolderItem>& folder) {
    if (!folder) return;
    currentFolderItem_ = folder;
    fnd::RunLoop::main().performAfterDelay(this, "refreshFileManager", kFolderOpenDelay, [this] {
        // A folder with more than kLargeFolderEntries sub-items takes refreshFileManager; smaller
        // folders take _refreshFileManagerInternal directly.
        if (currentFolderItem_->subItemsCount() > kLargeFolderEntries)
            refreshFileManager();
        else
            _refreshFileManagerInternal();
    });
}

// In edit mode the accessory opens the name editor for renaming; otherwise it opens the detail
// screen. The up-one-level row has no record and is ignored.
void FilesViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (!isListingTable(table)) return;
    const auto record = recordAtRow(indexPath.row);
    if (!record) return;
    if (isEditModeFlag_)
        openNameEditor(*record, FileEditViewController::kNameMode);
    else
        openFileDetail(*record);
}

void FilesViewController::checkButtonTappedEvent(ui::View& button) {
    // Walks up from the button to the nearest table cell. If that cell has no index path in the
    // listing, the tap is dropped without trying the fallback below.
    for (auto view = button.superview(); view; view = view->superview()) {
        if (const auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(view)) {
            if (const auto indexPath = mainTableView_->indexPathForCell(*cell))
                tableViewAccessoryButtonTappedForRowWithIndexPath(*mainTableView_, *indexPath);
            return;
        }
    }
    // The button is the cell's accessory view, outside the cell's own subviews.
    for (const auto& cell : mainTableView_->visibleCells()) {
        // Fallback: the visible cell whose accessoryView is this very button is the row that was
        // tapped.
        if (cell->accessoryView().get() != &button) continue;
        if (const auto indexPath = mainTableView_->indexPathForCell(*cell))
            tableViewAccessoryButtonTappedForRowWithIndexPath(*mainTableView_, *indexPath);
        return;
    }
}

void FilesViewController::openFileDetail(const FileRecord& record) {
    auto detail = std::make_shared<FileDetailViewController>();
    // The view is loaded before the item and collaborators are handed over and before reloadData
    // runs.
    detail->view();
    detail->setTabBarController(tabBarController_);
    detail->setRootNavigationController(rootNavigationController_);
    detail->setItem(record);
    detail->reloadData();
    detail->setCurrentOrientation(currentOrientation_);
    pushViewControllerAnimated(detail, true);
}

// The editor reports back through fileEditViewControllerNewItemNameNewItemExtensionForItem, with
// this controller as its delegate. The mode chooses between naming and naming a zip archive.
void FilesViewController::openNameEditor(const FileRecord& record, std::int32_t mode) {
    auto editor = std::make_shared<FileEditViewController>();
    editor->view();
    editor->setDelegate(std::static_pointer_cast<FileEditViewControllerDelegate>(self()));
    editor->setItem(record);
    editor->setMode(mode);
    // A reference is kept in nameEditor_.
    nameEditor_ = editor;
    pushViewControllerAnimated(editor, true);
}

// The new folder has a parent path but no name. The editor callback treats a nameless folder as
// one to create instead of rename.
void FilesViewController::newFolderButtonTapped() {
    auto folder = std::make_shared<FolderItem>();
    folder->setFolderPath(folderShown());
    openNameEditor(FileRecord(folder), FileEditViewController::kNameMode);
}

// ---- Menus -----------------------------------------------------------------------------------

void FilesViewController::showCommandSheet(std::shared_ptr<ui::ActionSheet>& field,
                                           std::shared_ptr<ui::ActionSheet> sheet,
                                           const std::shared_ptr<ui::BarButtonItem>& button) {
    // The field takes ownership of the sheet, so the dismissal handler can tell sheets apart by
    // pointer and releaseAllAlerts can close it.
    field = std::move(sheet);
    // On a tablet the sheet is anchored to the bar button that opened it.
    if (isTablet())
        showActionSheetFromBarButton(field, button);
    else
        showActionSheet(field);
}

void FilesViewController::deleteButtonTapped() {
    releaseAllAlerts();
    // The handler deletes only when the chosen title equals the localized "Delete".
    showCommandSheet(deleteActionSheet_,
                     std::make_shared<ui::ActionSheet>(ui::localizedString(kDeleteQuestion), this,
                                                       ui::localizedString("Cancel"),
                                                       ui::localizedString("Delete")),
                     deleteButton_);
}

void FilesViewController::moveButtonTapped() {
    releaseAllAlerts();
    // Three extra buttons under an empty title; the handler matches them by localized title, not
    // by position.
    showCommandSheet(
        moveActionSheet_,
        std::make_shared<ui::ActionSheet>(
            "", this, ui::localizedString("Cancel"), std::nullopt,
            std::vector<std::string>{ui::localizedString(kUploadToCloud),
                                     ui::localizedString("Move"), ui::localizedString("Copy")}),
        moveButton_);
}

void FilesViewController::addToButtonTapped() {
    releaseAllAlerts();
    // Six buttons are always present. Album art, zip, photos and playlist are added only when the
    // selection allows them, so button positions change from one opening to the next.
    auto sheet = std::make_shared<ui::ActionSheet>("", this);
    sheet->addButtonWithTitle(newFolderTitle());
    sheet->addButtonWithTitle(kNewSoundRecording);
    sheet->addButtonWithTitle(kCreateMusicPlaylist);
    sheet->addButtonWithTitle(kCreateVideoPlaylist);
    sheet->addButtonWithTitle(ui::localizedString(kImportFromPhotos));
    sheet->addButtonWithTitle(ui::localizedString(kImportFromMusic));
    // Only selected file records are checked; folders give no file and add nothing.
    bool image = false, audio = false;
    for (const auto& record : *itemsArray_)
        if (const auto file = fileOf(record); file && isSelected(record)) {
            // A GIF is not offered to the album.
            image = image || (isImageType(file->type()) && file->type() != 1);
            audio = audio || isAudioType(file->type());
        }
    if (audio) sheet->addButtonWithTitle(ui::localizedString(kAlbumArt));
    // Uses the selection count instead of a scan, so selected folders count too.
    if (selectecdItemsCount_ > 0) sheet->addButtonWithTitle(ui::localizedString(kAddToZip));
    if (image) sheet->addButtonWithTitle(ui::localizedString(kAddToPhotos));
    // True when any selected file is audio or video. For example, a single selected video file
    // adds Add to Playlist but neither album art nor Add to Photos.
    const bool mediaSelected =
        std::any_of(itemsArray_->begin(), itemsArray_->end(), [](const FileRecord& record) {
            const auto file = fileOf(record);
            return file && isSelected(record) &&
                   (isAudioType(file->type()) || isVideoType(file->type()));
        });
    if (mediaSelected) sheet->addButtonWithTitle(ui::localizedString(kAddToPlaylist));
    // Cancel is added last, and its index is marked as the cancel button.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(ui::localizedString("Cancel")));
    showCommandSheet(addActionSheet_, std::move(sheet), addToButton_);
}

void FilesViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                               long buttonIndex) {
    // A negative index, such as the -1 that releaseAllAlerts passes, does nothing.
    if (buttonIndex < 0) return;
    // The match is by title because the add sheet's button positions depend on the selection.
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    // The sheet is identified by comparing it with the stored fields. releaseAllAlerts clears a
    // field before dismissing its sheet, so such a sheet matches none of these.
    if (&sheet == extractActionSheet_.get()) {
        if (title == ui::localizedString("Extract")) extractChosenArchive();
    } else if (&sheet == deleteActionSheet_.get()) {
        if (title == ui::localizedString("Delete")) deleteSelectedFiles();
    } else if (&sheet == moveActionSheet_.get()) {
        if (title == ui::localizedString(kUploadToCloud))
            jobsWithListing().uploadToCloud();
        else if (title == ui::localizedString("Move") || title == ui::localizedString("Copy"))
            openFolderPicker(title == ui::localizedString("Move"));
    } else if (&sheet == addActionSheet_.get()) {
        if (title == newFolderTitle())
            newFolderButtonTapped();
        else if (title == kNewSoundRecording)
            showInputAlertAlertTag("File Title", kSoundRecordingAlertTag);
        else if (title == kCreateMusicPlaylist)
            showInputAlertAlertTag("New Playlist", kMusicPlaylistAlertTag);
        else if (title == kCreateVideoPlaylist)
            showInputAlertAlertTag("New Playlist", kVideoPlaylistAlertTag);
        else if (title == ui::localizedString(kImportFromPhotos))
            openPhotoLibraryPicker();
        else if (title == ui::localizedString(kImportFromMusic))
            openMusicLibraryPicker();
        else if (title == ui::localizedString(kAlbumArt))
            openAlbumArtPicker();
        else if (title == ui::localizedString(kAddToZip))
            addSelectionToZip();
        else if (title == ui::localizedString(kAddToPhotos))
            jobsWithListing().addToPhotos();
        else if (title == ui::localizedString(kAddToPlaylist))
            jobsWithListing().addToplaylist();
    }
}

void FilesViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                             long buttonIndex) {
    // Acts only on the three input alerts, on their Ok button and on non-empty text.
    if (buttonIndex < 0) return;
    const long tag = alert.tag();
    if (tag != kMusicPlaylistAlertTag && tag != kVideoPlaylistAlertTag &&
        tag != kSoundRecordingAlertTag)
        return;
    if (alert.buttonTitleAtIndex(buttonIndex) != ui::localizedString("Ok")) return;
    const auto field = alert.textFieldAtIndex(0);
    // An alert without a text field counts as empty text and is ignored.
    const std::string text = field ? field->text() : std::string();
    if (text.empty()) return;
    if (tag == kSoundRecordingAlertTag)
        startSoundRecording(text);
    else
        createPlaylistWithPlaylistType(text, tag == kMusicPlaylistAlertTag ? 0 : 1);
}

void FilesViewController::releaseAllAlerts() {
    // Each field is emptied before its sheet is dismissed, so the resulting -1 callback matches no
    // field. The dismissal is not animated.
    for (auto* field :
         {&extractActionSheet_, &addActionSheet_, &moveActionSheet_, &deleteActionSheet_}) {
        if (!*field) continue;
        const auto sheet = std::exchange(*field, nullptr);
        if (sheet->visible()) sheet->dismissWithClickedButtonIndexAnimated(-1, false);
    }
}

// ---- Name editor -----------------------------------------------------------------------------

void FilesViewController::closeNameEditor() {
    // Pops back to this controller, which closes the name editor and anything pushed above it.
    if (ui::NavigationController* navigation = navigationController())
        navigation->popToViewControllerAnimated(this, true);
}

void FilesViewController::fileEditViewControllerNewItemNameNewItemExtensionForItem(
    FileEditViewController& editor, const std::string& name, const std::string& extension,
    const FileRecord& item) {
    // The editor stays open while the archive's name is taken.
    if (fileOf(item) && editor.mode() == FileEditViewController::kZipMode)
        return addToZipNamed(name, extension);
    // A folder without a name, as built by newFolderButtonTapped, is created; a named folder is
    // renamed.
    if (const auto folder = folderOf(item)) {
        if (!folder->name())
            createFolder(*folder, name);
        else
            renameFolder(folder, name);
    } else if (const auto file = fileOf(item)) {
        renameFile(file, name, extension);
    }
    // The editor closes after every non-zip result, including one that failed or changed nothing.
    closeNameEditor();
}

void FilesViewController::createFolder(const FolderItem& parent, const std::string& name) {
    // An empty name is ignored without an alert.
    if (name.empty()) return;
    const auto component = FileManager::safeFileName(name);
    if (!component) return showFileAlert("Error", "Could not create new folder");
    const std::string parentPath = parent.folderPath().value_or("");
    // Paths are kept relative; absolutePath converts them only for the file system calls, while
    // the notification carries the relative forms.
    const std::string path = folderlisting::joinedPath(parentPath, *component);
    // An existing entry of that name stops creation with its own alert, before
    // createDirectoryAtPath is tried.
    if (fnd::FileManager::fileExistsAtPath(folderlisting::absolutePath(path)))
        return showFileAlert("Error", "Folder with the same name already exists");
    fnd::Error error;
    if (!fnd::FileManager::createDirectoryAtPath(folderlisting::absolutePath(path), false,
                                                 &error)) {
        fnd::logLine(
            fnd::formatString("Unable to create new folder: %@", {error.localizedDescription}));
        return showFileAlert("Error", "Could not create new folder");
    }
    // Observers receive the parent path and the new folder's relative path.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFolderAddedNotification, fnd::Value::Array{parentPath, path});
}

void FilesViewController::renameFolder(const std::shared_ptr<FolderItem>& folder,
                                       const std::string& name) {
    const std::string oldName = folder->name().value_or("");
    // An empty name or the current name is a silent no-op.
    if (name.empty() || name == oldName) return;
    const auto component = FileManager::safeFileName(name);
    if (!component) return showFileAlert("Error", "Could not rename folder");
    const std::string parentPath = folder->getParentFolderPath();
    const std::string path = folderlisting::joinedPath(parentPath, *component);
    // The existence check runs against the sanitized name, the same one used for the move.
    if (fnd::FileManager::fileExistsAtPath(folderlisting::absolutePath(path)))
        return showFileAlert("Error", "Folder with the same name already exists");
    fnd::Error error;
    if (!fnd::FileManager::moveItemAtPath(folder->getRealFolderPath(),
                                          folderlisting::absolutePath(path), &error)) {
        fnd::logLine(fnd::formatString("Unable to move file: %@", {error.localizedDescription}));
        return showFileAlert("Error", "Could not rename folder");
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The edited-folder notification carries the parent path, the old name and the new name.
    center.postNotificationName(kAudioFolderEditedNotification,
                                fnd::Value::Array{parentPath, oldName, *component});
    center.postNotificationName(kRefreshFilesTabelNotification, parentPath);
    // The in-memory folder is updated only after the move succeeds, so a failure leaves it
    // pointing at the old location.
    folder->setName(*component);
    folder->setFolderPath(path);
}

// A name the file system refuses (one in use among them) changes nothing and says nothing.
void FilesViewController::renameFile(const std::shared_ptr<FileItem>& file, const std::string& name,
                                     const std::string& extension) {
    // For example, "song" with "mp3" gives "song.mp3", "song" alone gives "song", and "mp3" alone
    // gives ".mp3".
    std::string newName;
    if (!name.empty() && !extension.empty())
        newName = fnd::formatString("%@.%@", {name, extension});
    else if (!name.empty())
        newName = name;
    else if (!extension.empty())
        newName = "." + extension;
    if (newName.empty() || newName == file->name()) return;
    const auto component = FileManager::safeFileName(newName);
    if (!component) return showFileAlert("Error", "Please enter a valid file name");
    // Compared again because the sanitized component can differ from the typed name.
    if (*component == file->name()) return;
    const std::string folderPath = file->folderPath().value_or("");
    fnd::Error error;
    if (!fnd::FileManager::moveItemAtPath(
            file->getRealFilePath(),
            folderlisting::absolutePath(folderlisting::joinedPath(folderPath, *component)),
            &error)) {
        fnd::logLine(fnd::formatString("Unable to move file: %@", {error.localizedDescription}));
        return;
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    // file->name() still holds the old name here, since the FileItem itself is not updated in this
    // method.
    center.postNotificationName(kFileModifiedNotification,
                                fnd::Value::Array{folderPath, file->name(), *component});
    center.postNotificationName(kRefreshFilesTabelNotification, folderPath);
}

// ---- Playlist screen, tear-down --------------------------------------------------------------

void FilesViewController::playlistItemsViewControllerPlaylistDeleted(
    PlaylistItemsViewController&, const std::shared_ptr<FileItem>& playlist) {
    // Pops to the root, clears every listing selection and sets the deleted playlist's own
    // selected flag. After kPlaylistDeleteDelay, deleteSelectedFiles acts on whatever is selected
    // at that moment.
    if (ui::NavigationController* navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
    for (const auto& record : *itemsArray_) setSelected(record, false);
    if (playlist) playlist->setIsCellSelectedFlag(true);
    fnd::RunLoop::main().performAfterDelay(this, "deleteSelectedFiles", kPlaylistDeleteDelay,
                                           [this] { deleteSelectedFiles(); });
}

void FilesViewController::stopEverthingBeforeRelease() {
    // The flag makes tear-down run only once, however often it is called.
    if (instanceHasBeenMarkedForDeallocationFlag_) return;
    instanceHasBeenMarkedForDeallocationFlag_ = true;
    if (mainTableView_) {
        // The table is detached first, so it makes no more delegate or data source calls into this
        // controller.
        mainTableView_->setDelegate(nullptr);
        mainTableView_->setDataSource(nullptr);
    }
    for (auto* worker : {&filesUpdateThread_, &searchThread_}) {
        // Each worker gets a cancel request and then its reference is dropped; after this call
        // both are empty.
        if (*worker) (*worker)->cancel();
        worker->reset();
    }
    highLightedFileItem_.reset();
    // Open sheets are closed last through the same path as before any new command, with their
    // fields emptied.
    releaseAllAlerts();
}

}  // namespace corvanella
