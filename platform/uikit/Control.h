#pragma once
// Stands in for the platform's control: a view with enabled, selected and highlighted states
// that sends actions for control events. Target-action pairs become closures registered under a
// target (any pointer, used only to remove them again). A touch that begins and ends inside an
// enabled control sends touch-down and touch-up-inside.

#include <functional>
#include <vector>

#include "platform/uikit/View.h"

namespace platform::ui {

using ControlEvents = unsigned;
constexpr ControlEvents kControlEventTouchDown = 1u << 0;
constexpr ControlEvents kControlEventTouchUpInside = 1u << 6;
constexpr ControlEvents kControlEventTouchUpOutside = 1u << 7;
constexpr ControlEvents kControlEventValueChanged = 1u << 12;
constexpr ControlEvents kControlEventEditingDidBegin = 1u << 16;
constexpr ControlEvents kControlEventEditingChanged = 1u << 17;
constexpr ControlEvents kControlEventEditingDidEnd = 1u << 18;
constexpr ControlEvents kControlEventEditingDidEndOnExit = 1u << 19;
constexpr ControlEvents kControlEventAllEvents = 0xFFFFFFFFu;

using ControlState = unsigned;
constexpr ControlState kControlStateNormal = 0;
constexpr ControlState kControlStateHighlighted = 1u << 0;
constexpr ControlState kControlStateDisabled = 1u << 1;
constexpr ControlState kControlStateSelected = 1u << 2;

class Control : public View {
  public:
    using Action = std::function<void(Control&)>;

    using View::View;

    bool enabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool selected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool highlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    ControlState state() const;

    void addTargetActionForControlEvents(const void* target, Action action, ControlEvents events);
    // Removes the target's actions for these events (all targets when `target` is nullptr).
    void removeTargetActionForControlEvents(const void* target, ControlEvents events);
    void sendActionsForControlEvents(ControlEvents events);
    bool hasActionsForControlEvents(ControlEvents events) const;

    // A finger's tap in the middle of the control, through hit testing and touches; answers
    // whether the control itself received it while enabled.
    virtual bool simulateTap();

    void touchesBeganWithEvent(const Touches& touches,
                               const std::shared_ptr<Event>& event) override;
    // The control tracks a moving finger itself: moves go no further.
    void touchesMovedWithEvent(const Touches&, const std::shared_ptr<Event>&) override {}
    void touchesEndedWithEvent(const Touches& touches,
                               const std::shared_ptr<Event>& event) override;
    void touchesCancelledWithEvent(const Touches& touches,
                                   const std::shared_ptr<Event>& event) override;

  private:
    struct Registration {
        const void* target;
        Action action;
        ControlEvents events;
    };

    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    std::vector<Registration> actions_;
};

}  // namespace platform::ui
