#include "platform/uikit/PhotoBrowser.h"

#include "platform/foundation/Strings.h"

namespace platform::ui {

PhotoBrowser::PhotoBrowser(PhotoBrowserDelegate* delegate)
    : ViewController("PhotoBrowser"), delegate_(delegate) {}

std::size_t PhotoBrowser::count() {
    return delegate_ ? delegate_->numberOfPhotosInPhotoBrowser(*this) : 0;
}

void PhotoBrowser::setCurrentPhotoIndex(std::size_t index) {
    if (index < count()) currentIndex_ = index;
    if (isViewLoaded()) showCurrent();
}

std::optional<BrowserPhoto> PhotoBrowser::currentPhoto() {
    if (!delegate_ || currentIndex_ >= count()) return std::nullopt;
    return delegate_->photoBrowserPhotoAtIndex(*this, currentIndex_);
}

void PhotoBrowser::reloadData() {
    const std::size_t photos = count();
    if (photos > 0 && currentIndex_ >= photos) currentIndex_ = photos - 1;
    showCurrent();
}

bool PhotoBrowser::simulateNextPhoto() {
    if (currentIndex_ + 1 >= count()) return false;
    ++currentIndex_;
    showCurrent();
    return true;
}

bool PhotoBrowser::simulatePreviousPhoto() {
    if (currentIndex_ == 0 || count() == 0) return false;
    --currentIndex_;
    showCurrent();
    return true;
}

void PhotoBrowser::viewWillAppear(bool) {
    showCurrent();
}

void PhotoBrowser::showCurrent() {
    const std::size_t photos = count();
    setTitle(photos == 0 ? std::string()
                         : fnd::formatString("%lu of %lu", {currentIndex_ + 1, photos}));
}

}  // namespace platform::ui
