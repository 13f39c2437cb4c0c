#pragma once
// The video player's playlist panel: the rows of the player's movie queue (the very array the
// player holds), the movie playing marked, unplayable movies in red. A tapped row goes back to
// the player to be played; Done flips the panel away. In edit mode rows move, and a queue that
// came from a playlist file loses rows and is saved back into that file (atomically, by the
// playlist file's own writer); a folder queue adds one movie to a video playlist chosen in the
// picker, or is saved whole as a new video playlist. It takes the orientation of the status bar
// and, while its new-playlist screen shows, lets that screen's folder picker hear the device
// turn. Main thread only.

#include <memory>
#include <vector>

#include "media/playlists/QueueIntoPlaylists.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class TableView;
}  // namespace platform::ui

namespace corvanella {

class FileItem;
class MoviePlayListViewController;

class MoviePlayListViewControllerDelegate {
  public:
    virtual ~MoviePlayListViewControllerDelegate() = default;
    virtual void moviePlayListViewControllerDoneButtonTapped(MoviePlayListViewController&) {}
    virtual void moviePlayListViewControllerDidSelectFileItem(MoviePlayListViewController&,
                                                              std::shared_ptr<FileItem>) {}
    virtual void setCurPlayingFileItemIndex(int) {}
};

class MoviePlayListViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::NavigationControllerDelegate,
                                    public PlayListPickerViewControllerDelegate,
                                    public CreatePlayListViewControllerDelegate {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;

    MoviePlayListViewController();
    ~MoviePlayListViewController() override;

    // The player, not owned.
    MoviePlayListViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(MoviePlayListViewControllerDelegate* delegate) { delegate_ = delegate; }
    // The picker is made on first use when the player lent none.
    std::shared_ptr<PlayListPickerViewController> playListPickerViewController() {
        return intoPlaylists_.picker();
    }
    void setPlayListPickerViewController(std::shared_ptr<PlayListPickerViewController> picker) {
        intoPlaylists_.setPicker(std::move(picker));
    }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }
    const std::shared_ptr<FileItems>& filesListArray() const { return filesListArray_; }
    void setFilesListArray(std::shared_ptr<FileItems> array) { filesListArray_ = std::move(array); }
    int playingItemIndex() const { return playingItemIndex_; }
    void setPlayingItemIndex(int index) { playingItemIndex_ = index; }
    void reload();
    void newPlayListLoaded() { canSaveFlag_ = false; }

    bool editFlag() const { return editFlag_; }
    bool canSaveFlag() const { return canSaveFlag_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& doneBarButton() const {
        return doneBarButton_;
    }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }

    void doneButtonTapped();
    void editButtonTapped();

    // Rotation, as the player passes it on: NO for any orientation but the status bar's; the
    // panel's frame follows 0.1 s later.
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;
    void shouldAutorotateToInterfaceOrientationAfterDelay();
    platform::ui::InterfaceOrientation currentOrientation() const { return currentOrientation_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override;
    bool tableViewCanMoveRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return true;
    }
    platform::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&,
                                                      platform::ui::TableViewCellEditingStyle,
                                                      const platform::ui::IndexPath&) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::ui::TableView&,
                                                const platform::ui::IndexPath& from,
                                                const platform::ui::IndexPath& to) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&,
                                          const platform::ui::IndexPath&) override;

    void playListPickerViewControllerPlaylistSelected(
        PlayListPickerViewController& picker,
        const std::shared_ptr<PlayListItem>& playlist) override;
    void createPlayListViewControllerNewPlayListCreated(
        CreatePlayListViewController& screen,
        const std::shared_ptr<PlayListItem>& playlist) override;
    // Heard while the new-playlist screen is on the panel's navigation controller.
    void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController&,
                                                            platform::ui::ViewController& shown,
                                                            bool) override;

  private:
    void savePlaylist();
    void changed();

    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::BarButtonItem> doneBarButton_, editBarButton_;
    std::shared_ptr<FileItems> filesListArray_;
    std::shared_ptr<FileItem> playlistFileItem_;
    int playingItemIndex_ = 0;
    int selectedItemIndex_ = -1;
    // Set by the rotation query, which the platform asks as a const question.
    mutable platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
    QueueIntoPlaylists intoPlaylists_;
    bool editFlag_ = false;
    bool canSaveFlag_ = false;
    MoviePlayListViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
