/*
 * Stores the content offset as the bounds' origin. A change of offset notifies the subclass and
 * the delegate. An animated set also schedules the end-of-animation callback on the main run loop.
 * A simulated drag clamps the offset before setting it.
 */
#include "platform/uikit/ScrollView.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace platform::ui {

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
}

void ScrollView::setContentOffsetAnimated(Point offset, bool animated) {
    Rect b = bounds();
    const bool moved = b.origin != offset;
    b.origin = offset;
    setBounds(b);
    if (moved) {
        contentOffsetChanged();
        if (delegate_) delegate_->scrollViewDidScroll(*this);
    }
    if (!animated) return;
    // The block holds only a weak pointer, so a view destroyed before the delay finds nothing and
    // skips the callback.
    const auto weak = weak_from_this();
    fnd::RunLoop::main().performBlockAfterDelay(kScrollAnimationDuration, [weak] {
        const auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (self && self->delegate_) self->delegate_->scrollViewDidEndScrollingAnimation(*self);
    });
}

Point ScrollView::maximumContentOffset() const {
    return {
        std::max(-contentInset_.left, contentSize_.width + contentInset_.right - bounds().width()),
        std::max(-contentInset_.top,
                 contentSize_.height + contentInset_.bottom - bounds().height())};
}

bool ScrollView::simulateDragToContentOffset(Point offset) {
    if (!scrollEnabled_ || !userInteractionEnabled()) return false;
    const Point maximum = maximumContentOffset();
    offset.x = std::clamp(offset.x, -contentInset_.left, maximum.x);
    offset.y = std::clamp(offset.y, -contentInset_.top, maximum.y);
    if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
    setContentOffset(offset);
    if (delegate_) delegate_->scrollViewDidEndDraggingWillDecelerate(*this, false);
    return true;
}

}  // namespace platform::ui
