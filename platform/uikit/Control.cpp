/*
 * Tracks the enabled, selected and highlighted flags, combines them into a state mask, and keeps
 * target/action registrations with the events each one wants. Touch callbacks become highlight
 * changes and events: a touch that begins highlights the control and sends TouchDown, and a touch
 * that ends clears the highlight and sends TouchUpInside or TouchUpOutside depending on where the
 * first touch ended. A disabled control ignores the beginning and end of a touch but still loses
 * its highlight on cancel.
 */
#include "platform/uikit/Control.h"

#include <algorithm>

#include "platform/uikit/Event.h"
#include "platform/uikit/TouchSimulation.h"

namespace platform::ui {

ControlState Control::state() const {
    ControlState state = kControlStateNormal;
    // Flags combine, e.g. a disabled selected control reports Disabled | Selected.
    if (highlighted_) state |= kControlStateHighlighted;
    if (!enabled_) state |= kControlStateDisabled;
    if (selected_) state |= kControlStateSelected;
    return state;
}

void Control::addTargetActionForControlEvents(const void* target, Action action,
                                              ControlEvents events) {
    // An empty action is dropped; the same target may register more than once, and each
    // registration runs.
    if (action) actions_.push_back({target, std::move(action), events});
}

void Control::removeTargetActionForControlEvents(const void* target, ControlEvents events) {
    for (auto& r : actions_)
        if (!target || r.target == target) r.events &= ~events;
    std::erase_if(actions_, [](const Registration& r) { return r.events == 0; });
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    // An action may add or remove actions; those registered when the event came are sent.
    const auto registered = actions_;
    for (const auto& r : registered)
        if (r.events & events) r.action(*this);
}

bool Control::hasActionsForControlEvents(ControlEvents events) const {
    return std::any_of(actions_.begin(), actions_.end(),
                       [&](const Registration& r) { return r.events & events; });
}

bool Control::simulateTap() {
    const auto center = Point{bounds().midX(), bounds().midY()};
    // True only when the simulated tap at the centre of the bounds lands on this control itself
    // rather than another view, and the control is enabled.
    return ui::simulateTap(*this, center).get() == this && enabled_;
}

void Control::touchesBeganWithEvent(const Touches&, const std::shared_ptr<Event>&) {
    if (!enabled_) return;
    setHighlighted(true);
    sendActionsForControlEvents(kControlEventTouchDown);
}

void Control::touchesEndedWithEvent(const Touches& touches, const std::shared_ptr<Event>&) {
    if (!enabled_) return;
    setHighlighted(false);
    const bool inside =
        !touches.empty() && bounds().containsPoint(touches.front()->locationInView(this));
    sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelledWithEvent(const Touches&, const std::shared_ptr<Event>&) {
    setHighlighted(false);
}

}  // namespace platform::ui
