#pragma once
// A row of a play queue: a mark on the item playing, its place in the queue and its name. The
// now-playing list and the video panel each lay it out their own way. Main thread only.

#include <memory>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

namespace corvanella {

class QueueRowCell : public platform::ui::TableViewCell {
  public:
    struct Frames {
        platform::ui::Rect playingMark;
        platform::ui::Rect number;
        platform::ui::Rect name;
    };

    const std::shared_ptr<platform::ui::ImageView>& playingImageView() const {
        return playingImageView_;
    }
    const std::shared_ptr<platform::ui::Label>& numberLabel() const { return numberLabel_; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }

  protected:
    QueueRowCell(const char* reuseIdentifier, const Frames& frames);
    // The name first among the cell's views: the row goes by it.
    void addViews();

  private:
    std::shared_ptr<platform::ui::ImageView> playingImageView_;
    std::shared_ptr<platform::ui::Label> numberLabel_;
    std::shared_ptr<platform::ui::Label> nameLabel_;
};

}  // namespace corvanella
