/*
 * Creates the editor's song row and shuffle row. Each type is built only through make(), because
 * the private tag keeps the constructor out of other hands. The constructor sets up the subviews
 * at fixed frames, and make() then adds them to the content view. Without that step a cell would
 * show nothing.
 */
#include "media/playlists/SongsTableViewCell.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;

std::shared_ptr<SongsTableViewCell> SongsTableViewCell::make() {
    auto cell = std::make_shared<SongsTableViewCell>(PrivateTag{});
    // The title spans x 10 to 290 and the mark 280 to 300, so the mark, added second, sits over
    // the title's last 10 points.
    cell->contentView()->addSubview(cell->songTitleLabel_);
    cell->contentView()->addSubview(cell->nowPlayingImageView_);
    return cell;
}

SongsTableViewCell::SongsTableViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      songTitleLabel_(std::make_shared<ui::Label>(ui::Rect{{10, 12}, {280, 21}})),
      nowPlayingImageView_(std::make_shared<ui::ImageView>(ui::Rect{{280, 12}, {20, 20}})) {
    nowPlayingImageView_->setImage(ui::Image::imageNamed("nowPlaying.png"));
    nowPlayingImageView_->setAccessibilityLabel(ui::localizedString("Now Playing"));
    // The mark starts hidden; the editor shows or hides it for each row when it fills the cell.
    nowPlayingImageView_->setHidden(true);
}

std::shared_ptr<TableViewShuffleCell> TableViewShuffleCell::make() {
    auto cell = std::make_shared<TableViewShuffleCell>(PrivateTag{});
    cell->contentView()->addSubview(cell->shuffleLabel_);
    cell->contentView()->addSubview(cell->shuffleImageView_);
    return cell;
}

TableViewShuffleCell::TableViewShuffleCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      shuffleLabel_(std::make_shared<ui::Label>(ui::Rect{{50, 12}, {240, 21}})),
      shuffleImageView_(std::make_shared<ui::ImageView>(ui::Rect{{10, 10}, {25, 25}})) {
    shuffleLabel_->setText(ui::localizedString("Shuffle"));
    shuffleImageView_->setImage(ui::Image::imageNamed("mp_playicon.png"));
    // The highlighted image is the same, so when the editor highlights this view for an empty
    // playlist, only the label's grey colour marks the change.
    shuffleImageView_->setHighlightedImage(ui::Image::imageNamed("mp_playicon.png"));
}

}  // namespace corvanella
