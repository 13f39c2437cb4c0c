/*
 * Builds a screen that shows the movie's name and a Done button, and retitles it from the current
 * item. On Done it cancels its delayed calls and then tells the delegate it finished.
 */
#include "media/VLCRMoviePlayerController.h"

#include "core/filestore/FileItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/StandInScreen.h"

namespace corvanella {

VLCRMoviePlayerController::VLCRMoviePlayerController()
    : ViewController("VLCRMoviePlayerController") {}

void VLCRMoviePlayerController::loadView() {
    // The Done action holds only a weak reference, so the button never keeps the controller alive.
    // Once the controller is gone, a tap does nothing.
    auto screen = platform::ui::makeStandInScreen(
        {title()}, {{"Done", [weak = weak_from_this()] {
                         if (const auto self = weak.lock())
                             static_cast<VLCRMoviePlayerController&>(*self).doneButtonTapped();
                     }}});
    // The first line's label is kept so that loadMoviePlayList can retitle it later.
    nameLabel_ = screen.lines.front();
    setView(std::move(screen.view));
}

void VLCRMoviePlayerController::loadMoviePlayList() {
    // With no current item the title stays as it was. Before loadView runs there is no label, so
    // only the title changes.
    if (!curPlayingFileItem_) return;
    setTitle(curPlayingFileItem_->name());
    if (nameLabel_) nameLabel_->setText(title());
}

void VLCRMoviePlayerController::doneButtonTapped() {
    // Delayed calls are cancelled before the delegate is told, so none of them runs on this
    // controller afterwards.
    cancelAllRequests();
    if (delegate_) delegate_->customMoviePlayerControllerFinishedPlayingMovie(*this);
}

void VLCRMoviePlayerController::cancelAllRequests() {
    platform::fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

}  // namespace corvanella
