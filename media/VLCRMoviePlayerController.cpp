#include "media/VLCRMoviePlayerController.h"

#include "core/filestore/FileItem.h"
#include "platform/foundation/RunLoop.h"

namespace corvanella {

VLCRMoviePlayerController::VLCRMoviePlayerController()
    : ViewController("VLCRMoviePlayerController") {}

void VLCRMoviePlayerController::loadMoviePlayList() {
    if (curPlayingFileItem_) setTitle(curPlayingFileItem_->name());
}

void VLCRMoviePlayerController::doneButtonTapped() {
    cancelAllRequests();
    if (delegate_) delegate_->customMoviePlayerControllerFinishedPlayingMovie(*this);
}

void VLCRMoviePlayerController::cancelAllRequests() {
    platform::fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

}  // namespace corvanella
