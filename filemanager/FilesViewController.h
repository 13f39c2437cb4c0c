#pragma once
// The screen of the Files tab (tab tag 2): the entries of one folder of Documents, the way
// between folders, the order chosen in the settings, and the way every other screen shows a
// file (reveal). Its parts:
//   FilesViewController.cpp     life, views, rotation, sheets and the input alert
//   FilesListing.cpp            listing a folder (on a worker unless small), parent folder,
//                               reveal with its highlight, deleting the selected rows
//   FilesOpening.cpp            opening a file by its type, files handed over, playlists
//   FilesNotifications.cpp      following changes that others announce
//   FilesCommands.cpp           the table, edit mode, selection, menus, alerts, name editor
//   FilesJobCommands.cpp        the menu entries that start file jobs: move and copy through
//                               the folder picker, extract, add to ZIP
//   FilesSearch.cpp             the search table and its worker
//   FilesRecording.cpp          sound recordings into the folder shown
// Everything runs on the main thread except the listing and search workers, which only read
// the file system and hand their results to the main thread, and the notification handlers,
// which read the file system where they are called and change rows on the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hooks/FilesTab.h"
#include "core/views/FolderPickerViewController.h"
#include "filemanager/ContentChangeBatches.h"
#include "filemanager/FileEditViewController.h"
#include "filemanager/FileRecords.h"
#include "filemanager/FileUtilsManager.h"
#include "filemanager/viewers/FilesPhotoBrowser.h"
#include "media/playlists/editor/PlaylistItemsViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/VoiceRecordingOverlay.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/PDFDocument.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/PhotoBrowser.h"
#include "platform/uikit/SearchDisplayController.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::fnd {
class Thread;
class URL;
}  // namespace platform::fnd
namespace platform::ui {
class ActivityIndicatorView;
class BarButtonItem;
class Image;
class Label;
class NavigationController;
class PopoverController;
class TabBarController;
class TableView;
class Toolbar;
class View;
}  // namespace platform::ui

namespace corvanella {

class AudioPlayerViewController;
class FilesTableViewCell;

class FilesViewController : public platform::ui::ViewController,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate,
                            public platform::ui::ActionSheetDelegate,
                            public platform::ui::AlertViewDelegate,
                            public platform::ui::SearchDisplayDelegate,
                            public FilesPhotoBrowserDelegate,
                            public platform::services::PDFViewControllerDelegate,
                            public platform::services::ImagePickerControllerDelegate,
                            public PlaylistItemsViewControllerDelegate,
                            public PlaylistItemsPlayer,
                            public platform::media::VoiceRecordingOverlayDelegate,
                            public FileEditViewControllerDelegate,
                            public FolderPickerViewControllerDelegate,
                            public FileJobsScreen,
                            public FilesTab {
  public:
    static constexpr const char* kTitle = "Files";
    // Folders with more entries are listed on a worker, never on the main thread.
    static constexpr std::int32_t kLargeFolderEntries = 499;
    static constexpr double kRowHeight = 60;
    static constexpr double kDatedRowHeight = 80;
    // Alert tags.
    static constexpr long kMusicPlaylistAlertTag = 10351;
    static constexpr long kVideoPlaylistAlertTag = 10352;
    static constexpr long kSoundRecordingAlertTag = 10353;

    // Made as the main interface file makes it: the screen then observes the change
    // notifications until it is destroyed.
    static std::shared_ptr<FilesViewController> make();
    FilesViewController();
    ~FilesViewController() override;

    // ---- Properties ----
    const std::shared_ptr<AudioPlayerViewController>& audioPlayerViewController() const override {
        return audioPlayerViewController_;
    }
    void setAudioPlayerViewController(std::shared_ptr<AudioPlayerViewController> player) override {
        audioPlayerViewController_ = std::move(player);
    }
    std::shared_ptr<platform::ui::TabBarController> tabBarController() const {
        return tabBarController_.lock();
    }
    void setTabBarController(std::weak_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    std::shared_ptr<platform::ui::NavigationController> rootNavigationController() const {
        return rootNavigationController_.lock();
    }
    void setRootNavigationController(std::weak_ptr<platform::ui::NavigationController> c) {
        rootNavigationController_ = std::move(c);
    }
    const std::shared_ptr<FolderItem>& currentFolderItem() const override {
        return currentFolderItem_;
    }
    void setCurrentFolderItem(std::shared_ptr<FolderItem> folder) {
        currentFolderItem_ = std::move(folder);
    }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    // ---- Listing, sorting, reveal (FilesListing.cpp) ----
    void revealItemShouldPopOut(const FileRecord& item, bool popOut);
    void revealItemShouldPopOut(std::shared_ptr<FileItem> item, bool popOut) override;
    void refreshFileManager() override;
    void _refreshFileManagerInternal();
    void refreshFileManagerCompleted();
    void sortFilesArray(FileRecords& records);
    bool goToParentFolder();
    void highLightSelectedCellAfterDelay(double seconds);
    void highLightSelectedCell();
    void deleteSelectedFiles();
    void refreshToolBarButtonTitles();
    void refreshButtonTapped();

    // ---- Sheets and alerts (FilesViewController.cpp) ----
    void showActionSheet(const std::shared_ptr<platform::ui::ActionSheet>& sheet);
    void showActionSheetFromBarButton(const std::shared_ptr<platform::ui::ActionSheet>& sheet,
                                      const std::shared_ptr<platform::ui::BarButtonItem>& button);
    void showInputAlertAlertTag(const std::string& title, long tag);
    void showExtractMenuForFileItem(const std::shared_ptr<FileItem>& item);
    void pushViewControllerAnimated(const std::shared_ptr<platform::ui::ViewController>& screen,
                                    bool animated);

    // ---- Opening (FilesOpening.cpp) ----
    void executeFileItem(const std::shared_ptr<FileItem>& item);
    void executeFileAtURL(const platform::fnd::URL& url) override;
    void copyFileItemFromOtherApp(const std::shared_ptr<FileItem>& item);
    void loadPlaylistWithIndex(const std::shared_ptr<FileItem>& playlist,
                               std::int32_t index) override;
    void showPlaylistViewControllerForFileItem(const std::shared_ptr<FileItem>& playlist);
    void createPlaylistWithPlaylistType(const std::string& name, std::int32_t type);
    void loadFileItemInPDFViewControllerWithPassword(const std::shared_ptr<FileItem>& item,
                                                     const std::optional<std::string>& password);
    void loadFileItemInDocumentsViewController(const std::shared_ptr<FileItem>& item);

    // ---- Commands (FilesCommands.cpp) ----
    void editBarButtonTapped();
    void backToParentFolderBarButtonTapped();
    void deleteButtonTapped();
    void moveButtonTapped();
    void addToButtonTapped();
    void selectionButtonTapped();
    void newFolderButtonTapped();
    void checkButtonTappedEvent(platform::ui::View& button);
    void releaseAllAlerts();
    void stopEverthingBeforeRelease();

    // ---- Search (FilesSearch.cpp) ----
    void filterContentForSearchTextScope(const std::string& text, const std::string& scope);
    void sendRevealItemNotification(const FileRecord& item);

    // ---- Screen life ----
    void awakeFromNib() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override;
    void willRotateToInterfaceOrientationDuration(platform::ui::InterfaceOrientation orientation,
                                                  double duration) override;

    // ---- Table (both the listing and the search results) ----
    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView& table,
                                               std::size_t section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView& table,
                                                                std::size_t section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(
        platform::ui::TableView& table, platform::ui::TableViewCell& cell,
        const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }

    // ---- Callbacks ----
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet,
                                              long buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert,
                                            long buttonIndex) override;
    bool searchDisplayControllerShouldReloadTableForSearchString(
        platform::ui::SearchDisplayController& display, const std::string& text) override;
    bool searchDisplayControllerShouldReloadTableForSearchScope(
        platform::ui::SearchDisplayController& display, long scope) override;
    void fileEditViewControllerNewItemNameNewItemExtensionForItem(FileEditViewController& editor,
                                                                  const std::string& name,
                                                                  const std::string& extension,
                                                                  const FileRecord& item) override;
    void playlistItemsViewControllerPlaylistDeleted(
        PlaylistItemsViewController& playlists, const std::shared_ptr<FileItem>& playlist) override;
    std::size_t numberOfPhotosInPhotoBrowser(platform::ui::PhotoBrowser&) override;
    std::optional<platform::ui::BrowserPhoto> photoBrowserPhotoAtIndex(platform::ui::PhotoBrowser&,
                                                                       std::size_t index) override;
    // Deletes the photo's file; a photo whose file is still there is not taken from the list,
    // and the answer is no, with an alert that says why.
    bool photoBrowserDeletePhotoAtIndex(FilesPhotoBrowser& browser, std::size_t index) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        platform::services::ImagePickerController& picker,
        const platform::services::PickedMedia& media) override;
    void imagePickerControllerDidCancel(platform::services::ImagePickerController& picker) override;
    void dismissPDFViewController(platform::services::PDFViewController&) override;
    void voiceRecordingOverlayDidFinishRecording(platform::media::VoiceRecordingOverlay&,
                                                 const std::string& path) override;
    void voiceRecordingOverlayDidCancel(platform::media::VoiceRecordingOverlay&) override;
    void folderPickerViewControllerFolderItemSelected(
        FolderPickerViewController& picker, const std::shared_ptr<FolderItem>& folder) override;

    // ---- State, for the screen's owner and tests ----
    const std::shared_ptr<FileRecords>& itemsArray() const { return itemsArray_; }
    const std::vector<std::shared_ptr<FileItem>>& audioItemsArray() const {
        return audioItemsArray_;
    }
    const FileRecords& filteredListContent() const { return filteredListContent_; }
    bool isEditModeFlag() const { return isEditModeFlag_; }
    bool isCheckedAllFlag() const { return isCheckedAllFlag_; }
    bool isRefreshingFileManagerFlag() const { return isRefreshingFileManagerFlag_.load(); }
    bool isRootFolderFlag() const { return isRootFolderFlag_; }
    bool hasBackToFolderCellFlag() const { return hasBackToFolderCellFlag_; }
    bool shouldRefreshTableViewFlag() const { return shouldRefreshTableViewFlag_; }
    bool moveItemsFlag() const { return moveItemsFlag_; }
    std::int32_t arrangeFilesByIndex() const { return arrangeFilesByIndex_; }
    std::int32_t selectFileItemIndex() const { return selectFileItemIndex_; }
    std::int32_t selectecdItemsCount() const { return selectecdItemsCount_; }
    std::int32_t hightLightCellIndex() const { return hightLightCellIndex_; }
    double cellWidth() const { return cellWidth_; }
    const std::shared_ptr<platform::ui::View>& selectedLabelContainerView() const {
        return selectedLabelContainerView_;
    }
    const std::shared_ptr<platform::ui::Label>& selectedItemsLabel() const {
        return selectedItemsLabel_;
    }
    const std::shared_ptr<platform::ui::Toolbar>& filesToolBar() const { return filesToolBar_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& refreshBarButton() const {
        return refreshBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& editBarButton() const {
        return editBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& backToParentFolderBarButton() const {
        return backToParentFolderBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& deleteButton() const {
        return deleteButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& moveButton() const { return moveButton_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& selectionButton() const {
        return selectionButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& addToButton() const { return addToButton_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& searchActivityIndicatorView()
        const {
        return searchActivityIndicatorView_;
    }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& fileUpdateActivityIndicatorView()
        const {
        return fileUpdateActivityIndicatorView_;
    }
    const std::shared_ptr<platform::ui::ActionSheet>& extractActionSheet() const {
        return extractActionSheet_;
    }
    const std::shared_ptr<platform::ui::ActionSheet>& addActionSheet() const {
        return addActionSheet_;
    }
    const std::shared_ptr<platform::ui::ActionSheet>& moveActionSheet() const {
        return moveActionSheet_;
    }
    const std::shared_ptr<platform::ui::ActionSheet>& deleteActionSheet() const {
        return deleteActionSheet_;
    }
    platform::ui::SearchDisplayController* searchDisplayController() const {
        return searchDisplayController_.get();
    }

  private:
    struct Listing;
    struct FileChange;

    std::shared_ptr<FilesViewController> self();
    bool isTablet() const;
    void showSelectionImage(const std::shared_ptr<platform::ui::Image>& image);
    std::string folderShown() const;
    // The record of a table row of the listing, none outside it or for the parent-folder row.
    std::optional<FileRecord> recordAtRow(std::size_t row) const;
    std::size_t tableRowOffset() const { return hasBackToFolderCellFlag_ ? 1 : 0; }
    bool isListingTable(const platform::ui::TableView& table) const {
        return &table == mainTableView_.get();
    }
    // Reload, or mark the table for a reload when the screen is next shown.
    void reloadOrMark();
    // The parent-folder row, the title and the navigation bar for the folder about to be shown.
    void prepareFolderShown();
    void applyListing(const Listing& listing);
    void tellPlayerAboutAudioList();
    void openFolderRow(const std::shared_ptr<FolderItem>& folder);
    void layoutForOrientation();
    void placeEditToolbar();
    void placeEditToolbarOffscreen();
    void setEditMode(bool on);
    std::shared_ptr<FilesTableViewCell> listingCell(platform::ui::TableView& table,
                                                    std::size_t row);

    // Notifications.
    void observeNotifications();
    void fileAddedNotification(const platform::fnd::Notification& notification);
    void fileDeletedNotification(const platform::fnd::Notification& notification);
    void fileModifiedNotification(const platform::fnd::Notification& notification);
    void folderAddedNotification(const platform::fnd::Notification& notification);
    void folderEditedNotification(const platform::fnd::Notification& notification);
    void refreshFileManagerExternal(const platform::fnd::Notification& notification);
    void refreshFilesTable(const platform::fnd::Notification& notification);
    void sortFilesExternal();
    void revealItemViaNotification(const platform::fnd::Notification& notification);
    void appWillEnterBackground();
    void applyFileAdded(const std::string& parent, const std::string& folder,
                        const std::string& path, const std::shared_ptr<FileItem>& file,
                        std::int32_t subfolderCount);
    void applyFileModified(const FileChange& change);
    void applyContentChanges(const std::shared_ptr<ContentChangeBatches::Batch>& batch);
    void applyFolderEdited(const std::string& parent, const std::string& oldName,
                           const std::string& newName, std::int32_t count);

    // Commands.
    void showCommandSheet(std::shared_ptr<platform::ui::ActionSheet>& field,
                          std::shared_ptr<platform::ui::ActionSheet> sheet,
                          const std::shared_ptr<platform::ui::BarButtonItem>& button);
    void openFileDetail(const FileRecord& record);
    void openNameEditor(const FileRecord& record, std::int32_t mode);
    void closeNameEditor();
    void createFolder(const FolderItem& parent, const std::string& name);
    void renameFolder(const std::shared_ptr<FolderItem>& folder, const std::string& name);
    void renameFile(const std::shared_ptr<FileItem>& file, const std::string& name,
                    const std::string& extension);
    void startSoundRecording(const std::string& title);

    // Libraries and album art.
    void openPhotoLibraryPicker();
    void openMusicLibraryPicker();
    void openAlbumArtPicker();
    void closePicker();
    // On a tablet the album-art picker is in a popover; elsewhere it is modal like the others.
    void closeAlbumArtPicker();

    // Job commands.
    void openFolderPicker(bool move);
    void extractChosenArchive();
    void addSelectionToZip();
    void addToZipNamed(const std::string& name, const std::string& extension);
    void moveSelectionToFolder(const std::shared_ptr<FolderItem>& destination);
    // Hands the listing to the job manager before a job.
    FileUtilsManager& jobsWithListing();

    // Opening.
    void openImage(const std::shared_ptr<FileItem>& item);
    void openAudio(const std::shared_ptr<FileItem>& item);
    void openVideo(const std::shared_ptr<FileItem>& item);
    void openPDF(const std::shared_ptr<FileItem>& item);
    // A PDF file may be large, and reading even its structure takes time: `work` runs on a
    // worker and the step it answers then runs here on the main thread, unless a newer
    // reading has been started meanwhile or the screen has gone. Meanwhile the screen says that
    // the file is opening.
    using PDFStep = std::function<void(FilesViewController&)>;
    void readPDFOffMainThread(std::function<PDFStep()> work);
    static void _copyFileItemFromOtherApp(const std::weak_ptr<FilesViewController>& screen,
                                          const std::shared_ptr<FileItem>& item);

    // Search.
    std::optional<std::string> searchResultsHeader() const;
    std::shared_ptr<platform::ui::TableViewCell> searchResultCell(platform::ui::TableView& table,
                                                                  std::size_t row);
    void searchResultChosen(platform::ui::TableView& table, const platform::ui::IndexPath& path);

    // ---- Fields, in the screen's order ----
    std::shared_ptr<AudioPlayerViewController> audioPlayerViewController_;
    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::weak_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<platform::ui::View> selectedLabelContainerView_;
    std::shared_ptr<platform::ui::Label> selectedItemsLabel_;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::Toolbar> filesToolBar_;
    std::shared_ptr<platform::ui::BarButtonItem> refreshBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> editBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> backToParentFolderBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> deleteButton_;
    std::shared_ptr<platform::ui::BarButtonItem> moveButton_;
    std::shared_ptr<platform::ui::BarButtonItem> selectionButton_;
    std::shared_ptr<platform::ui::BarButtonItem> addToButton_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> searchActivityIndicatorView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> fileUpdateActivityIndicatorView_;
    std::shared_ptr<platform::ui::Image> checkAllImage_;
    std::shared_ptr<platform::ui::Image> unCheckAllImage_;
    std::shared_ptr<platform::ui::ActionSheet> extractActionSheet_;
    std::shared_ptr<platform::ui::ActionSheet> addActionSheet_;
    std::shared_ptr<platform::ui::ActionSheet> moveActionSheet_;
    std::shared_ptr<platform::ui::ActionSheet> deleteActionSheet_;
    std::shared_ptr<platform::ui::PopoverController> imagePickerPopoverController_;
    // Shared with the jobs that act on the listing.
    std::shared_ptr<FileRecords> itemsArray_ = std::make_shared<FileRecords>();
    std::vector<std::shared_ptr<FileItem>> audioItemsArray_;
    std::vector<platform::ui::BrowserPhoto> photosArray_;
    std::shared_ptr<FolderItem> currentFolderItem_;
    std::shared_ptr<FolderItem> upOneLevelFolderItem_;
    std::optional<std::string> foreignFileName_;
    // The archive the extract sheet was opened for.
    std::shared_ptr<FileItem> extractSheetItem_;
    std::shared_ptr<platform::fnd::Thread> filesUpdateThread_;
    std::shared_ptr<platform::fnd::Thread> searchThread_;
    std::uint64_t pdfReadingGeneration_ = 0;
    FileRecords filteredListContent_;
    // Contents-only change notices waiting for the main loop; written from any thread.
    ContentChangeBatches contentChanges_;
    bool isEditModeFlag_ = false;
    bool isCheckedAllFlag_ = false;
    bool shouldHightlightCellFlag_ = false;
    bool isViewVisibleFlag_ = false;
    bool viewJustLoadedFlag_ = false;
    // Written by the search table on the main thread, read by the search worker.
    std::shared_ptr<std::atomic<bool>> tableViewIsLoadingFlag_ =
        std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> isRefreshingFileManagerFlag_{false};
    bool isRootFolderFlag_ = true;
    bool hasBackToFolderCellFlag_ = false;
    bool itemWillBeMovedFlag_ = false;
    bool moveItemsFlag_ = false;
    bool shouldRefreshTableViewFlag_ = false;
    bool shouldRefreshAllFilesFlag_ = false;
    bool canExecuteHightlightItemFlag_ = false;
    bool instanceHasBeenMarkedForDeallocationFlag_ = false;
    bool checkForForiegnFileFlag_ = false;
    std::int32_t arrangeFilesByIndex_ = 0;
    std::int32_t selectFileItemIndex_ = -1;
    std::int32_t selectecdItemsCount_ = 0;
    std::int32_t hightLightCellIndex_ = -1;
    std::optional<FileRecord> highLightedFileItem_;
    double cellWidth_ = 320;
    platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;

    // Made by the interface file with the screen.
    std::shared_ptr<platform::ui::SearchBar> searchBar_;
    std::unique_ptr<platform::ui::SearchDisplayController> searchDisplayController_;
    // The name editor this screen pushed, closed by its results.
    std::weak_ptr<FileEditViewController> nameEditor_;
};

}  // namespace corvanella
