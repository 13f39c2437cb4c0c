#pragma once
// Stands in for the platform's on/off switch. A finger's tap flips it and sends value-changed;
// setting it from code sends nothing.

#include "platform/uikit/Control.h"

namespace platform::ui {

class Switch : public Control {
  public:
    explicit Switch(const Rect& frame = {}) : Control(frame) {}

    bool on() const { return on_; }
    void setOn(bool on) { on_ = on; }
    void setOnAnimated(bool on, bool) { on_ = on; }

    void touchesEndedWithEvent(const Touches& touches,
                               const std::shared_ptr<Event>& event) override;

  private:
    bool on_ = false;
};

}  // namespace platform::ui
