/*
 * The view of a single tab, which make() builds whole by constructing it and then adding its
 * subviews in initialize(). Every tab shares one pair of stretchable background images, loaded the
 * first time any tab is built. setActive, setHideBackground and setBlinking all change the same
 * background image view and the tab's alpha, so each one restores what the others may have
 * changed. Touches and the close button are passed to the delegate, and the close button reaches
 * it only after a 0.1 s delayed request.
 */
#include "browser/BrowserTabItem.h"

#include "core/util/UtilitiesManager.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/StretchableImage.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

// Background images for the active and inactive looks. One copy is shared by every tab so that
// each image is loaded only once.
struct TabImages {
    std::shared_ptr<ui::Image> active;
    std::shared_ptr<ui::Image> inactive;
};

// A function-local static: it is created empty on the first call, and initClass fills it.
TabImages& sharedImages() {
    static TabImages images;
    return images;
}

}  // namespace

void BrowserTabItem::initClass() {
    auto& images = sharedImages();
    // A non-null inactive image marks the pair as loaded, so every later tab skips the loading.
    // The tablet uses its own active image, while both devices share the inactive one.
    if (images.inactive) return;
    images.active = ui::StretchableImage::imageNamedStretchedFromTheMiddle(
        UtilitiesManager::sharedInstance().is_iPad() ? "ActiveTab-iPad.png" : "ActiveTab.png");
    images.inactive = ui::StretchableImage::imageNamedStretchedFromTheMiddle("InactiveTab.png");
}

std::shared_ptr<BrowserTabItem> BrowserTabItem::make(const ui::Rect& frame) {
    // The setters use the subviews that initialize() creates, so a working tab comes from here and
    // not from the bare constructor.
    auto tab = std::make_shared<BrowserTabItem>(frame);
    tab->initialize();
    return tab;
}

void BrowserTabItem::initialize() {
    initClass();
    // Layout from the frame width w: a w×32 background, a 30×30 close button at (7,2), a 15×15
    // indicator at x = w−25, and a title from x 32 that is w−15−42 wide. For example, w = 130
    // gives an indicator at x 105 and a 73 pt title.
    const double width = frame().width();
    backgroundImageView_ = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, {width, kHeight}});
    backgroundImageView_->setImage(sharedImages().active);
    addSubview(backgroundImageView_);
    // Kept so that setHideBackground can return the background to its full width after widening
    // it.
    tabWidth_ = backgroundImageView_->frame().width();

    closeButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{7, 2}, {30, 30}});
    closeButton_->setBackgroundImageForState(ui::Image::imageNamed("closeTab.png"),
                                             ui::kControlStateNormal);
    closeButton_->setAccessibilityLabel("Close Tab");
    closeButton_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { closeButtonTapped(); }, ui::kControlEventTouchUpInside);
    addSubview(closeButton_);

    activityIndicator_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    activityIndicator_->setFrame({{width - 25, 10}, {15, 15}});
    activityIndicator_->setHidesWhenStopped(true);
    addSubview(activityIndicator_);

    titleLabel_ = std::make_shared<ui::Label>(
        ui::Rect{{32, 6}, {width - activityIndicator_->frame().width() - 42, 20}});
    titleLabel_->setFont(ui::Font::systemFontOfSize(12));
    titleLabel_->setTextColor(ui::Color::colorWithRedGreenBlueAlpha(0.2, 0.2, 0.2, 1.0));
    titleLabel_->setShadowColor(ui::Color::colorWithWhiteAlpha(2.0 / 3, 1));
    titleLabel_->setShadowOffset({0, 1});
    titleLabel_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(titleLabel_);
    // Puts the default "Untitled" into the label and the accessibility label.
    setTitle(title_);
}

BrowserTabItem::~BrowserTabItem() {
    // The timer repeats and calls back into this tab, so it is stopped here. Any delayed close
    // request aimed at this tab is also withdrawn.
    if (blinkingTimer_) blinkingTimer_->invalidate();
    platform::fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

void BrowserTabItem::setTitle(const std::string& title) {
    title_ = title;
    titleLabel_->setText(title);
    // A finger picks the tab by what it reads.
    setAccessibilityLabel(title);
}

void BrowserTabItem::setLoading(bool loading) {
    loading_ = loading;
    if (loading) {
        activityIndicator_->startAnimating();
    } else {
        activityIndicator_->stopAnimating();
    }
}

void BrowserTabItem::setActive(bool active) {
    active_ = active;
    // The active look: fully opaque (this ends a half-faded blink), the close button shown, the
    // active image, and the background at full width. It is also raised above its overlapping
    // neighbours.
    if (active) {
        setAlpha(1.0);
        closeButton_->setHidden(false);
        backgroundImageView_->setImage(sharedImages().active);
        setHideBackground(false);
        if (auto parent = superview()) parent->bringSubviewToFront(this);
    } else {
        // Going inactive changes only the image and the close button. Alpha and the background
        // frame keep whatever they were.
        closeButton_->setHidden(true);
        backgroundImageView_->setImage(sharedImages().inactive);
    }
}

void BrowserTabItem::setHideBackground(bool hide) {
    hideBackground_ = hide;
    auto frame = backgroundImageView_->frame();
    // Hiding widens the background 10 pt to the left. For example, a 130 pt tab gets x −10 and
    // width 140. It also forces the tab inactive. There is no loop: setActive(true) only ever
    // calls this with false, which does not call back.
    if (hide) {
        backgroundImageView_->setFrame({{-10, frame.origin.y}, {tabWidth_ + 10, frame.height()}});
        setActive(false);
    } else {
        backgroundImageView_->setFrame({{0, frame.origin.y}, {tabWidth_, frame.height()}});
    }
}

void BrowserTabItem::setBlinking(bool blinking) {
    // The active tab never blinks. Any old timer is stopped first, so repeated calls never leave
    // two timers toggling the alpha.
    blinking_ = active_ ? false : blinking;
    if (blinkingTimer_) {
        blinkingTimer_->invalidate();
        blinkingTimer_.reset();
    }
    if (blinking_) {
        // The first toggle happens at once, and then once a second for as long as the timer lives.
        doBlinkingAnimation();
        blinkingTimer_ = platform::fnd::RunLoop::main().scheduleTimer(
            1.0, true, [this](platform::fnd::Timer&) { doBlinkingAnimation(); });
    } else {
        // Stopping the blink reapplies the current state. For the active tab this also brings the
        // alpha back to 1.
        setActive(active_);
    }
}

void BrowserTabItem::doBlinkingAnimation() {
    // Any alpha other than exactly 1 goes to 1, and 1 goes to 0.5, so the tab alternates between
    // the two values.
    setAlpha(alpha() != 1.0 ? 1.0 : 0.5);
}

void BrowserTabItem::closeButtonTapped() {
    // The close is reported 0.1 s later under a named request, which the destructor's cancel can
    // withdraw. The delegate is read when the request fires, because the strip clears it on tabs
    // it drops.
    platform::fnd::RunLoop::main().performAfterDelay(
        this, "_closeButtonTapped", 0.1,
        [this] {
            if (delegate_) delegate_->closeButtonTappedForBrowserTabItem(*this);
        },
        {}, shared_from_this());
}

void BrowserTabItem::touchesBeganWithEvent(const ui::Touches&, const std::shared_ptr<ui::Event>&) {
    // A touch down counts as a tap at once. Move and end are forwarded so that the strip can drag
    // the tab and finish the drag.
    if (delegate_) delegate_->browserTabItemTapped(*this);
}

void BrowserTabItem::touchesMovedWithEvent(const ui::Touches& touches,
                                           const std::shared_ptr<ui::Event>& event) {
    if (delegate_) delegate_->browserTabItemTapMovedWithTouches(*this, touches, event);
}

void BrowserTabItem::touchesEndedWithEvent(const ui::Touches&, const std::shared_ptr<ui::Event>&) {
    if (delegate_) delegate_->browserTabItemTapEnded(*this);
}

}  // namespace corvanella
