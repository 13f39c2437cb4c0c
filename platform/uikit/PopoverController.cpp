/*
 * Implements popovers as a bubble view added to a window. Presenting picks one arrow direction,
 * records the popover in a process-wide visible list, and places the content controller's view in
 * a bubble sized and clamped to the window, inside appearance transitions. Dismissing undoes these
 * steps, and a tap outside dismisses unless it lands in a passthrough view or the delegate
 * refuses. The visible list holds a shared pointer to each shown popover, keeping it alive while
 * shown.
 */
#include "platform/uikit/PopoverController.h"

#include <algorithm>

#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace platform::ui {

namespace {

std::vector<std::shared_ptr<PopoverController>>& visibleList() {
    static std::vector<std::shared_ptr<PopoverController>> popovers;
    return popovers;
}

// The platform's size for content that asks for none.
constexpr Size kDefaultContentSize{320, 480};

double clamp(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> contentViewController)
    : content_(std::move(contentViewController)) {}

std::vector<std::shared_ptr<PopoverController>> PopoverController::visiblePopovers() {
    return visibleList();
}

Size PopoverController::popoverContentSize() const {
    // An explicit size wins over the content's preferred one; a zero size is replaced later by
    // kDefaultContentSize.
    if (contentSize_) return *contentSize_;
    return content_ ? content_->preferredContentSize() : Size{};
}

void PopoverController::presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
    const Rect& rect, const std::shared_ptr<View>& view, PopoverArrowDirection directions,
    bool animated) {
    // Each present form sets one anchor and clears the other, so anchorInWindow knows which to
    // use.
    anchorView_ = view;
    anchorRect_ = rect;
    anchorItem_.reset();
    present(directions, animated);
}

void PopoverController::presentPopoverFromBarButtonItemPermittedArrowDirectionsAnimated(
    const std::shared_ptr<BarButtonItem>& item, PopoverArrowDirection directions, bool animated) {
    anchorView_.reset();
    anchorRect_ = {};
    anchorItem_ = item;
    present(directions, animated);
}

void PopoverController::present(PopoverArrowDirection directions, bool animated) {
    // The first permitted direction in the order up, down, left, right becomes the arrow: down |
    // left picks down, and with none permitted it stays up.
    arrow_ = kPopoverArrowDirectionUp;
    for (const auto candidate : {kPopoverArrowDirectionUp, kPopoverArrowDirectionDown,
                                 kPopoverArrowDirectionLeft, kPopoverArrowDirectionRight})
        if (directions & candidate) {
            arrow_ = candidate;
            break;
        }
    // Presenting again while visible only updates the arrow and anchor, without showing a second
    // bubble.
    if (visible_) return;
    visible_ = true;
    // shared_from_this needs the popover to be owned by a shared_ptr.
    visibleList().push_back(shared_from_this());
    if (!content_) return;
    content_->beginAppearanceTransition(true, animated);
    showOverWindow();
    content_->endAppearanceTransition();
}

Rect PopoverController::anchorInWindow(const View& window) const {
    if (const auto view = anchorView_.lock()) return view->convertRectToView(anchorRect_, nullptr);
    if (const auto item = anchorItem_.lock(); item && item->customView())
        return item->customView()->convertRectToView(item->customView()->bounds(), nullptr);
    // A bar button of a bar: the bars lie along the window's bottom edge.
    const auto bounds = window.bounds();
    // A 320 by 480 window gives a zero-wide, 44-tall anchor at (160, 436).
    return {{bounds.center().x, bounds.maxY() - 44}, {0, 44}};
}

void PopoverController::showOverWindow() {
    const auto anchor = anchorView_.lock();
    std::shared_ptr<View> window;
    // The anchor view's window comes first, then the key window.
    if (anchor && anchor->window())
        window = std::static_pointer_cast<View>(anchor->window()->shared_from_this());
    else
        window = Application::sharedApplication().keyWindow();
    if (!window) return;
    const auto bounds = window->bounds();
    const auto at = anchorInWindow(*window);
    auto size = popoverContentSize();
    // Sizes that are not positive fall back to 320 by 480, and every size is capped at the
    // window's, so the clamp below never gets a low above its high.
    if (size.width <= 0 || size.height <= 0) size = kDefaultContentSize;
    size = {std::min(size.width, bounds.width()), std::min(size.height, bounds.height())};
    Point origin;
    // A left arrow puts the bubble to the anchor's right and a right arrow to its left, centered
    // vertically; up puts it below the anchor and down above, centered horizontally.
    if (arrow_ == kPopoverArrowDirectionLeft || arrow_ == kPopoverArrowDirectionRight) {
        origin.x = arrow_ == kPopoverArrowDirectionLeft ? at.maxX() : at.minX() - size.width;
        origin.y = at.center().y - size.height / 2;
    } else {
        origin.x = at.center().x - size.width / 2;
        origin.y = arrow_ == kPopoverArrowDirectionDown ? at.minY() - size.height : at.maxY();
    }
    // With the bar anchor at (160, 436) in a 320 by 480 window, 200 by 300 content and an up arrow
    // give x = 60 and y = 480, clamped to 180.
    origin = {clamp(origin.x, 0, bounds.width() - size.width),
              clamp(origin.y, 0, bounds.height() - size.height)};
    // The bubble refers back weakly, so it does not keep the popover alive.
    popoverView_ = std::make_shared<PopoverView>(weak_from_this());
    popoverView_->setFrame({origin, size});
    const auto contentView = content_->view();
    // The content view leaves any earlier parent before it fills the bubble.
    contentView->removeFromSuperview();
    contentView->setFrame({{0, 0}, size});
    contentView->setAutoresizingMask(kViewAutoresizingFlexibleWidth |
                                     kViewAutoresizingFlexibleHeight);
    popoverView_->addSubview(contentView);
    window->addSubview(popoverView_);
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    if (!visible_) return;
    // self keeps the popover alive after it leaves the visible list, which may have held its last
    // reference.
    const auto self = shared_from_this();
    visible_ = false;
    arrow_ = kPopoverArrowDirectionUnknown;
    std::erase(visibleList(), self);
    if (!content_) return;
    content_->beginAppearanceTransition(false, animated);
    if (const auto bubble = std::move(popoverView_)) {
        // Only a loaded content view is removed, so dismissing does not load it.
        if (content_->isViewLoaded()) content_->view()->removeFromSuperview();
        bubble->removeFromSuperview();
    }
    content_->endAppearanceTransition();
}

bool PopoverController::simulateTapOutside(const View* tapped) {
    if (!visible_) return false;
    // A tap inside any passthrough view is left to that view and dismisses nothing.
    if (tapped && std::any_of(passthrough_.begin(), passthrough_.end(), [&](const auto& view) {
            return tapped->isDescendantOfView(view.get());
        }))
        return false;
    if (delegate_ && !delegate_->popoverControllerShouldDismissPopover(*this)) return false;
    const auto self = shared_from_this();
    dismissPopoverAnimated(true);
    // The delegate hears of the dismissal only here, after the popover is gone;
    // dismissPopoverAnimated itself tells it nothing.
    if (delegate_) delegate_->popoverControllerDidDismissPopover(*this);
    return true;
}

}  // namespace platform::ui
