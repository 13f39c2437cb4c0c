#pragma once
// How a player's queue panel puts its entries into playlists of its kind: one entry into a
// playlist chosen in the picker, or the whole queue into a new playlist made on the new-playlist
// screen. The now-playing list and the video playlist panel share it; the panel answers the
// picker and the new-playlist screen as their delegate and hands the answers back here. Main
// thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "media/playlists/PlayListPickerViewController.h"

namespace platform::ui {
class BarButtonItem;
class NavigationController;
class ViewController;
}  // namespace platform::ui

namespace corvanella {

class FileItem;

class QueueIntoPlaylists {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;

    // `kind` is PlayListItem::kAudio or kVideo; `owner` answers the picker and the screen.
    QueueIntoPlaylists(int kind, PlayListPickerViewControllerDelegate* pickerOwner,
                       CreatePlayListViewControllerDelegate* screenOwner);
    // Lets the picker and the screen forget the owner.
    ~QueueIntoPlaylists();

    // The picker is made on first use when none was handed over.
    std::shared_ptr<PlayListPickerViewController> picker();
    void setPicker(std::shared_ptr<PlayListPickerViewController> picker) {
        picker_ = std::move(picker);
    }

    // Pushes the picker on `navigation` to choose the playlist one entry goes to.
    void pushPickerForOneEntry(platform::ui::NavigationController* navigation);
    // Pushes the new-playlist screen on `navigation` to name the playlist the queue goes to.
    void pushNewPlaylistScreen(platform::ui::NavigationController* navigation);

    // The panel's navigation is about to show `shown`. Inside a flipped panel the platform's
    // rotation calls miss the new-playlist screen's folder picker: it listens for the device's
    // rotations while it is shown, and stops when its screen shows again.
    void navigationWillShow(const platform::ui::ViewController& shown) const;

    // The panel's Done button in edit mode: "Save" for a playlist queue, enabled while there
    // are changes to save; "Save Playlist" for a folder queue, enabled unless it is empty.
    static void showSaveButton(platform::ui::BarButtonItem& button, bool playlistQueue,
                               bool canSave, std::size_t queueCount);

    // The picker's answer: it is popped and `entry` appended to the chosen playlist (an
    // unreadable playlist is left alone).
    static void addEntryToChosenPlaylist(PlayListPickerViewController& picker,
                                         const std::shared_ptr<PlayListItem>& playlist,
                                         const std::shared_ptr<FileItem>& entry);
    // The new-playlist screen's answer: the playlist joins its registry and gets the queue's
    // entries in order.
    static void addQueueToNewPlaylist(const std::shared_ptr<PlayListItem>& playlist,
                                      const FileItems& queue);

  private:
    void preparePicker(PlayListPickerViewController& picker) const;

    int kind_;
    PlayListPickerViewControllerDelegate* pickerOwner_;
    CreatePlayListViewControllerDelegate* screenOwner_;
    std::shared_ptr<PlayListPickerViewController> picker_;
};

}  // namespace corvanella
