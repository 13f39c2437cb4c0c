#pragma once
// A row of the now-playing list: a mark on the song being played, its number in the queue and
// its name. The list fills it. Main thread only.

#include <memory>

#include "platform/uikit/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class MusicPlayListTablelViewCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "MusicPlayListTablelViewCell";

    // As its interface file makes it.
    static std::shared_ptr<MusicPlayListTablelViewCell> make();
    MusicPlayListTablelViewCell();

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
