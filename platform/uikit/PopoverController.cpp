#include "platform/uikit/PopoverController.h"

#include <algorithm>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {

namespace {

std::vector<std::shared_ptr<PopoverController>>& visibleList() {
    static std::vector<std::shared_ptr<PopoverController>> popovers;
    return popovers;
}

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> contentViewController)
    : content_(std::move(contentViewController)) {}

std::vector<std::shared_ptr<PopoverController>> PopoverController::visiblePopovers() {
    return visibleList();
}

Size PopoverController::popoverContentSize() const {
    if (contentSize_) return *contentSize_;
    return content_ ? content_->preferredContentSize() : Size{};
}

void PopoverController::presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
    const Rect& rect, const std::shared_ptr<View>& view, PopoverArrowDirection directions,
    bool animated) {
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
    arrow_ = kPopoverArrowDirectionUp;
    for (const auto candidate : {kPopoverArrowDirectionUp, kPopoverArrowDirectionDown,
                                 kPopoverArrowDirectionLeft, kPopoverArrowDirectionRight})
        if (directions & candidate) {
            arrow_ = candidate;
            break;
        }
    if (visible_) return;
    visible_ = true;
    visibleList().push_back(shared_from_this());
    if (!content_) return;
    content_->beginAppearanceTransition(true, animated);
    content_->endAppearanceTransition();
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    if (!visible_) return;
    const auto self = shared_from_this();
    visible_ = false;
    arrow_ = kPopoverArrowDirectionUnknown;
    std::erase(visibleList(), self);
    if (!content_) return;
    content_->beginAppearanceTransition(false, animated);
    content_->endAppearanceTransition();
}

bool PopoverController::simulateTapOutside(const View* tapped) {
    if (!visible_) return false;
    if (tapped && std::any_of(passthrough_.begin(), passthrough_.end(), [&](const auto& view) {
            return tapped->isDescendantOfView(view.get());
        }))
        return false;
    if (delegate_ && !delegate_->popoverControllerShouldDismissPopover(*this)) return false;
    const auto self = shared_from_this();
    dismissPopoverAnimated(true);
    if (delegate_) delegate_->popoverControllerDidDismissPopover(*this);
    return true;
}

}  // namespace platform::ui
