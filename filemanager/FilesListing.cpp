// Listing the folder shown, the parent folder, the reveal with its highlight, the deletion of
// the selected rows and the edit toolbar's texts.
//
// A listing reads the folder (on a worker for large folders and for every listing that others
// ask for), sorts it there, and hands the rows to the main thread, which replaces the listing,
// finds a file handed over by another application, updates the toolbar, schedules the reveal's
// highlight, brings the audio list and the player in step, opens the handed-over file and
// reloads the table. A newer listing cancels the older worker, whose rows are then dropped.
#include <utility>

#include "core/names/SettingsKeys.h"
#include "core/util/UtilitiesManager.h"
#include "filemanager/FileAlerts.h"
#include "filemanager/FileNotificationNames.h"
#include "filemanager/FileSorting.h"
#include "filemanager/FileTypeGroups.h"
#include "filemanager/FilesViewController.h"
#include "filemanager/FolderListing.h"
#include "media/audio/AudioPlayerViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Seconds from goToParentFolder to the parent's listing.
constexpr double kFolderOpenDelay = 0.4;
// Seconds from a listing's rows landing to the reveal's highlight.
constexpr double kHighlightDelay = 0.25;
// Seconds before a revealed row is opened, when the search setting asks for that.
constexpr double kRevealOpenDelay = 1.25;
// Seconds between retries of the toolbar texts while a listing runs.
constexpr double kToolbarRetryDelay = 0.5;

// A record without a file is taken to be a folder.
bool existsOnDisk(const FileRecord& record) {
    const auto file = fileOf(record);
    return fnd::FileManager::fileExistsAtPath(file ? file->getRealFilePath()
                                                   : folderOf(record)->getRealFolderPath());
}

// Read for each listing, so a sort changed in the settings applies to the next listing.
std::int32_t storedSortIndex() {
    return sortIndexForStoredValue(
        fnd::UserDefaults::standardUserDefaults().integerForKey(kSortKey));
}

}  // namespace

// What one listing run produced; applyListing takes it on the main thread.
struct FilesViewController::Listing {
    std::optional<FileRecords> rows;  // none when the worker was cancelled
    std::int32_t sortIndex = 0;
    bool current = true;  // no newer listing has started since
};

// ---- Listing ---------------------------------------------------------------------------------

void FilesViewController::prepareFolderShown() {
    // With no folder set yet, the screen starts at the root, whose path is empty.
    if (!currentFolderItem_) currentFolderItem_ = folderlisting::folderItemForPath("");
    const std::string path = folderShown();
    isRootFolderFlag_ = path.empty();
    // The back-to-folder row is used only outside the root, and only when isIOS_7 is false.
    hasBackToFolderCellFlag_ = !isRootFolderFlag_ && !UtilitiesManager::sharedInstance().isIOS_7();
    setTitle(isRootFolderFlag_ ? std::string(kTitle) : fnd::lastPathComponent(path));
}

void FilesViewController::refreshFileManager() {
    // Nothing is listed before the view has loaded.
    if (!viewJustLoadedFlag_) return;
    isRefreshingFileManagerFlag_ = true;
    // The back button stays disabled until refreshFileManagerCompleted, which only a current
    // listing reaches.
    backToParentFolderBarButton_->setEnabled(false);
    // Cancelling does not stop the older worker. It still posts its rows, and they are dropped
    // when it is seen as cancelled.
    if (filesUpdateThread_) {
        filesUpdateThread_->cancel();
        filesUpdateThread_.reset();
    }
    fileUpdateActivityIndicatorView_->startAnimating();
    prepareFolderShown();
    const std::weak_ptr<FilesViewController> weak = self();
    // The worker captures the path when it starts, so it lists the folder that was shown when the
    // listing was asked for, even if the folder changes meanwhile.
    filesUpdateThread_ = fnd::Thread::detach(
        [weak, path = folderShown()] {
            Listing listing;
            listing.sortIndex = storedSortIndex();
            listing.rows = folderlisting::listFolder(path);
            if (listing.rows) sortFileRecords(*listing.rows, listing.sortIndex);
            // The worker's identity is compared on the main thread with filesUpdateThread_.
            const fnd::Thread* worker = &fnd::Thread::current();
            // postAndWait blocks the worker until the main thread has applied the listing, so
            // capturing the listing by reference is sound.
            fnd::RunLoop::main().postAndWait([&] {
                const auto screen = weak.lock();
                if (!screen) return;
                // If listing A is running and listing B starts, B cancels A and replaces
                // filesUpdateThread_. When A posts, it is not current and its rows are dropped, so
                // applyListing only reloads the table.
                listing.current = screen->filesUpdateThread_.get() == worker;
                if (worker->isCancelled()) listing.rows.reset();
                screen->applyListing(listing);
            });
        },
        "FilesListing");
}

// The same listing done on the calling thread: no worker, spinner or cancel. Its listing stays
// current, so it always completes.
void FilesViewController::_refreshFileManagerInternal() {
    if (!viewJustLoadedFlag_) return;
    isRefreshingFileManagerFlag_ = true;
    prepareFolderShown();
    Listing listing;
    listing.sortIndex = storedSortIndex();
    listing.rows = folderlisting::listFolder(folderShown());
    if (listing.rows) sortFileRecords(*listing.rows, listing.sortIndex);
    applyListing(listing);
}

void FilesViewController::applyListing(const Listing& listing) {
    // When a listing has no rows, because it was cancelled or the folder could not be read, the
    // old rows and audio list stay as they were.
    if (listing.rows) {
        // The sort index is stored only together with rows it actually sorted.
        arrangeFilesByIndex_ = listing.sortIndex;
        *itemsArray_ = *listing.rows;

        std::shared_ptr<FileItem> foreignFile;
        // The flag is cleared by the first listing that has rows, and the handed-over name is
        // dropped whether or not a row matched it. The loop stops at the first file row with that
        // name.
        if (checkForForiegnFileFlag_) {
            checkForForiegnFileFlag_ = false;
            if (foreignFileName_) {
                for (std::size_t i = 0; i < itemsArray_->size() && !foreignFile; ++i) {
                    const auto file = fileOf((*itemsArray_)[i]);
                    if (file && file->name() == *foreignFileName_) {
                        foreignFile = file;
                        selectFileItemIndex_ = static_cast<std::int32_t>(i);
                    }
                }
                foreignFileName_.reset();
            }
        }
        refreshToolBarButtonTitles();
        highLightSelectedCellAfterDelay(kHighlightDelay);

        audioItemsArray_.clear();
        // Rebuilt from scratch in listing order, from file rows of an audio type only.
        for (const auto& record : *itemsArray_)
            if (const auto file = fileOf(record); file && isAudioType(file->type()))
                audioItemsArray_.push_back(file);
        tellPlayerAboutAudioList();

        // The handed-over file is opened after the player has been told about the list, and before
        // the table reloads.
        if (foreignFile) executeFileItem(foreignFile);
    }
    // A listing that a newer one has replaced only redraws. The spinner, the busy flag and the
    // back button are left to the current listing.
    if (!listing.current) {
        if (mainTableView_) mainTableView_->reloadData();
        return;
    }
    refreshFileManagerCompleted();
    fileUpdateActivityIndicatorView_->stopAnimating();
    mainTableView_->reloadData();
    isRefreshingFileManagerFlag_ = false;
}

// The player gets the new audio list when it queues this folder, unless it shuffles a queue
// that holds every song of the list already.
void FilesViewController::tellPlayerAboutAudioList() {
    const auto& player = audioPlayerViewController_;
    // Only a player whose queue comes from the folder shown is told.
    if (!player || player->currFolderPath() != folderShown()) return;
    if (player->shuffleMode()) {
        const auto& queue = player->mediaFileItemsArray();
        // Songs are matched by name. An empty audio list counts as all queued, so a shuffling
        // player is then left alone.
        const bool allQueued =
            std::all_of(audioItemsArray_.begin(), audioItemsArray_.end(), [&](const auto& file) {
                return std::any_of(queue.begin(), queue.end(), [&](const auto& queued) {
                    return queued->name() == file->name();
                });
            });
        if (allQueued) return;
    }
    player->mediaFileItemsArrayModified(audioItemsArray_);
}

void FilesViewController::refreshFileManagerCompleted() {
    navigationItem()->setLeftBarButtonItem(isRootFolderFlag_ ? nullptr
                                                             : backToParentFolderBarButton_);
    // Each current listing scrolls the table back to the top.
    mainTableView_->setContentOffset({0, 0});
    backToParentFolderBarButton_->setEnabled(true);
}

void FilesViewController::sortFilesArray(FileRecords& records) {
    arrangeFilesByIndex_ = storedSortIndex();
    sortFileRecords(records, arrangeFilesByIndex_);
}

void FilesViewController::refreshButtonTapped() {
    refreshFileManager();
}

// ---- Parent folder ---------------------------------------------------------------------------

bool FilesViewController::goToParentFolder() {
    // Edit mode ends first, so no selection is carried into the parent folder.
    if (isEditModeFlag_) editBarButtonTapped();
    const auto parent = FileManager::upOneLevelFromPath(folderShown());
    // When upOneLevelFromPath gives no parent, nothing changes and false is returned.
    if (!parent) return false;
    currentFolderItem_ = folderlisting::folderItemForPath(*parent);
    fnd::RunLoop::main().performAfterDelay(this, "refreshFileManager", kFolderOpenDelay,
                                           [this] { refreshFileManager(); });
    return true;
}

// ---- Reveal ----------------------------------------------------------------------------------

void FilesViewController::revealItemShouldPopOut(const FileRecord& item, bool) {
    // A file is revealed in its own folder, and a folder is revealed as a row of its parent. Paths
    // that are not below Documents are ignored.
    std::string folder;
    if (const auto file = fileOf(item))
        folder = file->folderPath().value_or("");
    else if (const auto shown = folderOf(item))
        folder = shown->getParentFolderPath();
    if (!folderlisting::isDocumentsRelativePath(folder)) return;

    // The stack is popped back to this screen without animation, so a reveal asked for from a
    // pushed screen lands here.
    if (ui::NavigationController* navigation = navigationController())
        navigation->popToViewControllerAnimated(this, false);
    if (isEditModeFlag_) editBarButtonTapped();
    // The flag and the item are read by highLightSelectedCell once the listing started below has
    // applied.
    shouldHightlightCellFlag_ = true;
    highLightedFileItem_ = item;
    currentFolderItem_ = folderlisting::folderItemForPath(folder);
    refreshFileManager();
}

void FilesViewController::revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) {
    // A null file is ignored.
    if (item) revealItemShouldPopOut(FileRecord(std::move(item)), popOut);
}

void FilesViewController::highLightSelectedCellAfterDelay(double seconds) {
    fnd::RunLoop::main().performAfterDelay(this, "highLightSelectedCell", seconds,
                                           [this] { highLightSelectedCell(); });
}

void FilesViewController::highLightSelectedCell() {
    // A reveal highlights once; the flag and the stored item are both cleared here.
    if (!shouldHightlightCellFlag_) return;
    shouldHightlightCellFlag_ = false;
    const std::optional<FileRecord> revealed = std::exchange(highLightedFileItem_, std::nullopt);
    const std::string name = revealed ? nameOf(*revealed) : std::string();
    // The setting is read only while the flag is not already set.
    if (!canExecuteHightlightItemFlag_)
        canExecuteHightlightItemFlag_ =
            fnd::UserDefaults::standardUserDefaults().boolForKey(kFileSearchExecKey);

    const auto found = std::find_if(itemsArray_->begin(), itemsArray_->end(),
                                    [&](const FileRecord& row) { return nameOf(row) == name; });
    // When no row has the name, a revealed file is opened directly, and a revealed folder is
    // dropped.
    if (found == itemsArray_->end()) {
        if (const auto file = revealed ? fileOf(*revealed) : nullptr) executeFileItem(file);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(found - itemsArray_->begin());
    if (canExecuteHightlightItemFlag_) {
        canExecuteHightlightItemFlag_ = false;
        // A copy of the record, so the delayed open does not depend on the row still being in the
        // listing.
        const FileRecord listed = *found;
        fnd::RunLoop::main().performAfterDelay(this, "executeFileItem:", kRevealOpenDelay,
                                               [this, listed] {
                                                   if (const auto file = fileOf(listed))
                                                       executeFileItem(file);
                                                   else
                                                       openFolderRow(folderOf(listed));
                                               });
    }
    // tableRowOffset turns a list index into a table row; with an offset of 1, the item at index 3
    // is row 4.
    hightLightCellIndex_ = static_cast<std::int32_t>(index + tableRowOffset());
    mainTableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(
        {0, static_cast<std::size_t>(hightLightCellIndex_)}, ui::TableViewScrollPosition::Middle,
        false);
    // The reload lets the row at hightLightCellIndex_ draw as highlighted.
    mainTableView_->reloadData();
}

// ---- Deleting --------------------------------------------------------------------------------

void FilesViewController::deleteSelectedFiles() {
    const auto& player = audioPlayerViewController_;
    const auto playing = player ? player->playlistFileItem() : nullptr;
    std::vector<ui::IndexPath> deletedRows;
    std::vector<std::shared_ptr<FileItem>> deletedAudio, deletedAudioPlaylists,
        deletedVideoPlaylists;
    std::vector<std::string> failed;
    FileRecords kept;
    // The row number advances for every record, deleted or kept, so each index path is the row as
    // it was before any deletion, as the table's delete expects.
    std::size_t row = tableRowOffset();
    for (const auto& record : *itemsArray_) {
        const std::size_t thisRow = row++;
        if (!isSelected(record)) {
            kept.push_back(record);
            continue;
        }
        const auto file = fileOf(record);
        // A selected audio playlist that the player is playing is kept, and an alert is shown for
        // each such row.
        if (file && file->type() == kAudioPlaylistType && playing &&
            playing->getFilePath() == file->getFilePath()) {
            showFileAlert("Error", "Cannot delete playlist while it is being played.");
            kept.push_back(record);
            continue;
        }
        // A file that is gone already counts as deleted.
        if (!FileManager::deleteFileItem(record) && existsOnDisk(record)) {
            // The rows that failed are kept and named together in one alert at the end.
            failed.push_back(nameOf(record));
            kept.push_back(record);
            continue;
        }
        // Folder rows only leave the table; file rows also feed the player and playlist lists
        // below.
        deletedRows.push_back({0, thisRow});
        if (!file) continue;
        if (isAudioType(file->type())) {
            deletedAudio.push_back(file);
            // Removed now, so the player update below sees the list without it.
            std::erase(audioItemsArray_, file);
        } else if (file->type() == kAudioPlaylistType) {
            deletedAudioPlaylists.push_back(file);
        } else if (file->type() == kVideoPlaylistType) {
            deletedVideoPlaylists.push_back(file);
        }
    }
    *itemsArray_ = std::move(kept);

    if (player && player->currFolderPath() == folderShown()) {
        // Only a player that queues this folder is told: when shuffling it gets just the deleted
        // songs, otherwise the whole new audio list.
        if (player->shuffleMode())
            player->mediaFileItemsDeleted(deletedAudio);
        else
            player->mediaFileItemsArrayModified(audioItemsArray_);
    }
    // Deleted playlists are passed on so their entries leave the playlist registries.
    if (!deletedAudioPlaylists.empty())
        FileManager::removeItemsFromAudioPlaylist(deletedAudioPlaylists);
    if (!deletedVideoPlaylists.empty())
        FileManager::removeItemsFromVideoPlaylist(deletedVideoPlaylists);
    if (!deletedRows.empty())
        mainTableView_->deleteRowsAtIndexPathsWithRowAnimation(deletedRows,
                                                               ui::TableViewRowAnimation::Fade);
    if (!folderShown().empty()) {
        const std::string name = currentFolderItem_->name().value_or("");
        // Outside the root, the parent's listing is told this folder changed. The old and new
        // names are equal, so applyFolderEdited there only re-reads its count of entries.
        fnd::NotificationCenter::defaultCenter().postNotificationName(
            kFolderEditedNotification,
            fnd::Value::Array{currentFolderItem_->getParentFolderPath(), name, name});
    }
    refreshToolBarButtonTitles();
    if (!failed.empty()) {
        std::string names;
        // The names are joined with ", ".
        for (const auto& name : failed) names += (names.empty() ? "" : ", ") + name;
        showFileAlert("Error",
                      fnd::formatString("%@ %@", {ui::localizedString("Could not delete"), names}));
    }
}

// ---- Edit toolbar ----------------------------------------------------------------------------

void FilesViewController::refreshToolBarButtonTitles() {
    // The texts exist only in edit mode.
    if (!isEditModeFlag_) return;
    // While a listing runs, the update is retried every kToolbarRetryDelay seconds. Earlier
    // requests are cancelled first, so only one retry is ever pending.
    if (isRefreshingFileManagerFlag_) {
        fnd::RunLoop::main().cancelPreviousPerformRequests(this, "refreshToolBarButtonTitles");
        fnd::RunLoop::main().performAfterDelay(this, "refreshToolBarButtonTitles",
                                               kToolbarRetryDelay,
                                               [this] { refreshToolBarButtonTitles(); });
        return;
    }
    // The count is stored and is later read by addSelectionToZip.
    selectecdItemsCount_ = static_cast<std::int32_t>(
        std::count_if(itemsArray_->begin(), itemsArray_->end(), isSelected));
    const bool any = selectecdItemsCount_ > 0;
    deleteButton_->setEnabled(any);
    moveButton_->setEnabled(any);
    // Nothing selected clears check-all.
    if (!any) {
        isCheckedAllFlag_ = false;
        showSelectionImage(checkAllImage_);
    }
    selectedItemsLabel_->setText(fnd::formatString(
        "%d %@", {selectecdItemsCount_, ui::localizedString("item(s) selected")}));
    // An empty listing never counts as all selected.
    if (!itemsArray_->empty() &&
        static_cast<std::size_t>(selectecdItemsCount_) == itemsArray_->size()) {
        isCheckedAllFlag_ = true;
        showSelectionImage(unCheckAllImage_);
    }
}

}  // namespace corvanella
