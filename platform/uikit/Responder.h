#pragma once
// Stands in for the platform's responder, the base of views, view controllers and the
// application. It carries the responder chain (touches and remote-control events that a
// responder does not handle go on to its next responder), the first responder (at most one per
// window: the control that receives typing) and the hook called after an interface file made
// the object. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::ui {

class Event;
class Touch;
class Window;
using Touches = std::vector<std::shared_ptr<Touch>>;

class Responder : public fnd::Object, public std::enable_shared_from_this<Responder> {
  public:
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Answers NO when the responder cannot become first responder, is in no window, or the
    // current first responder of its window refuses to resign.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // By default each handler passes the touches on to the next responder.
    virtual void touchesBeganWithEvent(const Touches& touches, const std::shared_ptr<Event>& event);
    virtual void touchesMovedWithEvent(const Touches& touches, const std::shared_ptr<Event>& event);
    virtual void touchesEndedWithEvent(const Touches& touches, const std::shared_ptr<Event>& event);
    virtual void touchesCancelledWithEvent(const Touches& touches,
                                           const std::shared_ptr<Event>& event);
    virtual void remoteControlReceivedWithEvent(const std::shared_ptr<Event>& event);

    // Actions sent along the chain by name ("copy:", a menu item's action). A responder answers
    // for the actions it has (respondsToAction) unless it overrides canPerformActionWithSender.
    virtual bool respondsToAction(const std::string&) const { return false; }
    virtual bool canPerformActionWithSender(const std::string& action, fnd::Object* sender);
    virtual void performActionWithSender(const std::string&, fnd::Object*) {}
    // The first responder from this one along the chain that can perform the action; none when
    // none can.
    Responder* targetForActionWithSender(const std::string& action, fnd::Object* sender);

    // Called by Nib::load once the interface file's factory has built and connected the object.
    virtual void awakeFromNib() {}

  protected:
    // The window whose first responder this responder can be.
    virtual Window* responderWindow() const { return nullptr; }
};

}  // namespace platform::ui
