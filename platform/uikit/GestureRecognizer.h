#pragma once
// Stand-ins for the platform's gesture recognizers: tap (with a number of taps), long press
// (with a minimum duration), swipe (with directions) and pan. Each sits on one view and sees the
// gestures of fingers that land in that view or its subviews (TouchSimulation.h). A recognizer
// that requires another one to fail recognizes only when that one does not; of several that
// recognize the same gesture, the first (deepest view first, then in the order they were
// added) prevents the others unless a delegate lets them recognize together or one cannot
// prevent or be prevented.
//
// A tap recognizer sees a sequence of n taps only when it requires exactly n taps.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

namespace platform::ui {

class GestureRecognizer;
class Touch;
class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
constexpr GestureRecognizerState kGestureRecognizerStateRecognized = GestureRecognizerState::Ended;

class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
        GestureRecognizer&, GestureRecognizer&) {
        return false;
    }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
};

// A finger's whole gesture as the simulation hands it to recognizers; points in window
// coordinates.
struct Gesture {
    enum class Kind { Tap, LongPress, Swipe, Pan };
    Kind kind = Kind::Tap;
    std::size_t tapCount = 1;
    double duration = 0;
    std::vector<Point> path;  // at least one point
};

class GestureRecognizer : public fnd::Object {
  public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});

    void addTargetAction(const void* target, Action action);
    void removeTargetAction(const void* target);  // nullptr: every action

    GestureRecognizerState state() const { return state_; }
    View* view() const { return view_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    GestureRecognizerDelegate* delegate() const { return delegate_; }
    void setDelegate(GestureRecognizerDelegate* delegate) { delegate_ = delegate; }

    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    const std::vector<std::weak_ptr<GestureRecognizer>>& requiredToFail() const {
        return requiredToFail_;
    }
    virtual bool canPreventGestureRecognizer(const GestureRecognizer&) const { return true; }
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer&) const { return true; }

    // Where the finger is now (in `view`'s coordinates; nullptr: window).
    Point locationInView(const View* view) const;

    // The states this recognizer goes through for the gesture; empty when it fails.
    virtual std::vector<GestureRecognizerState> statesForGesture(const Gesture& gesture) const = 0;
    // Moves through the states, calling the actions at each; then back to possible (reset).
    void recognize(const Gesture& gesture);

    // Kept by View::addGestureRecognizer and removeGestureRecognizer.
    void setView(View* view) { view_ = view; }

  protected:
    // Called when a recognized gesture is over, to forget what it measured.
    virtual void reset() {}
    Point startLocation() const { return start_; }

  private:
    struct Registration {
        const void* target;
        Action action;
    };

    std::vector<Registration> actions_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    GestureRecognizerDelegate* delegate_ = nullptr;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    Point start_;
    Point location_;
};

class TapGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    std::size_t numberOfTapsRequired() const { return numberOfTapsRequired_; }
    void setNumberOfTapsRequired(std::size_t taps) { numberOfTapsRequired_ = taps; }
    std::vector<GestureRecognizerState> statesForGesture(const Gesture& gesture) const override;

  private:
    std::size_t numberOfTapsRequired_ = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    std::vector<GestureRecognizerState> statesForGesture(const Gesture& gesture) const override;

  private:
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
};

using SwipeGestureRecognizerDirection = unsigned;
constexpr SwipeGestureRecognizerDirection kSwipeGestureRecognizerDirectionRight = 1u << 0;
constexpr SwipeGestureRecognizerDirection kSwipeGestureRecognizerDirectionLeft = 1u << 1;
constexpr SwipeGestureRecognizerDirection kSwipeGestureRecognizerDirectionUp = 1u << 2;
constexpr SwipeGestureRecognizerDirection kSwipeGestureRecognizerDirectionDown = 1u << 3;

class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    // A swipe moves at least this far along its main axis.
    static constexpr double kMinimumDistance = 50;

    using GestureRecognizer::GestureRecognizer;
    SwipeGestureRecognizerDirection direction() const { return direction_; }
    void setDirection(SwipeGestureRecognizerDirection direction) { direction_ = direction; }
    std::vector<GestureRecognizerState> statesForGesture(const Gesture& gesture) const override;

  private:
    SwipeGestureRecognizerDirection direction_ = kSwipeGestureRecognizerDirectionRight;
};

class PanGestureRecognizer : public GestureRecognizer {
  public:
    // A pan begins once the finger moved this far.
    static constexpr double kMinimumMovement = 10;

    using GestureRecognizer::GestureRecognizer;
    // How far the finger moved since the pan began (or the translation was last set).
    Point translationInView(const View* view) const;
    void setTranslationInView(Point translation, const View* view);
    std::vector<GestureRecognizerState> statesForGesture(const Gesture& gesture) const override;

  protected:
    void reset() override { translationBase_ = {}; }

  private:
    Point translationBase_;
};

}  // namespace platform::ui
