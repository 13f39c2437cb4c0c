/*
 * Implements the responder's default behaviour. First-responder changes go through the window that
 * responderWindow returns, which holds at most one first responder. Every touch and remote-control
 * handler passes the event to nextResponder until some responder overrides it or the chain ends.
 * Action lookup walks the same chain.
 */
#include "platform/uikit/Responder.h"

#include "platform/uikit/Window.h"

namespace platform::ui {

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto* window = responderWindow();
    if (!window) return false;
    // The current first responder must let go before this one takes over; if it refuses, the
    // window keeps it and nothing changes.
    if (const auto current = window->firstResponder(); current && !current->resignFirstResponder())
        return false;
    window->setFirstResponder(weak_from_this());
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    // isFirstResponder was true above, so responderWindow is non-null here; an empty weak pointer
    // clears the window's first responder.
    responderWindow()->setFirstResponder({});
    return true;
}

bool Responder::isFirstResponder() const {
    const auto* window = responderWindow();
    return window && window->firstResponder().get() == this;
}

void Responder::touchesBeganWithEvent(const Touches& touches, const std::shared_ptr<Event>& event) {
    if (auto* next = nextResponder()) next->touchesBeganWithEvent(touches, event);
}

void Responder::touchesMovedWithEvent(const Touches& touches, const std::shared_ptr<Event>& event) {
    if (auto* next = nextResponder()) next->touchesMovedWithEvent(touches, event);
}

void Responder::touchesEndedWithEvent(const Touches& touches, const std::shared_ptr<Event>& event) {
    if (auto* next = nextResponder()) next->touchesEndedWithEvent(touches, event);
}

void Responder::touchesCancelledWithEvent(const Touches& touches,
                                          const std::shared_ptr<Event>& event) {
    if (auto* next = nextResponder()) next->touchesCancelledWithEvent(touches, event);
}

void Responder::remoteControlReceivedWithEvent(const std::shared_ptr<Event>& event) {
    if (auto* next = nextResponder()) next->remoteControlReceivedWithEvent(event);
}

bool Responder::canPerformActionWithSender(const std::string& action, fnd::Object*) {
    return respondsToAction(action);
}

Responder* Responder::targetForActionWithSender(const std::string& action, fnd::Object* sender) {
    // The walk starts at this responder itself, so it is its own target when it can perform the
    // action; it stops at the first null nextResponder.
    for (Responder* responder = this; responder; responder = responder->nextResponder())
        if (responder->canPerformActionWithSender(action, sender)) return responder;
    return nullptr;
}

}  // namespace platform::ui
