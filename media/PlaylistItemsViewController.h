#pragma once
// Stands for the playlist editor screen until the media players land: titled with the playlist
// file's name without its extension, it keeps the playlist it was opened with, its delegate and
// the Files screen that plays its entries; it lists nothing.

#include <memory>

#include "platform/uikit/ViewController.h"

namespace corvanella {

class FileItem;
class PlaylistItemsViewController;

class PlaylistItemsViewControllerDelegate {
  public:
    virtual ~PlaylistItemsViewControllerDelegate() = default;
    // "Delete Playlist" was chosen; the screen does not close itself.
    virtual void playlistItemsViewControllerPlaylistDeleted(PlaylistItemsViewController&,
                                                            const std::shared_ptr<FileItem>&) = 0;
};

class PlaylistItemsViewController : public platform::ui::ViewController {
  public:
    PlaylistItemsViewController();

    PlaylistItemsViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PlaylistItemsViewControllerDelegate* delegate) { delegate_ = delegate; }
    // The screen through which a tapped entry is played; not owned.
    platform::ui::ViewController* filesViewController() const { return filesViewController_; }
    void setFilesViewController(platform::ui::ViewController* screen) {
        filesViewController_ = screen;
    }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void loadPlaylist(std::shared_ptr<FileItem> playlist);

  private:
    PlaylistItemsViewControllerDelegate* delegate_ = nullptr;
    platform::ui::ViewController* filesViewController_ = nullptr;
    std::shared_ptr<FileItem> playlistFileItem_;
};

}  // namespace corvanella
