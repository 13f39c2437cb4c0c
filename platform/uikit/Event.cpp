/*
 * Builds touches whose current and previous locations start equal. Their stored window points
 * convert into any view's coordinates on request.
 */
#include "platform/uikit/Event.h"

#include "platform/uikit/View.h"

namespace platform::ui {

Touch::Touch(std::shared_ptr<View> view, Point locationInWindow, std::size_t tapCount,
             double timestamp)
    : view_(std::move(view)),
      location_(locationInWindow),
      previousLocation_(locationInWindow),
      tapCount_(tapCount),
      timestamp_(timestamp) {}

Point Touch::locationInView(const View* view) const {
    // A null view returns the stored point as is. Otherwise the view converts it from window
    // coordinates, the nullptr source.
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(previousLocation_, nullptr) : previousLocation_;
}

void Touch::moveTo(Point locationInWindow, TouchPhase phase, double timestamp) {
    // Each move shifts the old location into previous, so previous always trails by exactly one
    // moveTo.
    previousLocation_ = location_;
    location_ = locationInWindow;
    phase_ = phase;
    timestamp_ = timestamp;
}

}  // namespace platform::ui
