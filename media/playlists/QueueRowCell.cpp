/*
 * Builds the queue row's three subviews at the frames the caller passes. The name label stretches
 * with the cell's width, and the playing mark gets its image and spoken label. addViews then
 * places all three in the content view; the constructor alone leaves them unattached.
 */
#include "media/playlists/QueueRowCell.h"

#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;

QueueRowCell::QueueRowCell(const char* reuseIdentifier, const Frames& frames)
    : TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier),
      playingImageView_(std::make_shared<ui::ImageView>(frames.playingMark)),
      numberLabel_(std::make_shared<ui::Label>(frames.number)),
      nameLabel_(std::make_shared<ui::Label>(frames.name)) {
    // Only the name widens with the cell, while the mark and the number keep the frames given in
    // Frames.
    nameLabel_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    playingImageView_->setImage(ui::Image::imageNamed("nowPlaying.png"));
    playingImageView_->setAccessibilityLabel(ui::localizedString("Now Playing"));
}

void QueueRowCell::addViews() {
    // The name goes in first, so the number and then the mark stack above it wherever frames
    // overlap.
    contentView()->addSubview(nameLabel_);
    contentView()->addSubview(numberLabel_);
    contentView()->addSubview(playingImageView_);
}

}  // namespace corvanella
