#include "media/video/MoviePlayListTablelViewCell.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;

// The name comes first among the cell's views, so that it names the row.
std::shared_ptr<MoviePlayListTablelViewCell> MoviePlayListTablelViewCell::make() {
    auto cell = std::make_shared<MoviePlayListTablelViewCell>(PrivateTag{});
    cell->contentView()->addSubview(cell->nameLabel_);
    cell->contentView()->addSubview(cell->numberLabel_);
    cell->contentView()->addSubview(cell->playingImageView_);
    return cell;
}

MoviePlayListTablelViewCell::MoviePlayListTablelViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      playingImageView_(std::make_shared<ui::ImageView>(ui::Rect{{10, 12}, {20, 20}})),
      numberLabel_(std::make_shared<ui::Label>(ui::Rect{{5, 12}, {35, 21}})),
      nameLabel_(std::make_shared<ui::Label>(ui::Rect{{45, 12}, {255, 21}})) {
    playingImageView_->setImage(ui::Image::imageNamed("nowPlaying.png"));
    playingImageView_->setAccessibilityLabel(ui::localizedString("Now Playing"));
    playingImageView_->setHidden(true);
    numberLabel_->setTextAlignment(ui::TextAlignment::Right);
    nameLabel_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
}

}  // namespace corvanella
