#pragma once
// Stands for the song info screen until it lands: it reads what the player shows of an MP3's
// tag (title, artist, album, lyrics, front picture), shows the picture and the file's name, and
// its Done button goes to the player. Editing tags, the tag table and web searches come with
// the screen itself. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/ViewController.h"

namespace platform::ui {
class Button;
class Image;
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class FileItem;

class SongInfoViewController : public platform::ui::ViewController {
  public:
    SongInfoViewController();

    const std::shared_ptr<FileItem>& fileItem() const { return fileItem_; }
    // Without an item there is no tag to show.
    void setFileItem(std::shared_ptr<FileItem> item);
    // Reads the file item's tag: the title label shows its name, the art view its picture (or
    // the default artwork).
    void parseID3Tags();

    std::optional<std::string> getSongTitle() const { return title_; }
    std::optional<std::string> getArtistName() const { return artist_; }
    std::optional<std::string> getAlbumTitle() const { return album_; }
    std::optional<std::string> getLyrics() const { return lyrics_; }
    const std::shared_ptr<platform::ui::ImageView>& albumArtImageView() const {
        return albumArtImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& songTitleLabel() const { return songTitleLabel_; }
    const std::shared_ptr<platform::ui::Image>& defualtAlbumArtImage() const {
        return defualtAlbumArtImage_;
    }
    // Tags cannot be edited here yet, so songs never wait for an edit to end.
    bool editMode() const { return false; }
    // The host closed the screen; with no edit to drop there is nothing to undo.
    void doneButtonTapped() {}
    // The host answers the Done button.
    void setDoneAction(std::function<void()> action) { doneAction_ = std::move(action); }

    void loadView() override;

  private:
    std::shared_ptr<FileItem> fileItem_;
    std::optional<std::string> title_, artist_, album_, lyrics_;
    std::shared_ptr<platform::ui::ImageView> albumArtImageView_;
    std::shared_ptr<platform::ui::Label> songTitleLabel_;
    std::shared_ptr<platform::ui::Button> doneButton_;
    std::shared_ptr<platform::ui::Image> defualtAlbumArtImage_;
    std::function<void()> doneAction_;
};

}  // namespace corvanella
