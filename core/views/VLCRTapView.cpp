/*
 * Turns this view's touch callbacks into delegate reports. touchesMovedWithEvent follows a drag
 * through touchMovedFlag_ and canSendMoveEventsFlag_. touchesEndedWithEvent either closes that
 * drag or sorts the lift by tap count. A single tap is deferred on the main run loop under a named
 * request, so that a second tap can cancel it before it fires. The data source filters move and
 * end points through isValidPoint.
 */
#include "core/views/VLCRTapView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Event.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The window in which a second tap can still cancel the first. If the finger lifts at t = 0, the
// single-tap report runs at t = 0.25 unless a lift with tap count 2 arrives before then.
constexpr double kSingleTapDelay = 0.25;
// The request name lets the double-tap path cancel only the deferred single tap, not other
// requests for this view.
constexpr const char* kSingleTapRequest = "singleTapOccured";

}  // namespace

VLCRTapView::VLCRTapView(const ui::Rect& frame) : View(frame) {
    // Clear and not opaque, so the content beneath the view stays visible.
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
}

VLCRTapView::~VLCRTapView() {
    // Drops any deferred single tap that is still queued for this view.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLCRTapView::singleTapOccured() {
    if (delegate_) delegate_->vlcrTapViewSingleTapped(*this);
}

void VLCRTapView::doubleTapOccured() {
    if (delegate_) delegate_->vlcrTapViewDoubleTapped(*this);
}

void VLCRTapView::touchesBeganWithEvent(const ui::Touches& touches,
                                        const std::shared_ptr<ui::Event>& event) {
    if (delegate_) delegate_->touchesBeganWithEvent(touches, event);
    // Re-armed at every touch start, so a delegate's NO reaches no further than the touch it
    // answered.
    canSendMoveEventsFlag_ = true;
}

void VLCRTapView::touchesMovedWithEvent(const ui::Touches& touches,
                                        const std::shared_ptr<ui::Event>&) {
    const ui::Point point = pointOf(touches);
    if (!isValidPoint(point)) return;
    // The first valid move only announces the drag and sends no move report. The second valid move
    // is the first one passed to vlcrTapViewMovedWithPoint.
    if (!touchMovedFlag_) {
        touchMovedFlag_ = true;
        if (delegate_) delegate_->vlcrTapViewMovedStartedWithPoint(*this, point);
        return;
    }
    if (canSendMoveEventsFlag_) {
        // With no delegate the flag stays true and each move just returns. With a delegate, its
        // answer is stored.
        if (delegate_) canSendMoveEventsFlag_ = delegate_->vlcrTapViewMovedWithPoint(*this, point);
        if (canSendMoveEventsFlag_) return;
    }
    // Once the delegate has said NO, every further move of the touch ends the drag again.
    if (delegate_) delegate_->vlcrTapViewMovedEndedWithPoint(*this, point);
}

void VLCRTapView::touchesEndedWithEvent(const ui::Touches& touches,
                                        const std::shared_ptr<ui::Event>&) {
    const ui::Point point = pointOf(touches);
    // A drag end is reported without the isValidPoint check. The flag is cleared so the next touch
    // can start a new drag.
    if (touchMovedFlag_) {
        touchMovedFlag_ = false;
        if (delegate_) delegate_->vlcrTapViewMovedEndedWithPoint(*this, point);
        return;
    }
    if (touches.empty() || !isValidPoint(point)) return;
    switch (touches.front()->tapCount()) {
        case 1: {
            // Weak, so a view released during the delay is not called. If lock fails, nothing is
            // reported. weak_from_this needs the view to be owned by a shared_ptr.
            const std::weak_ptr<ui::Responder> weak = weak_from_this();
            fnd::RunLoop::main().performAfterDelay(
                this, kSingleTapRequest, kSingleTapDelay, [weak] {
                    if (const auto view = std::static_pointer_cast<VLCRTapView>(weak.lock()))
                        view->singleTapOccured();
                });
            break;
        }
        case 2:
            // The first lift of this double tap already queued a single tap, so that is cancelled
            // and only the double tap is reported. Tap counts of 3 or more report nothing.
            fnd::RunLoop::main().cancelPreviousPerformRequests(this, kSingleTapRequest);
            doubleTapOccured();
            break;
        default:
            break;
    }
}

void VLCRTapView::touchesCancelledWithEvent(const ui::Touches& touches,
                                            const std::shared_ptr<ui::Event>&) {
    if (!touchMovedFlag_) return;
    touchMovedFlag_ = false;
    if (delegate_) delegate_->vlcrTapViewMovedEndedWithPoint(*this, pointOf(touches));
}

ui::Point VLCRTapView::pointOf(const ui::Touches& touches) const {
    // With no touches the point is default-constructed. Otherwise it is the first touch's location
    // in this view's coordinates.
    return touches.empty() ? ui::Point{} : touches.front()->locationInView(this);
}

bool VLCRTapView::isValidPoint(ui::Point point) {
    // Without a data source every point counts.
    return !dataSource_ || dataSource_->isPointValidForTapWithPoint(*this, point);
}

}  // namespace corvanella
