#pragma once
// Stands for the audio player screen until the media players land: a titled screen that has
// loaded no song. The root controller is its delegate.

#include <memory>
#include <string>

#include "core/filestore/FileItem.h"
#include "platform/uikit/ViewController.h"

namespace corvanella {

class AudioPlayerViewController;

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
    AudioPlayerViewController();

    AudioPlayerViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioPlayerViewControllerDelegate* delegate) { delegate_ = delegate; }

    bool hasLoadedSomeSongFlag() const { return false; }
    // While the player screen is on screen.
    bool viewIsVisible() const;
    // Playback in the background; with no song loaded there is no session to set up.
    void setAudioSessionForBackgroundMusic() {}
    // The playlist whose entries form the queue; none when the queue is a folder's songs.
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }

  private:
    AudioPlayerViewControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<FileItem> playlistFileItem_;
};

}  // namespace corvanella
