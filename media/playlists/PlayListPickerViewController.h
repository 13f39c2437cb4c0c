#pragma once
// The playlist picker: the audio playlists, the video playlists, or both with a switch, as the
// registries list them, and a rescan of the Documents folder that rebuilds the registries. A
// tapped playlist goes to the delegate, which closes the picker itself. Its new-playlist
// screen makes an empty playlist, which is listed at once. Main thread only; the rescan runs
// on a worker of its own that reaches the screen only through the main thread.

#include <memory>
#include <vector>

#include "media/playlists/CreatePlayListViewController.h"
#include "media/playlists/PlaylistRegistry.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class ActivityIndicatorView;
class BarButtonItem;
class Label;
class SegmentedControl;
class TableView;
class Toolbar;
}  // namespace platform::ui

namespace corvanella {

class PlayListItem;
class PlayListPickerViewController;

class PlayListPickerViewControllerDelegate {
  public:
    virtual ~PlayListPickerViewControllerDelegate() = default;
    virtual void playListPickerViewControllerPlaylistSelected(
        PlayListPickerViewController& picker, const std::shared_ptr<PlayListItem>& playlist) = 0;
};

class PlayListPickerViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public CreatePlayListViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "PlayListPickerViewController";
    static constexpr int kAudioMode = 0;
    static constexpr int kVideoMode = 1;
    static constexpr int kBothMode = 2;
    static constexpr double kRescanDelay = 0.1;

    PlayListPickerViewController();
    ~PlayListPickerViewController() override;

    const std::shared_ptr<CreatePlayListViewController>& createPlayListViewController() const {
        return createPlayListViewController_;
    }
    const std::shared_ptr<platform::ui::TableView>& mainTableView() const { return mainTableView_; }
    const std::shared_ptr<platform::ui::SegmentedControl>& playlistSegment() const {
        return playlistSegment_;
    }
    const std::shared_ptr<platform::ui::Toolbar>& bottomToolbar() const { return bottomToolbar_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }
    const std::shared_ptr<platform::ui::Label>& noItemsLabel() const { return noItemsLabel_; }
    bool hideCancelButton() const { return hideCancelButton_; }
    void setHideCancelButton(bool hide) { hideCancelButton_ = hide; }
    bool isTabBarVisible() const { return isTabBarVisible_; }
    void setIsTabBarVisible(bool visible) { isTabBarVisible_ = visible; }
    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    PlayListPickerViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PlayListPickerViewControllerDelegate* delegate) { delegate_ = delegate; }

    void reload();
    void reloadData();
    void reScanPlaylists();
    // The playlists the table lists now.
    const PlaylistRegistry::PlayListItems& shownPlaylists() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }

    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;

    void createPlayListViewControllerNewPlayListCreated(
        CreatePlayListViewController& screen,
        const std::shared_ptr<PlayListItem>& playlist) override;

  private:
    void newPlayListButtonTapped();

    std::shared_ptr<CreatePlayListViewController> createPlayListViewController_;
    std::shared_ptr<platform::ui::TableView> mainTableView_;
    std::shared_ptr<platform::ui::Toolbar> bottomToolbar_;
    std::shared_ptr<platform::ui::SegmentedControl> playlistSegment_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<platform::ui::Label> noItemsLabel_;
    std::shared_ptr<platform::ui::BarButtonItem> cancelBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> newPlayListBarButton_;
    // [audio, video] in the mode with both; else the one kind's list.
    std::vector<PlaylistRegistry::PlayListItems> playListItemsArray_;
    PlaylistRegistry::Rescanner workThread_;
    bool hideCancelButton_ = false;
    bool isTabBarVisible_ = false;
    int mode_ = kAudioMode;
    PlayListPickerViewControllerDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
