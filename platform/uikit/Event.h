#pragma once
// Stands in for the platform's event and touch objects. A touch belongs to the view it began
// in and remembers where it is in window coordinates (in the coordinates of its view's top
// ancestor when that view is in no window). An event travels as a notification object, so it
// is a program object.

#include <cstddef>
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Responder.h"

namespace platform::ui {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch : public fnd::Object {
  public:
    Touch(std::shared_ptr<View> view, Point locationInWindow, std::size_t tapCount,
          double timestamp);

    View* view() const { return view_.get(); }
    TouchPhase phase() const { return phase_; }
    std::size_t tapCount() const { return tapCount_; }
    double timestamp() const { return timestamp_; }
    // In the coordinates of `view`; nullptr means window coordinates.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    // Moves the finger (simulation).
    void moveTo(Point locationInWindow, TouchPhase phase, double timestamp);

  private:
    std::shared_ptr<View> view_;
    Point location_;
    Point previousLocation_;
    std::size_t tapCount_;
    double timestamp_;
    TouchPhase phase_ = TouchPhase::Began;
};

enum class EventType { Touches = 0, Motion = 1, RemoteControl = 2 };

enum class EventSubtype {
    None = 0,
    MotionShake = 1,
    RemoteControlPlay = 100,
    RemoteControlPause = 101,
    RemoteControlStop = 102,
    RemoteControlTogglePlayPause = 103,
    RemoteControlNextTrack = 104,
    RemoteControlPreviousTrack = 105,
    RemoteControlBeginSeekingBackward = 106,
    RemoteControlEndSeekingBackward = 107,
    RemoteControlBeginSeekingForward = 108,
    RemoteControlEndSeekingForward = 109,
};

class Event : public fnd::Object {
  public:
    Event(EventType type, EventSubtype subtype, double timestamp, Touches touches = {})
        : type_(type), subtype_(subtype), timestamp_(timestamp), touches_(std::move(touches)) {}

    EventType type() const { return type_; }
    EventSubtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    const Touches& allTouches() const { return touches_; }

  private:
    EventType type_;
    EventSubtype subtype_;
    double timestamp_;
    Touches touches_;
};

}  // namespace platform::ui
