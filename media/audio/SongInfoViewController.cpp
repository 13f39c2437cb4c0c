/*
 * Builds a fixed layout: the title label and Done button share a 44-point top bar above a
 * 320-point square of album art. parseID3Tags fills the screen from an MP3's tag, and the Done
 * button runs the action the host set.
 */
#include "media/audio/SongInfoViewController.h"

#include "core/filestore/FileItem.h"
#include "platform/media/AudioFileTags.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"

namespace corvanella {

namespace ui = platform::ui;

SongInfoViewController::SongInfoViewController()
    : ViewController("SongInfoViewController"),
      albumArtImageView_(std::make_shared<ui::ImageView>(ui::Rect{{0, 44}, {320, 320}})),
      songTitleLabel_(std::make_shared<ui::Label>(ui::Rect{{10, 0}, {230, 44}})),
      doneButton_(
          std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{250, 0}, {60, 44}})),
      defualtAlbumArtImage_(ui::Image::imageNamed("AudioBackgroundPortrait.png")) {
    // The default artwork shows until parseID3Tags finds a picture.
    albumArtImageView_->setImage(defualtAlbumArtImage_);
    albumArtImageView_->setAccessibilityLabel("Album Art");
    doneButton_->setTitleForState(ui::localizedString("Done"), ui::kControlStateNormal);
    // With no action set, the tap does nothing.
    doneButton_->addTargetActionForControlEvents(
        this,
        [this](ui::Control&) {
            if (doneAction_) doneAction_();
        },
        ui::kControlEventTouchUpInside);
}

void SongInfoViewController::loadView() {
    // The root is screen-sized, and the three fixed-frame subviews are added in order, the button
    // last and on top.
    const auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    setView(root);
    for (const auto& subview : std::initializer_list<std::shared_ptr<ui::View>>{
             albumArtImageView_, songTitleLabel_, doneButton_})
        root->addSubview(subview);
}

void SongInfoViewController::setFileItem(std::shared_ptr<FileItem> item) {
    fileItem_ = std::move(item);
    // Clearing the item drops the values read for the last song; a new item keeps them until the
    // next parseID3Tags.
    if (!fileItem_) title_ = artist_ = album_ = lyrics_ = std::nullopt;
}

void SongInfoViewController::parseID3Tags() {
    // Cleared first, so no field of a previous song survives a missing item.
    title_ = artist_ = album_ = lyrics_ = std::nullopt;
    if (!fileItem_) return;
    songTitleLabel_->setText(fileItem_->name());
    auto tags = platform::media::readMP3SongTags(fileItem_->getRealFilePath());
    title_ = std::move(tags.title);
    artist_ = std::move(tags.artist);
    album_ = std::move(tags.album);
    lyrics_ = std::move(tags.lyrics);
    // Art that gives no image puts the default artwork back.
    auto artwork = ui::Image::imageWithData(std::move(tags.artwork));
    albumArtImageView_->setImage(artwork ? artwork : defualtAlbumArtImage_);
}

}  // namespace corvanella
