/*
 * Implements the photo browser. The count and the photos are asked of the delegate on every call,
 * and showCurrent refreshes the title, caption and picture whenever the index or the data changes.
 * viewDidLoad builds the picture view, message and caption labels and toolbar, which layoutToolbar
 * fills by the settings. showGrid replaces the single photo with thumbnail buttons, and a
 * thumbnail tap brings it back. The picture is read through pictureLoad_, and a result is applied
 * only while the same photo is still shown. The action button opens a sheet whose buttons map by
 * index to the subclass's activities.
 */
#include "platform/uikit/PhotoBrowser.h"

#include <filesystem>

#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Toolbar.h"

namespace platform::ui {

PhotoBrowser::PhotoBrowser(PhotoBrowserDelegate* delegate)
    : ViewController("PhotoBrowser"), delegate_(delegate) {}

// The delegate is cleared first, so dismissing the still-shown sheet calls nothing back into a
// browser being destroyed; -1 is a button index that matches no activity.
PhotoBrowser::~PhotoBrowser() {
    if (!activitySheet_) return;
    activitySheet_->setDelegate(nullptr);
    activitySheet_->dismissWithClickedButtonIndexAnimated(-1, false);
}

std::size_t PhotoBrowser::count() {
    // No delegate counts as no photos, which every bound check below relies on.
    return delegate_ ? delegate_->numberOfPhotosInPhotoBrowser(*this) : 0;
}

void PhotoBrowser::setCurrentPhotoIndex(std::size_t index) {
    // Before the view loads there are no views to fill; viewWillAppear shows the current photo
    // then.
    if (index < count()) currentIndex_ = index;
    if (isViewLoaded()) showCurrent();
}

std::optional<BrowserPhoto> PhotoBrowser::currentPhoto() {
    if (!delegate_ || currentIndex_ >= count()) return std::nullopt;
    return delegate_->photoBrowserPhotoAtIndex(*this, currentIndex_);
}

void PhotoBrowser::reloadData() {
    const std::size_t photos = count();
    // When the delegate's photos shrink, the index moves onto the last one: index 4 with 3 photos
    // becomes 2. With no photos it stays, and currentPhoto answers none.
    if (photos > 0 && currentIndex_ >= photos) currentIndex_ = photos - 1;
    showCurrent();
}

bool PhotoBrowser::simulateNextPhoto() {
    // One test covers both the last photo and no photos: with 5 photos index 4 stops, and with
    // none index 0 stops.
    if (currentIndex_ + 1 >= count()) return false;
    ++currentIndex_;
    showCurrent();
    return true;
}

bool PhotoBrowser::simulatePreviousPhoto() {
    // With no photos, a leftover nonzero index does not step back either.
    if (currentIndex_ == 0 || count() == 0) return false;
    --currentIndex_;
    showCurrent();
    return true;
}

void PhotoBrowser::viewDidLoad() {
    ViewController::viewDidLoad();
    const Rect bounds = view()->bounds();
    // The picture fills the view above two 44-point strips, the caption and then the toolbar, at
    // the bottom.
    photoView_ = std::make_shared<ImageView>(Rect{{0, 0}, {bounds.width(), bounds.height() - 88}});
    photoView_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                    kViewAutoresizingFlexibleHeight);
    view()->addSubview(photoView_);
    messageLabel_ =
        std::make_shared<Label>(Rect{{20, bounds.height() / 2 - 44}, {bounds.width() - 40, 44}});
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                       kViewAutoresizingFlexibleTopMargin |
                                       kViewAutoresizingFlexibleBottomMargin);
    messageLabel_->setHidden(true);
    view()->addSubview(messageLabel_);
    captionLabel_ = std::make_shared<Label>(Rect{{0, bounds.height() - 88}, {bounds.width(), 44}});
    captionLabel_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                       kViewAutoresizingFlexibleTopMargin);
    view()->addSubview(captionLabel_);
    toolbar_ = std::make_shared<Toolbar>(Rect{{0, bounds.height() - 44}, {bounds.width(), 44}});
    toolbar_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                  kViewAutoresizingFlexibleTopMargin);
    view()->addSubview(toolbar_);
    // The buttons' actions call back into this browser through the captured pointer.
    gridButton_ = BarButtonItem::withTitle("Grid", BarButtonItemStyle::Plain,
                                           [this](BarButtonItem&) { showGrid(); });
    previousButton_ = BarButtonItem::withTitle("Previous", BarButtonItemStyle::Plain,
                                               [this](BarButtonItem&) { simulatePreviousPhoto(); });
    nextButton_ = BarButtonItem::withTitle("Next", BarButtonItemStyle::Plain,
                                           [this](BarButtonItem&) { simulateNextPhoto(); });
    actionButton_ = BarButtonItem::withSystemItem(BarButtonSystemItem::Action,
                                                  [this](BarButtonItem&) { showActions(); });
    // The hook runs before layoutToolbar, so a subclass can adjust the buttons or prepare its
    // middle item before they are placed.
    didMakeToolbarButtons();
    layoutToolbar();
}

void PhotoBrowser::layoutToolbar() {
    if (!toolbar_) return;
    // flexible makes a new flexible space for each slot; side puts a fixed space in place of a
    // button that is turned off, so its slot is still filled.
    const auto flexible = [] {
        return BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace);
    };
    const auto side = [](const std::shared_ptr<BarButtonItem>& item, bool shown) {
        return shown ? item : BarButtonItem::withSystemItem(BarButtonSystemItem::FixedSpace);
    };
    std::vector<std::shared_ptr<BarButtonItem>> items{side(gridButton_, settings_.enableGrid),
                                                      flexible()};
    // The arrows show only with more than one photo, giving grid, space, previous, space, next,
    // space, action; a middle item from the hook goes between the arrows with its own space.
    if (settings_.displayNavArrows && count() > 1) {
        items.push_back(previousButton_);
        items.push_back(flexible());
        if (auto middle = middleToolbarItem()) {
            items.push_back(std::move(middle));
            items.push_back(flexible());
        }
        items.push_back(nextButton_);
        items.push_back(flexible());
    }
    items.push_back(side(actionButton_, settings_.displayActionButton));
    toolbar_->setItems(std::move(items));
}

bool PhotoBrowser::isPhotoLoadedAtIndex(std::size_t index) const {
    // Only the current photo ever has a picture, so any other index answers false.
    return shownPicture_ && index == currentIndex_;
}

void PhotoBrowser::showActions() {
    // An older sheet still up is dismissed with -1, which completes no activity, before the new
    // one replaces it.
    willShowGridOrActions();
    if (activitySheet_) activitySheet_->dismissWithClickedButtonIndexAnimated(-1, false);
    // The activities are kept so a chosen button index maps back to one. Buttons are added in the
    // same order, and Cancel is added last, so its index lies past every activity.
    shownActivities_ = applicationActivities();
    const auto photo = currentPhoto();
    // An empty caption is handed on as none.
    activityItems_ = {shownPicture_, photo && !photo->caption.empty()
                                         ? std::optional(photo->caption)
                                         : std::nullopt};
    activitySheet_ = std::make_shared<ActionSheet>("", this);
    for (const auto& activity : shownActivities_)
        activitySheet_->setButtonImageAtIndex(
            activitySheet_->addButtonWithTitle(activity.activityTitle), activity.activityImage);
    activitySheet_->setCancelButtonIndex(
        activitySheet_->addButtonWithTitle(localizedString("Cancel")));
    activitySheet_->showInView(view());
}

void PhotoBrowser::actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, long buttonIndex) {
    // Callbacks from a sheet that was already replaced are ignored.
    if (&sheet != activitySheet_.get()) return;
    // The member is cleared before the hook so activitySheet() answers none, while keep holds the
    // sheet until this returns.
    const auto keep = std::move(activitySheet_);
    // Cancel and -1 fall outside the activities and complete nothing.
    if (buttonIndex < 0 || std::size_t(buttonIndex) >= shownActivities_.size()) return;
    didCompleteActivity(shownActivities_[std::size_t(buttonIndex)].activityType);
}

void PhotoBrowser::viewWillAppear(bool) {
    // startOnGrid counts only with the grid enabled; after showGrid, showCurrent only sets the
    // title, since it stops early while the grid shows.
    if (settings_.enableGrid && settings_.startOnGrid) showGrid();
    showCurrent();
}

void PhotoBrowser::didRotateFromInterfaceOrientation(InterfaceOrientation) {
    // The thumbnails are placed again for the new width.
    if (showingGrid_) layoutGrid();
}

void PhotoBrowser::showGrid() {
    willShowGridOrActions();
    showingGrid_ = true;
    layoutGrid();
}

// One row holds as many thumbnails as the width takes.
void PhotoBrowser::layoutGrid() {
    // A copy of the subviews is walked, since removing one changes the view's own list; everything
    // but the four fixed views is an earlier thumbnail.
    for (const auto& subview : std::vector(view()->subviews()))
        if (subview != toolbar_ && subview != photoView_ && subview != captionLabel_ &&
            subview != messageLabel_)
            subview->removeFromSuperview();
    photoView_->setHidden(true);
    captionLabel_->setHidden(true);
    messageLabel_->setHidden(true);
    const std::size_t photos = count();
    constexpr double kThumb = 79, kGap = 1;
    // At least one per row; a width of 320 gives 320 / 80 = 4, so thumbnail 5 sits at column 1 of
    // row 1.
    const auto perRow =
        std::max<std::size_t>(1, std::size_t(view()->bounds().width() / (kThumb + kGap)));
    for (std::size_t i = 0; i < photos; ++i) {
        // photos is nonzero only when a delegate is set, so delegate_ is non-null here.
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
    // The delegate is asked only after the bounds check, which also guarantees one is set.
    if (!showingGrid_ || index >= count() ||
        !delegate_->photoBrowserShouldSelectThumbAtIndex(*this, index))
        return false;
    showingGrid_ = false;
    // Hidden, not removed: the tapped thumbnail is still sending its action.
    for (const auto& subview : view()->subviews())
        if (subview != toolbar_ && subview != photoView_ && subview != captionLabel_ &&
            subview != messageLabel_)
            subview->setHidden(true);
    currentIndex_ = index;
    showCurrent();
    return true;
}

void PhotoBrowser::showCurrent() {
    const std::size_t photos = count();
    // Index 1 of 5 shows "2 of 5". The title updates even before the view loads or while the grid
    // shows.
    setTitle(photos == 0 ? std::string()
                         : fnd::formatString("%lu of %lu", {currentIndex_ + 1, photos}));
    if (!photoView_ || showingGrid_) return;
    const auto photo = currentPhoto();
    photoView_->setHidden(!photo);
    captionLabel_->setHidden(!photo);
    messageLabel_->setHidden(true);
    // The previous picture is dropped before the new read starts, so shownPicture and
    // isPhotoLoadedAtIndex answer none while it is read.
    shownPicture_.reset();
    photoView_->setImage(nullptr);
    photoView_->setAccessibilityLabel(std::string());  // named once its picture shows
    captionLabel_->setText(photo ? photo->caption : std::string());
    if (!photo) return;
    // As many pixels as the screen shows it with.
    const double scale = Screen::mainScreen().scale();
    const Size shown{photoView_->bounds().width() * scale, photoView_->bounds().height() * scale};
    // The first function reads on a worker and the second receives its result; both copy the path
    // rather than refer to the photo.
    pictureLoad_.start(
        [path = photo->filePath, shown] { return readPictureFittingSize(path, shown); },
        [this, index = currentIndex_, path = photo->filePath](PictureRead read) {
            // Another photo shown meanwhile, or the grid: its own reading is under way.
            const auto now = currentPhoto();
            // The path is compared too, since the delegate may answer a different photo at the
            // same index.
            if (!showingGrid_ && index == currentIndex_ && now && now->filePath == path)
                pictureRead(path, std::move(read));
        },
        "PhotoBrowserPicture");
}

void PhotoBrowser::pictureRead(const std::string& path, PictureRead read) {
    // A picture is shown and names the view after its file. An unreadable file leaves the view
    // empty with no message; only TooLarge shows one.
    if (auto* picture = std::get_if<std::shared_ptr<Image>>(&read)) {
        shownPicture_ = std::move(*picture);
        photoView_->setImage(shownPicture_);
        photoView_->setAccessibilityLabel(std::filesystem::path(path).filename().string());
    } else if (std::get<PictureRefusal>(read) == PictureRefusal::TooLarge) {
        messageLabel_->setText(pictureRefusalMessage(PictureRefusal::TooLarge));
        messageLabel_->setHidden(false);
    }
}

}  // namespace platform::ui
