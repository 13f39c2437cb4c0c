#include "platform/uikit/PhotoBrowser.h"

#include <filesystem>

#include "platform/foundation/Strings.h"
#include "platform/uikit/Button.h"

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
    if (settings_.enableGrid && settings_.startOnGrid) showGrid();
    showCurrent();
}

void PhotoBrowser::showGrid() {
    showingGrid_ = true;
    for (const auto& subview : std::vector(view()->subviews())) subview->removeFromSuperview();
    const std::size_t photos = count();
    constexpr double kThumb = 79, kGap = 1;
    const auto perRow =
        std::max<std::size_t>(1, std::size_t(view()->bounds().width() / (kThumb + kGap)));
    for (std::size_t i = 0; i < photos; ++i) {
        const auto photo = delegate_->photoBrowserThumbPhotoAtIndex(*this, i);
        const auto thumb = std::make_shared<Button>(
            ButtonType::Custom,
            Rect{{double(i % perRow) * (kThumb + kGap), double(i / perRow) * (kThumb + kGap)},
                 {kThumb, kThumb}});
        thumb->setAccessibilityLabel(
            photo ? std::filesystem::path(photo->filePath).filename().string() : std::string());
        thumb->addTargetActionForControlEvents(
            this, [this, i](Control&) { simulateThumbTap(i); }, kControlEventTouchUpInside);
        view()->addSubview(thumb);
    }
}

bool PhotoBrowser::simulateThumbTap(std::size_t index) {
    if (!showingGrid_ || index >= count() ||
        !delegate_->photoBrowserShouldSelectThumbAtIndex(*this, index))
        return false;
    showingGrid_ = false;
    // Hidden, not removed: the tapped thumbnail is still sending its action.
    for (const auto& subview : view()->subviews()) subview->setHidden(true);
    currentIndex_ = index;
    showCurrent();
    return true;
}

void PhotoBrowser::showCurrent() {
    const std::size_t photos = count();
    setTitle(photos == 0 ? std::string()
                         : fnd::formatString("%lu of %lu", {currentIndex_ + 1, photos}));
}

}  // namespace platform::ui
