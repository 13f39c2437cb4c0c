#include "platform/uikit/PhotoBrowser.h"

#include <filesystem>

#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Toolbar.h"

namespace platform::ui {

PhotoBrowser::PhotoBrowser(PhotoBrowserDelegate* delegate)
    : ViewController("PhotoBrowser"), delegate_(delegate) {}

PhotoBrowser::~PhotoBrowser() {
    if (!activitySheet_) return;
    activitySheet_->setDelegate(nullptr);
    activitySheet_->dismissWithClickedButtonIndexAnimated(-1, false);
}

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

void PhotoBrowser::viewDidLoad() {
    ViewController::viewDidLoad();
    const Rect bounds = view()->bounds();
    photoView_ = std::make_shared<ImageView>(Rect{{0, 0}, {bounds.width(), bounds.height() - 88}});
    photoView_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                    kViewAutoresizingFlexibleHeight);
    view()->addSubview(photoView_);
    captionLabel_ = std::make_shared<Label>(Rect{{0, bounds.height() - 88}, {bounds.width(), 44}});
    captionLabel_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                       kViewAutoresizingFlexibleTopMargin);
    view()->addSubview(captionLabel_);
    toolbar_ = std::make_shared<Toolbar>(Rect{{0, bounds.height() - 44}, {bounds.width(), 44}});
    toolbar_->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                  kViewAutoresizingFlexibleTopMargin);
    view()->addSubview(toolbar_);
    gridButton_ = BarButtonItem::withTitle("Grid", BarButtonItemStyle::Plain,
                                           [this](BarButtonItem&) { showGrid(); });
    previousButton_ = BarButtonItem::withTitle("Previous", BarButtonItemStyle::Plain,
                                               [this](BarButtonItem&) { simulatePreviousPhoto(); });
    nextButton_ = BarButtonItem::withTitle("Next", BarButtonItemStyle::Plain,
                                           [this](BarButtonItem&) { simulateNextPhoto(); });
    actionButton_ = BarButtonItem::withSystemItem(BarButtonSystemItem::Action,
                                                  [this](BarButtonItem&) { showActions(); });
    didMakeToolbarButtons();
    layoutToolbar();
}

void PhotoBrowser::layoutToolbar() {
    if (!toolbar_) return;
    const auto flexible = [] {
        return BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace);
    };
    const auto side = [](const std::shared_ptr<BarButtonItem>& item, bool shown) {
        return shown ? item : BarButtonItem::withSystemItem(BarButtonSystemItem::FixedSpace);
    };
    std::vector<std::shared_ptr<BarButtonItem>> items{side(gridButton_, settings_.enableGrid),
                                                      flexible()};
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

bool PhotoBrowser::isPhotoLoadedAtIndex(std::size_t index) {
    const auto photo =
        index < count() ? delegate_->photoBrowserPhotoAtIndex(*this, index) : std::nullopt;
    return photo && Image::imageWithContentsOfFile(photo->filePath) != nullptr;
}

void PhotoBrowser::showActions() {
    willShowGridOrActions();
    if (activitySheet_) activitySheet_->dismissWithClickedButtonIndexAnimated(-1, false);
    shownActivities_ = applicationActivities();
    const auto photo = currentPhoto();
    activityItems_ = {
        photo ? Image::imageWithContentsOfFile(photo->filePath) : nullptr,
        photo && !photo->caption.empty() ? std::optional(photo->caption) : std::nullopt};
    activitySheet_ = std::make_shared<ActionSheet>("", this);
    for (const auto& activity : shownActivities_)
        activitySheet_->setButtonImageAtIndex(
            activitySheet_->addButtonWithTitle(activity.activityTitle), activity.activityImage);
    activitySheet_->setCancelButtonIndex(
        activitySheet_->addButtonWithTitle(localizedString("Cancel")));
    activitySheet_->showInView(view());
}

void PhotoBrowser::actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, long buttonIndex) {
    if (&sheet != activitySheet_.get()) return;
    const auto keep = std::move(activitySheet_);
    if (buttonIndex < 0 || std::size_t(buttonIndex) >= shownActivities_.size()) return;
    didCompleteActivity(shownActivities_[std::size_t(buttonIndex)].activityType);
}

void PhotoBrowser::viewWillAppear(bool) {
    if (settings_.enableGrid && settings_.startOnGrid) showGrid();
    showCurrent();
}

void PhotoBrowser::didRotateFromInterfaceOrientation(InterfaceOrientation) {
    if (showingGrid_) layoutGrid();
}

void PhotoBrowser::showGrid() {
    willShowGridOrActions();
    showingGrid_ = true;
    layoutGrid();
}

// One row holds as many thumbnails as the width takes.
void PhotoBrowser::layoutGrid() {
    for (const auto& subview : std::vector(view()->subviews()))
        if (subview != toolbar_ && subview != photoView_ && subview != captionLabel_)
            subview->removeFromSuperview();
    photoView_->setHidden(true);
    captionLabel_->setHidden(true);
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
    for (const auto& subview : view()->subviews())
        if (subview != toolbar_ && subview != photoView_ && subview != captionLabel_)
            subview->setHidden(true);
    currentIndex_ = index;
    showCurrent();
    return true;
}

void PhotoBrowser::showCurrent() {
    const std::size_t photos = count();
    setTitle(photos == 0 ? std::string()
                         : fnd::formatString("%lu of %lu", {currentIndex_ + 1, photos}));
    if (!photoView_ || showingGrid_) return;
    const auto photo = currentPhoto();
    photoView_->setHidden(!photo);
    captionLabel_->setHidden(!photo);
    photoView_->setImage(photo ? Image::imageWithContentsOfFile(photo->filePath) : nullptr);
    photoView_->setAccessibilityLabel(
        photo ? std::filesystem::path(photo->filePath).filename().string() : std::string());
    captionLabel_->setText(photo ? photo->caption : std::string());
}

}  // namespace platform::ui
