#pragma once
// Stands for the application's own video player until the media players land: it takes the
// queue it is given, titles itself with the movie it was asked to play first, shows that name
// and a Done button, and closes when told; it plays nothing.

#include <memory>
#include <vector>

#include "platform/uikit/ViewController.h"

namespace platform::ui {
class Application;
class Label;
}  // namespace platform::ui

namespace corvanella {

class FileItem;
class VLCRMoviePlayerController;

class CustomMoviePlayerControllerDelegate {
  public:
    virtual ~CustomMoviePlayerControllerDelegate() = default;
    virtual void customMoviePlayerControllerFinishedPlayingMovie(VLCRMoviePlayerController&) {}
    virtual void customMoviePlayerControllerPlayingMovieFailed(VLCRMoviePlayerController&) {}
};

class VLCRMoviePlayerController : public platform::ui::ViewController {
  public:
    using FileItems = std::vector<std::shared_ptr<FileItem>>;

    VLCRMoviePlayerController();

    CustomMoviePlayerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(CustomMoviePlayerControllerDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<FileItem>& curPlayingFileItem() const { return curPlayingFileItem_; }
    void setCurPlayingFileItem(std::shared_ptr<FileItem> item) {
        curPlayingFileItem_ = std::move(item);
    }
    const FileItems& mediaFileItemsArray() const { return mediaFileItemsArray_; }
    void setMediaFileItemsArray(FileItems items) { mediaFileItemsArray_ = std::move(items); }
    const std::shared_ptr<FileItem>& playlistFileItem() const { return playlistFileItem_; }
    void setPlaylistFileItem(std::shared_ptr<FileItem> item) {
        playlistFileItem_ = std::move(item);
    }

    void loadView() override;
    void loadMoviePlayList();
    // Closes the player; the delegate hears that it finished.
    void doneButtonTapped();
    // Cancels the player's pending delayed calls.
    void cancelAllRequests();
    // Nothing plays, so there is nothing to pause.
    void applicationWillResignActive(platform::ui::Application&) {}

  private:
    CustomMoviePlayerControllerDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::ui::Label> nameLabel_;
    std::shared_ptr<FileItem> curPlayingFileItem_;
    FileItems mediaFileItemsArray_;
    std::shared_ptr<FileItem> playlistFileItem_;
};

}  // namespace corvanella
