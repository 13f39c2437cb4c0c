#include "media/audio/MusicPlayListTablelViewCell.h"

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace corvanella {

namespace ui = platform::ui;

MusicPlayListTablelViewCell::MusicPlayListTablelViewCell()
    : TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier),
      playingImageView_(std::make_shared<ui::ImageView>(ui::Rect{{5, 12}, {20, 20}})),
      numberLabel_(std::make_shared<ui::Label>(ui::Rect{{28, 0}, {40, 44}})),
      nameLabel_(std::make_shared<ui::Label>(ui::Rect{{70, 0}, {240, 44}})) {
    nameLabel_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    for (const auto& view :
         {std::shared_ptr<ui::View>(playingImageView_), std::shared_ptr<ui::View>(numberLabel_),
          std::shared_ptr<ui::View>(nameLabel_)})
        contentView()->addSubview(view);
}

}  // namespace corvanella
