/*
 * Adds a timed slideshow and a delete entry to the platform photo browser. Play starts a repeating
 * main run loop timer and swaps itself for Pause in the toolbar; Pause, the last photo, or opening
 * the grid or share sheet stops the timer and swaps back. Choosing the delete activity asks the
 * typed delegate to remove the shown photo, then reloads and curls the old picture away.
 */
#include "filemanager/viewers/FilesPhotoBrowser.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// The base keeps the delegate as a plain browser delegate; this copy keeps the typed pointer that
// can answer the delete question.
FilesPhotoBrowser::FilesPhotoBrowser(FilesPhotoBrowserDelegate* delegate)
    : PhotoBrowser(delegate), filesDelegate_(delegate) {}

FilesPhotoBrowser::~FilesPhotoBrowser() {
    // The timer's callback captures this, so it is stopped before the object goes.
    if (slideshowTimer_) slideshowTimer_->invalidate();
}

void FilesPhotoBrowser::didMakeToolbarButtons() {
    // Both buttons are made up front and tagged, so replaceItemWithTagWithItem can find whichever
    // one the toolbar holds and swap in the other.
    slideShowPlayButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Play,
        [this](ui::BarButtonItem&) { slideShowPlayButtonPressed(); });
    slideShowPlayButton_->setTag(kPlayButtonTag);
    slideShowPauseButton_ = ui::BarButtonItem::withSystemItem(
        ui::BarButtonSystemItem::Pause,
        [this](ui::BarButtonItem&) { slideShowPauseButtonPressed(); });
    slideShowPauseButton_->setTag(kPauseButtonTag);
}

std::shared_ptr<ui::BarButtonItem> FilesPhotoBrowser::middleToolbarItem() {
    return isSlideshowRunning() ? slideShowPauseButton_ : slideShowPlayButton_;
}

void FilesPhotoBrowser::replaceItemWithTagWithItem(long tag,
                                                   std::shared_ptr<ui::BarButtonItem> item) {
    // Works on a copy of the items. With no toolbar or no matching tag nothing changes; only the
    // first match is replaced.
    if (!toolbar()) return;
    auto items = toolbar()->items();
    for (auto& existing : items)
        if (existing->tag() == tag) {
            existing = std::move(item);
            toolbar()->setItems(std::move(items));
            return;
        }
}

void FilesPhotoBrowser::slideShowPlayButtonPressed() {
    // A second press while running would start a second timer, so it is ignored.
    if (slideshowTimer_) return;
    replaceItemWithTagWithItem(kPlayButtonTag, slideShowPauseButton_);
    // An interval of zero or less, including the unset default, falls back to
    // kUnsetSlideshowInterval.
    const double interval = slideshowInterval_ > 0 ? slideshowInterval_ : kUnsetSlideshowInterval;
    slideshowTimer_ = fnd::RunLoop::main().scheduleTimer(
        interval, true, [this](fnd::Timer&) { slideshowTimerActionMethod(); });
}

void FilesPhotoBrowser::slideShowPauseButtonPressed() {
    if (!slideshowTimer_) return;
    replaceItemWithTagWithItem(kPauseButtonTag, slideShowPlayButton_);
    // The member is cleared before the timer is invalidated, so isSlideshowRunning is already
    // false.
    std::exchange(slideshowTimer_, nullptr)->invalidate();
}

void FilesPhotoBrowser::slideshowTimerActionMethod() {
    const std::size_t shown = currentIndex();
    const std::size_t photos = numberOfPhotos();
    // With 5 photos and photo 3 shown, it steps to photo 4 and, since 3 + 2 >= 5, pauses. With
    // photo 4 or a single photo shown it only pauses.
    if (shown + 1 < photos) showNextPhotoAnimated();
    // The step onto the last photo is the last one.
    if (shown + 2 >= photos) slideShowPauseButtonPressed();
}

void FilesPhotoBrowser::willShowGridOrActions() {
    slideShowPauseButtonPressed();
}

std::vector<ui::BrowserActivity> FilesPhotoBrowser::applicationActivities() {
    auto image = ui::Image::imageNamed(PhotosDeleteActivity::kActivityImage);
    // The picture says what the entry does.
    if (image) image->setAccessibilityLabel(PhotosDeleteActivity::kActivityTitle);
    return {{PhotosDeleteActivity::kActivityType, PhotosDeleteActivity::kActivityTitle,
             std::move(image)}};
}

void FilesPhotoBrowser::didCompleteActivity(const std::string& activityType) {
    if (activityType == PhotosDeleteActivity::kActivityType) deletePhoto();
}

void FilesPhotoBrowser::deletePhoto() {
    const std::size_t shown = currentIndex();
    const auto photo = currentPhoto();
    // Nothing happens unless a current photo exists and is loaded.
    if (!photo || !isPhotoLoadedAtIndex(shown)) return;
    // Taken before the delegate deletes and the data reloads, so the curl shows the picture that
    // went.
    const auto picture = shownPicture();
    if (!filesDelegate_ || !filesDelegate_->photoBrowserDeletePhotoAtIndex(*this, shown)) return;
    reloadData();
    layoutToolbar();
    // A copy of the picture covers the view during the curl and removes itself when the transition
    // ends.
    const auto curl = std::make_shared<ui::ImageView>(picture);
    curl->setFrame(view()->frame());
    view()->addSubview(curl);
    ui::View::transitionWithView(view(), kDeleteCurlDuration,
                                 ui::kViewAnimationOptionTransitionCurlUp,
                                 [curl] { curl->removeFromSuperview(); });
}

}  // namespace corvanella
