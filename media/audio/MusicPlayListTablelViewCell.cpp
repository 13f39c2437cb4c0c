#include "media/audio/MusicPlayListTablelViewCell.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;

std::shared_ptr<MusicPlayListTablelViewCell> MusicPlayListTablelViewCell::make() {
    auto cell = std::make_shared<MusicPlayListTablelViewCell>();
    // The name first: the row goes by it.
    for (const auto& view : {std::shared_ptr<ui::View>(cell->nameLabel_),
                             std::shared_ptr<ui::View>(cell->numberLabel_),
                             std::shared_ptr<ui::View>(cell->playingImageView_)})
        cell->contentView()->addSubview(view);
    return cell;
}

MusicPlayListTablelViewCell::MusicPlayListTablelViewCell()
    : TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier),
      playingImageView_(std::make_shared<ui::ImageView>(ui::Rect{{5, 12}, {20, 20}})),
      numberLabel_(std::make_shared<ui::Label>(ui::Rect{{28, 0}, {40, 44}})),
      nameLabel_(std::make_shared<ui::Label>(ui::Rect{{70, 0}, {240, 44}})) {
    nameLabel_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    playingImageView_->setImage(ui::Image::imageNamed("nowPlaying.png"));
    playingImageView_->setAccessibilityLabel(ui::localizedString("Now Playing"));
}

}  // namespace corvanella
