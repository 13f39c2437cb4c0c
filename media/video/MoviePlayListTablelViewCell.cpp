/*
 * Builds the video playlist row on QueueRowCell with this class's reuse identifier and three fixed
 * frames. The playing mark starts hidden and the queue number is right-aligned.
 */
#include "media/video/MoviePlayListTablelViewCell.h"

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace corvanella {

namespace ui = platform::ui;

// make is the only way to get a cell, because PrivateTag is private; addViews runs once the shared
// object exists.
std::shared_ptr<MoviePlayListTablelViewCell> MoviePlayListTablelViewCell::make() {
    auto cell = std::make_shared<MoviePlayListTablelViewCell>(PrivateTag{});
    cell->addViews();
    return cell;
}

MoviePlayListTablelViewCell::MoviePlayListTablelViewCell(PrivateTag)
    : QueueRowCell(kIdentifier,
                   {{{10, 12}, {20, 20}}, {{5, 12}, {35, 21}}, {{45, 12}, {255, 21}}}) {
    playingImageView()->setHidden(true);
    numberLabel()->setTextAlignment(ui::TextAlignment::Right);
}

}  // namespace corvanella
