#pragma once
// The rows of the playlist editor and the media picker: a song's title and, in the editor,
// the mark of the song playing. And the editor's shuffle row.

#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class SongsTableViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "SongsTableViewCell";
    static std::shared_ptr<SongsTableViewCell> make();
    explicit SongsTableViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::Label>& songTitleLabel() const { return songTitleLabel_; }
    const std::shared_ptr<platform::ui::ImageView>& nowPlayingImageView() const {
        return nowPlayingImageView_;
    }

  private:
    std::shared_ptr<platform::ui::Label> songTitleLabel_;
    std::shared_ptr<platform::ui::ImageView> nowPlayingImageView_;
};

class TableViewShuffleCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "TableViewShuffleCell";
    static std::shared_ptr<TableViewShuffleCell> make();
    explicit TableViewShuffleCell(PrivateTag);

    const std::shared_ptr<platform::ui::Label>& shuffleLabel() const { return shuffleLabel_; }
    const std::shared_ptr<platform::ui::ImageView>& shuffleImageView() const {
        return shuffleImageView_;
    }

  private:
    std::shared_ptr<platform::ui::Label> shuffleLabel_;
    std::shared_ptr<platform::ui::ImageView> shuffleImageView_;
};

}  // namespace corvanella
