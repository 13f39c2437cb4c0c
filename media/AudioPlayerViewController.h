#pragma once
// Stands for the audio player screen until the media players land: a titled screen that keeps
// the queue, folder, playlist and position it is given and records the transport calls made to
// it (in calls()). It plays nothing. The root controller is its delegate.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace platform::ui {
class NavigationController;
class TabBarController;
}  // namespace platform::ui

namespace corvanella {

class AudioPlayerViewController;
class FileItem;
class GlobalMusicPlayer;

class AudioPlayerViewControllerDelegate {
  public:
    virtual ~AudioPlayerViewControllerDelegate() = default;
    // The mini player bar's home button: the player wants to be shown.
    virtual void audioPlayerViewControllerHasToShow(AudioPlayerViewController&) {}
    // A file the ringtone maker saved; only the path's last component counts.
    virtual void audioPlayerViewControllerHasToRevealFile(AudioPlayerViewController&,
                                                          const std::string&) {}
};

class AudioPlayerViewController : public platform::ui::ViewController {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;

    AudioPlayerViewController();

    AudioPlayerViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioPlayerViewControllerDelegate* delegate) { delegate_ = delegate; }

    bool hasLoadedSomeSongFlag() const { return hasLoadedSomeSongFlag_; }
    // While the player screen is on screen.
    bool viewIsVisible() const;
    // Playback in the background; with nothing playing there is no session to set up.
    void setAudioSessionForBackgroundMusic() {}

    // What the Files screen hands over when its view loads.
    void setTabBarController(std::weak_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    void setRootNavigationController(std::weak_ptr<platform::ui::NavigationController> c) {
        rootNavigationController_ = std::move(c);
    }
    const std::shared_ptr<GlobalMusicPlayer>& globalMusicPlayer() const {
        return globalMusicPlayer_;
    }
    void setGlobalMusicPlayer(std::shared_ptr<GlobalMusicPlayer> bar) {
        globalMusicPlayer_ = std::move(bar);
    }

    // The queue: the audio files of the folder `currFolderPath` (none when a playlist, or
    // nothing, is the queue), or the entries of `playlistFileItem`.
    const std::optional<std::string>& currFolderPath() const { return currFolderPath_; }
    void setCurrFolderPath(std::optional<std::string> path) { currFolderPath_ = std::move(path); }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }
    bool shuffleMode() const { return shuffleMode_; }
    void setShuffleMode(bool on) { shuffleMode_ = on; }
    const FileItems& mediaFileItemsArray() const { return mediaFileItemsArray_; }
    // These three may be called from any thread: they run on the main thread, the caller waits.
    void mediaFileItemsArrayModified(FileItems items);
    void mediaFileItemAdded(std::shared_ptr<FileItem> item);
    void mediaFileItemsDeleted(const FileItems& items);
    // Main thread: a queued record changed its name or type.
    void mediaFileItemModified();

    // Loads the playlist file as the queue; NO when a playlist that is not the current one has
    // no entries (nothing changes then).
    bool loadPlaylist(const std::shared_ptr<FileItem>& playlist);
    void setCurPlayingFileItemIndex(std::int32_t index) { curPlayingFileItemIndex_ = index; }
    // Takes the queue entry at the current position (0 outside the queue) as the current song.
    void loadMusic();
    std::shared_ptr<FileItem> getCurPlayingFileItem() const { return curPlayingFileItem_; }
    void playAudio();
    void pauseAudio();
    void parentWillRemoveAudioPlayerFromView();

    // The transport and queue calls in the order they were made, by name.
    const std::vector<std::string>& calls() const { return calls_; }

  private:
    AudioPlayerViewControllerDelegate* delegate_ = nullptr;
    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::weak_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<GlobalMusicPlayer> globalMusicPlayer_;
    std::optional<std::string> currFolderPath_;
    std::shared_ptr<FileItem> playlistFileItem_;
    bool shuffleMode_ = false;
    FileItems mediaFileItemsArray_;
    std::int32_t curPlayingFileItemIndex_ = 0;
    std::shared_ptr<FileItem> curPlayingFileItem_;
    bool hasLoadedSomeSongFlag_ = false;
    std::vector<std::string> calls_;
};

}  // namespace corvanella
