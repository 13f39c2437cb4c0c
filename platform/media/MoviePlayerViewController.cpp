#include "platform/media/MoviePlayerViewController.h"

#include "platform/foundation/Path.h"
#include "platform/uikit/StandInScreen.h"

namespace platform::media {

MoviePlayerViewController::MoviePlayerViewController(std::string contentPath)
    : ui::ViewController("MoviePlayerViewController"), contentPath_(std::move(contentPath)) {
    setTitle(fnd::lastPathComponent(contentPath_));
}

void MoviePlayerViewController::loadView() {
    setView(ui::makeStandInScreenView(
        {title()}, {{"Done", [weak = weak_from_this()] {
                         if (const auto self = weak.lock())
                             static_cast<MoviePlayerViewController&>(*self).simulateDoneButtonTap();
                     }}}));
}

void MoviePlayerViewController::viewDidAppear(bool) {
    if (shouldAutoplay_) playing_ = true;
}

bool MoviePlayerViewController::simulateDoneButtonTap() {
    // Returns false and changes nothing unless the controller is being presented.
    if (!presentingViewController()) return false;
    playing_ = false;
    dismissViewControllerAnimatedCompletion(true);
    return true;
}

}  // namespace platform::media
