/*
 * Declares the playlist editor screen together with the two interfaces it reaches the outside
 * through: PlaylistItemsViewControllerDelegate for a playlist file to be deleted, and
 * PlaylistItemsPlayer for playing entries and for reaching the audio player screen. One controller
 * object acts as data source and delegate for its tables, as the search display's delegate and as
 * the media picker's delegate. itemsArray_ and searchItemsArray_ are kept side by side, and
 * isSearchTable tells the shared table callbacks which table is asking. The screen and delegate
 * pointers are plain pointers set from outside.
 */
#pragma once
// The playlist editor: the entries of one playlist file with a search, a shuffle row for audio
// playlists and the header buttons Edit, Clear, Delete and Done. A tapped entry plays through
// the Files screen; in edit mode entries are moved, deleted and added from the media picker,
// and Done writes the playlist. Clear empties and writes it at once; Delete hands the file to
// the Files screen. Pushed by the Files screen for one playlist file. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/playlists/MediaPickerViewController.h"
#include "platform/uikit/SearchDisplayController.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class Button;
class Label;
class TableView;
class View;
}  // namespace platform::ui

namespace corvanella {

// Only named here; the header uses these types through pointers and references, so their full
// definitions are not needed.
class AudioPlayerViewController;
class FileItem;
class PlaylistItemsViewController;

// Implemented by whoever shows the editor and reached through the raw pointer given to
// setDelegate; the FileItem passed is a shared handle, so the receiver may keep it.
class PlaylistItemsViewControllerDelegate {
  public:
    virtual ~PlaylistItemsViewControllerDelegate() = default;
    // "Delete Playlist" was chosen; the screen does not close itself.
    virtual void playlistItemsViewControllerPlaylistDeleted(PlaylistItemsViewController&,
                                                            const std::shared_ptr<FileItem>&) = 0;
};

// The Files screen as the editor plays through it.
class PlaylistItemsPlayer {
  public:
    virtual ~PlaylistItemsPlayer() = default;
    // Plays entry `index` of the playlist, -1 for all of it shuffled.
    virtual void loadPlaylistWithIndex(const std::shared_ptr<FileItem>& playlist,
                                       std::int32_t index) = 0;
    // Returned by reference to the implementer's own shared_ptr, so callers copy it only if they
    // need to keep the player screen.
    virtual const std::shared_ptr<AudioPlayerViewController>& audioPlayerViewController() const = 0;
};

class PlaylistItemsViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::SearchDisplayDelegate,
                                    public MediaPickerViewControllerDelegate {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;
    // Names the interface file that the controller's layout is read from.
    static constexpr const char* kNibName = "PlaylistItemsViewController";
    static constexpr const char* kScrollIndexKey = "playlistScrollIndex";

    PlaylistItemsViewController();
    ~PlaylistItemsViewController() override;

    PlaylistItemsViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PlaylistItemsViewControllerDelegate* delegate) { delegate_ = delegate; }
    // Not owned.
    PlaylistItemsPlayer* filesViewController() const { return filesViewController_; }
    void setFilesViewController(PlaylistItemsPlayer* screen) { filesViewController_ = screen; }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    // Takes its shared_ptr by value, so callers can std::move a pointer in instead of copying it.
    void loadPlaylist(std::shared_ptr<FileItem> playlist);

    const FileItems& itemsArray() const { return itemsArray_; }
    const FileItems& searchItemsArray() const { return searchItemsArray_; }
    bool hasShuffleButton() const { return hasShuffleButton_; }
    bool shouldReloadPlaylist() const { return shouldReloadPlaylist_; }
    bool savePlaylistToDiskFlag() const { return savePlaylistToDiskFlag_; }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::Label>& totalItemsLabel() const { return totalItemsLabel_; }
    const std::shared_ptr<platform::ui::Button>& editButton() const { return editButton_; }
    const std::shared_ptr<platform::ui::Button>& clearButton() const { return clearButton_; }
    const std::shared_ptr<platform::ui::Button>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<platform::ui::Button>& doneButton() const { return doneButton_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& addSongBarButton() const {
        return addSongBarButton_;
    }
    // Dereferences search_ without a check, so it may only be called once search_ has been
    // created.
    platform::ui::SearchDisplayController& searchDisplayController() { return *search_; }

    void editButtonTapped();
    void doneButtonTapped();
    void clearButtonTapped();
    void deleteButtonTapped();
    void addSongButtonTapped();
    void savePlaylistToDisk();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    // Accepts every orientation; which ones are allowed at all comes from
    // supportedInterfaceOrientations.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    // These data-source and delegate callbacks serve both the main table and the search results
    // table; the table argument says which one is asking.
    std::size_t numberOfSectionsInTableView(platform::ui::TableView&) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView& table,
                                               std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView& table,
                                        const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanMoveRowAtIndexPath(platform::ui::TableView& table,
                                        const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(
        platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
        const platform::ui::IndexPath& indexPath) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::ui::TableView& table,
                                                const platform::ui::IndexPath& from,
                                                const platform::ui::IndexPath& to) override;
    // Returns the row where a dragged entry will actually land, given the row the table proposes.
    platform::ui::IndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& from,
        const platform::ui::IndexPath& proposed) override;
    // An empty optional refuses the selection, so tableViewDidSelectRowAtIndexPath is not called
    // for that row.
    std::optional<platform::ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    // Returning true asks the search display to reload its results table for the new text.
    bool searchDisplayControllerShouldReloadTableForSearchString(
        platform::ui::SearchDisplayController&, const std::string& text) override;
    void searchDisplayControllerDidEndSearch(platform::ui::SearchDisplayController&) override;
    // Receives the file paths chosen in the media picker, as plain strings.
    void mediaPickerViewControllerWithSelectedItemsArray(
        MediaPickerViewController& picker, const std::vector<std::string>& paths) override;

  private:
    bool isSearchTable(const platform::ui::TableView& table) const;
    bool isAudioPlaylist() const;
    // The entry a main-table row shows; -1 for the shuffle row.
    long entryIndexOfRow(std::size_t row) const;
    void setShuffleButton();
    void setLabelForTotalItems();
    void showHeaderButtons(bool viewing);
    void playEntry(std::int32_t index);
    // A question with Cancel and the destructive choice; the answer goes to actionSheetChose.
    void askSheet(const std::string& question, const std::string& destructiveTitle);
    void actionSheetChose(const std::string& title);
    void restoreScrollPosition();

    PlaylistItemsPlayer* filesViewController_ = nullptr;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::View> playlistOptionsTableHeaderView_;
    std::shared_ptr<platform::ui::View> totalItemsTableFooterView_;
    std::shared_ptr<platform::ui::Label> totalItemsLabel_;
    std::shared_ptr<platform::ui::Button> editButton_;
    std::shared_ptr<platform::ui::Button> clearButton_;
    std::shared_ptr<platform::ui::Button> deleteButton_;
    std::shared_ptr<platform::ui::Button> doneButton_;
    std::shared_ptr<platform::ui::BarButtonItem> addSongBarButton_;
    // Held in a unique_ptr: the search display belongs to this controller alone and is destroyed
    // with it.
    std::unique_ptr<platform::ui::SearchDisplayController> search_;
    // Both arrays hold shared FileItem handles, so one item can sit in the search results and in
    // the playlist at the same time.
    FileItems searchItemsArray_;
    FileItems itemsArray_;
    std::shared_ptr<FileItem> playlistFileItem_;
    bool hasShuffleButton_ = false;
    bool shouldReloadPlaylist_ = false;
    // Starts true, unlike the other flags, which start false.
    bool shouldReloadAudioPlayerPlaylist_ = true;
    bool savePlaylistToDiskFlag_ = false;
    PlaylistItemsViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
