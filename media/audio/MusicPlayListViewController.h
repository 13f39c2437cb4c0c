#pragma once
// Stands for the now-playing list until it lands: the rows of the player's queue, the song
// being played marked, a tapped row handed to the player, and Done to go back. Editing the
// queue and saving it into a playlist come with the list itself. It shows the very array the
// player holds. Main thread only.

#include <memory>
#include <vector>

#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {
class TableView;
}

namespace corvanella {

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
                                    public platform::ui::TableViewDelegate {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;

    MusicPlayListViewController();
    ~MusicPlayListViewController() override;

    // The player, not owned.
    void setAudioPlayerViewController(MusicPlayListViewControllerDelegate* player) {
        player_ = player;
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
    void reloadData();
    // Another playlist became the queue.
    void newPlayListLoaded() { reloadData(); }

    void viewDidLoad() override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView&, std::size_t) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView&, const platform::ui::IndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&,
                                          const platform::ui::IndexPath&) override;

  private:
    MusicPlayListViewControllerDelegate* player_ = nullptr;
    std::shared_ptr<FileItem> playlistFileItem_;
    long playingItemIndex_ = -1;
    std::shared_ptr<FileItems> filesListArray_;
    std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace corvanella
