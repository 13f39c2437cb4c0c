/*
 * The base control handles the touch's end first; after that an enabled switch flips and sends
 * value-changed.
 */
#include "platform/uikit/Switch.h"

namespace platform::ui {

void Switch::touchesEndedWithEvent(const Touches& touches, const std::shared_ptr<Event>& event) {
    Control::touchesEndedWithEvent(touches, event);
    if (!enabled()) return;
    on_ = !on_;
    sendActionsForControlEvents(kControlEventValueChanged);
}

}  // namespace platform::ui
