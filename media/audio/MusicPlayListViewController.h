#pragma once
// The now-playing list: the player's queue, numbered, the song playing marked. A tapped row
// plays that song. In edit mode rows move (the playing song keeps playing at its new place);
// a playlist queue loses rows and is saved back into its playlist file; a folder queue adds
// one song to a playlist chosen in the picker, or is saved whole as a new playlist. It edits
// the very array the player holds. It lies over the player in a navigation of its own, out of
// the platform's rotation calls: the player passes rotations on, and on a phone the list sizes
// that navigation's view to the screen. Main thread only.

#include <memory>
#include <vector>

#include "media/playlists/QueueIntoPlaylists.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class BarButtonItem;
class ImageView;
class TableView;
}  // namespace platform::ui

namespace corvanella {

class AudioPlayerViewController;
class FileItem;
class MusicPlayListViewController;

class MusicPlayListViewControllerDelegate {
  public:
    virtual ~MusicPlayListViewControllerDelegate() = default;
    virtual void musicPlayListViewControllerDidSelectFileItem(MusicPlayListViewController&,
                                                              std::shared_ptr<FileItem>) {}
    virtual void musicPlayListViewControllerDoneButtonTapped(MusicPlayListViewController&) {}
};

class MusicPlayListViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::NavigationControllerDelegate,
                                    public PlayListPickerViewControllerDelegate,
                                    public CreatePlayListViewControllerDelegate {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;
    static constexpr double kReloadAfterEditingDelay = 0.5;
    static constexpr double kLayoutDelay = 0.1;
    static constexpr double kStatusBarHeight = 20;

    MusicPlayListViewController();
    ~MusicPlayListViewController() override;

    // The player, not owned; it is also the delegate.
    AudioPlayerViewController* audioPlayerViewController() const { return audioPlayer_; }
    void setAudioPlayerViewController(AudioPlayerViewController* player);
    // The picker is made on first use when none was handed over.
    std::shared_ptr<PlayListPickerViewController> playListPickerViewController();
    void setPlayListPickerViewController(std::shared_ptr<PlayListPickerViewController> picker) {
        intoPlaylists_.setPicker(std::move(picker));
    }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }
    // The queue index of the song being played; -1 marks none.
    long playingItemIndex() const { return playingItemIndex_; }
    void setPlayingItemIndex(long index) { playingItemIndex_ = index; }
    const std::shared_ptr<FileItems>& filesListArray() const { return filesListArray_; }
    void setFilesListArray(std::shared_ptr<FileItems> array) { filesListArray_ = std::move(array); }
    MusicPlayListViewControllerDelegate* delegate() const { return delegate_; }
    bool editFlag() const { return editFlag_; }
    bool canSaveFlag() const { return canSaveFlag_; }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& doneBarButton() const {
        return doneBarButton_;
    }
    const std::shared_ptr<platform::ui::BarButtonItem>& editBarButton() const {
        return editBarButton_;
    }
    const std::shared_ptr<platform::ui::ImageView>& backgroundImageView() const {
        return backgroundImageView_;
    }
    platform::ui::InterfaceOrientation currentOrientation() const { return currentOrientation_; }

    void reload();
    void reloadData() { reload(); }
    // Another playlist became the queue.
    void newPlayListLoaded();
    void playlistEdited();
    void editBarButtonTapped();
    void doneBarButtonTapped();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Only the status bar's orientation is taken; it is kept, the table reloads and the layout
    // follows kLayoutDelay later.
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;
    // On a phone: the navigation's view fills the screen below the status bar.
    void shouldAutorotateToInterfaceOrientationAfterDelay();

    void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController&,
                                                            platform::ui::ViewController& shown,
                                                            bool) override;

    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView& table,
                                        const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanMoveRowAtIndexPath(platform::ui::TableView& table,
                                        const platform::ui::IndexPath& indexPath) override {
        return tableViewCanEditRowAtIndexPath(table, indexPath);
    }
    platform::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(
        platform::ui::TableView& table, platform::ui::TableViewCellEditingStyle style,
        const platform::ui::IndexPath& indexPath) override;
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

  private:
    std::size_t queueCount() const { return filesListArray_ ? filesListArray_->size() : 0; }
    void tellPlayerThePlayingIndex();
    void markEdited();
    void savePlaylist();

    AudioPlayerViewController* audioPlayer_ = nullptr;
    QueueIntoPlaylists intoPlaylists_;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::BarButtonItem> doneBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> editBarButton_;
    std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
    std::shared_ptr<FileItems> filesListArray_;
    long playingItemIndex_ = -1;
    long selectedItemIndex_ = -1;
    mutable platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
    std::shared_ptr<FileItem> playlistFileItem_;
    bool editFlag_ = false;
    bool canSaveFlag_ = false;
    MusicPlayListViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
