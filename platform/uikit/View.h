#pragma once
// Stands in for the platform's view: a rectangle in its superview with the state the screens
// set and read (geometry, visibility, colours, layer values, tag, subviews). Nothing is drawn.
//
// Geometry follows the platform: a view keeps its bounds and its center (in the superview's
// coordinates); the frame is derived from them and the transform, which turns around the
// center. A superview's size change resizes the subviews by their autoresizing masks.
// setNeedsLayout asks for a layout pass on the main run loop; layoutIfNeeded runs it now.
//
// Animations set the final values at once and call the completion after the duration (plus
// delay) on the run loop's clock, never before the current call returns.
//
// Main thread only. Views are held by std::shared_ptr; a superview owns its subviews.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/Responder.h"

namespace platform::ui {

class GestureRecognizer;
class ViewController;

using AutoresizingMask = unsigned;
constexpr AutoresizingMask kViewAutoresizingNone = 0;
constexpr AutoresizingMask kViewAutoresizingFlexibleLeftMargin = 1u << 0;
constexpr AutoresizingMask kViewAutoresizingFlexibleWidth = 1u << 1;
constexpr AutoresizingMask kViewAutoresizingFlexibleRightMargin = 1u << 2;
constexpr AutoresizingMask kViewAutoresizingFlexibleTopMargin = 1u << 3;
constexpr AutoresizingMask kViewAutoresizingFlexibleHeight = 1u << 4;
constexpr AutoresizingMask kViewAutoresizingFlexibleBottomMargin = 1u << 5;

enum class ViewContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

using AnimationOptions = unsigned;
constexpr AnimationOptions kViewAnimationOptionAllowUserInteraction = 1u << 1;
constexpr AnimationOptions kViewAnimationOptionBeginFromCurrentState = 1u << 2;
constexpr AnimationOptions kViewAnimationOptionCurveEaseInOut = 0;
constexpr AnimationOptions kViewAnimationOptionCurveEaseOut = 2u << 16;
constexpr AnimationOptions kViewAnimationOptionCurveLinear = 3u << 16;
// How a change of a view's content shows (transitionWithView).
constexpr AnimationOptions kViewAnimationOptionTransitionNone = 0;
constexpr AnimationOptions kViewAnimationOptionTransitionFlipFromLeft = 1u << 20;
constexpr AnimationOptions kViewAnimationOptionTransitionFlipFromRight = 2u << 20;
constexpr AnimationOptions kViewAnimationOptionTransitionCurlUp = 3u << 20;
constexpr AnimationOptions kViewAnimationOptionTransitionMask = 7u << 20;

class View : public Responder {
  public:
    explicit View(const Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry.
    Rect frame() const;
    // With a transform other than the identity only the center moves.
    // Also how a superview's autoresizing places the view, so a subclass may keep it in place.
    virtual void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center) { center_ = center; }
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform) { transform_ = transform; }
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
    ViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(ViewContentMode mode) { contentMode_ = mode; }

    // Appearance.
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
    bool opaque() const { return opaque_; }
    void setOpaque(bool v) { opaque_ = v; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool v) { clipsToBounds_ = v; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool userInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool v) { userInteractionEnabled_ = v; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // A view that already is a subview moves to the front; one of another view moves here.
    void addSubview(std::shared_ptr<View> view);
    void insertSubviewAtIndex(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAboveSubview(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelowSubview(std::shared_ptr<View> view, const View* sibling);
    // A first responder inside the view resigns first.
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOfView(const View* view) const;  // the view itself counts
    Window* window() const;
    // Depth first, the view itself first; nullptr when no view has the tag.
    std::shared_ptr<View> viewWithTag(long tag);
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

    // Layout.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs a pending layout pass of this view and then of its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // Coordinates. `view` nullptr means the window (or, outside any window, the top ancestor).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    // The deepest visible, touchable view under `point` (in this view's coordinates).
    virtual std::shared_ptr<View> hitTestWithEvent(Point point,
                                                   const std::shared_ptr<Event>& event = {});
    virtual bool pointInsideWithEvent(Point point, const std::shared_ptr<Event>& event = {}) const;

    // Gestures.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }

    // Animations.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    static void animateWithDuration(double duration, double delay, AnimationOptions options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    // Changes `view`'s content (subviews added or removed by `animations`) with the transition
    // the options name: the changes hold at once, and the view shows the transition running
    // until the completion, `duration` later.
    static void transitionWithView(const std::shared_ptr<View>& view, double duration,
                                   AnimationOptions options,
                                   const std::function<void()>& animations,
                                   std::function<void(bool finished)> completion = {});
    // The transition field of the options of the transition running on this view, or none.
    AnimationOptions runningTransition() const { return runningTransition_; }

    // The controller whose root view this is (set by the controller).
    ViewController* viewController() const { return viewController_; }
    void setViewController(ViewController* controller) { viewController_ = controller; }

    Responder* nextResponder() const override;

  protected:
    Window* responderWindow() const override { return window(); }

  private:
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void resizeSubviews(Size oldSize);
    void notifyMovedToWindow();
    View* root();
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    AutoresizingMask autoresizingMask_ = kViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    ViewContentMode contentMode_ = ViewContentMode::ScaleToFill;
    bool hidden_ = false;
    double alpha_ = 1;
    std::optional<Color> backgroundColor_;
    bool opaque_ = true;
    bool clipsToBounds_ = false;
    Layer layer_;
    long tag_ = 0;
    bool userInteractionEnabled_ = true;
    std::string accessibilityLabel_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    bool needsLayout_ = false;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    ViewController* viewController_ = nullptr;
    AnimationOptions runningTransition_ = kViewAnimationOptionTransitionNone;
    // Tells a finished transition from a newer one that replaced it.
    unsigned transitionCount_ = 0;
};

}  // namespace platform::ui
