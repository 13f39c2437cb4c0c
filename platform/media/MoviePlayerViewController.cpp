#include "platform/media/MoviePlayerViewController.h"

#include "platform/foundation/Path.h"

namespace platform::media {

MoviePlayerViewController::MoviePlayerViewController(std::string contentPath)
    : ui::ViewController("MoviePlayerViewController"), contentPath_(std::move(contentPath)) {
    setTitle(fnd::lastPathComponent(contentPath_));
}

void MoviePlayerViewController::viewDidAppear(bool) {
    if (shouldAutoplay_) playing_ = true;
}

bool MoviePlayerViewController::simulateDoneButtonTap() {
    if (!presentingViewController()) return false;
    playing_ = false;
    dismissViewControllerAnimatedCompletion(true);
    return true;
}

}  // namespace platform::media
