#pragma once
// A row of the video player's playlist panel: the movie's place in the queue ("3:") or, on the
// row of the movie playing, the playing mark in its stead, and the movie's name.

#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class MoviePlayListTablelViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "MoviePlayListTablelViewCell";

    // The cell as its interface file lays it out.
    static std::shared_ptr<MoviePlayListTablelViewCell> make();
    explicit MoviePlayListTablelViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::ImageView>& playingImageView() const {
        return playingImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& numberLabel() const { return numberLabel_; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }

  private:
    std::shared_ptr<platform::ui::ImageView> playingImageView_;
    std::shared_ptr<platform::ui::Label> numberLabel_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
};

}  // namespace corvanella
