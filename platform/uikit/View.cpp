/*
 * A view keeps its bounds and center, and frame derives from them through the transform. A size
 * change from setFrame or setBounds goes through resizeSubviews, which asks for layout and moves
 * subviews by their masks through resizeAxis. insertSubview is the one path that adds or reorders
 * subviews; it and removeFromSuperview keep the weak superview pointer and the owning subview list
 * in step and fire didAddSubview, didMoveToSuperview and notifyMovedToWindow. Point conversion
 * climbs through toSuperview to the top and back down with fromSuperview, and hit testing walks
 * subviews from the front.
 */
#include "platform/uikit/View.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace platform::ui {

namespace {

// One axis of the platform's autoresizing: the size change is shared by the flexible parts
// (leading margin, size, trailing margin) in proportion to their current lengths, or evenly
// when they are all zero.
void resizeAxis(double& origin, double& length, double oldParent, double newParent,
                bool flexibleLeading, bool flexibleLength, bool flexibleTrailing) {
    // Example: a parent growing from 100 to 200 with leading 20, length 60 and trailing 20, all
    // flexible: total 100, origin gains 20 to 40, length gains 60 to 120, and the trailing margin
    // becomes 200 - 40 - 120 = 40.
    const double delta = newParent - oldParent;
    const int flexibleCount = int(flexibleLeading) + int(flexibleLength) + int(flexibleTrailing);
    if (delta == 0 || flexibleCount == 0) return;
    const double leading = origin;
    const double trailing = oldParent - origin - length;
    const double total = (flexibleLeading ? leading : 0) + (flexibleLength ? length : 0) +
                         (flexibleTrailing ? trailing : 0);
    const auto share = [&](double part) {
        // With a zero total the change is split evenly, e.g. flexible margins both zero: origin
        // gains half the change.
        return total != 0 ? delta * part / total : delta / flexibleCount;
    };
    if (flexibleLeading) origin += share(leading);
    // The trailing margin is not stored; it takes the rest of the change through origin and
    // length.
    if (flexibleLength) length += share(length);
}

// The smallest rectangle holding the four mapped corners of `rect`.
template <class Map>
Rect boundingBoxOfCorners(const Rect& rect, Map map) {
    return boundingBox({map(Point{rect.minX(), rect.minY()}), map(Point{rect.maxX(), rect.minY()}),
                        map(Point{rect.minX(), rect.maxY()}),
                        map(Point{rect.maxX(), rect.maxY()})});
}

}  // namespace

// The bounds start at origin zero and the frame's origin is kept only through the center.
View::View(const Rect& frame) : bounds_{{0, 0}, frame.size}, center_(frame.center()) {}

View::~View() {
    // The recognizers stop pointing at this view, which is being destroyed.
    for (const auto& recognizer : gestureRecognizers_) recognizer->setView(nullptr);
    for (const auto& subview : subviews_) subview->superview_.reset();
}

Rect View::frame() const {
    // The size is centred on zero, turned by the transform and then moved to the center; with the
    // identity that is the center minus half the size.
    const Rect centered{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    return transform_.applyToRect(centered).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
    center_ = frame.center();
    // Under a transform the size is kept, so the bounds and the subviews stay as they were.
    if (!transform_.isIdentity()) return;
    const Size oldSize = bounds_.size;
    bounds_.size = frame.size;
    // Only a change of size resizes the subviews; a new bounds origin alone does not.
    if (oldSize != frame.size) resizeSubviews(oldSize);
}

void View::setBounds(const Rect& bounds) {
    const Size oldSize = bounds_.size;
    bounds_ = bounds;
    if (oldSize != bounds.size) resizeSubviews(oldSize);
}

void View::resizeSubviews(Size oldSize) {
    // Layout is asked for even when autoresizing is off.
    setNeedsLayout();
    if (!autoresizesSubviews_) return;
    for (const auto& subview : subviews_) {
        const auto mask = subview->autoresizingMask_;
        if (mask == kViewAutoresizingNone) continue;
        // Works on the subview's frame in this view's coordinates; setFrame may go on to resize
        // that subview's own subviews.
        Rect f = subview->frame();
        resizeAxis(f.origin.x, f.size.width, oldSize.width, bounds_.size.width,
                   mask & kViewAutoresizingFlexibleLeftMargin,
                   mask & kViewAutoresizingFlexibleWidth,
                   mask & kViewAutoresizingFlexibleRightMargin);
        resizeAxis(f.origin.y, f.size.height, oldSize.height, bounds_.size.height,
                   mask & kViewAutoresizingFlexibleTopMargin,
                   mask & kViewAutoresizingFlexibleHeight,
                   mask & kViewAutoresizingFlexibleBottomMargin);
        subview->setFrame(f);
    }
}

void View::addSubview(std::shared_ptr<View> view) {
    insertSubview(std::move(view), subviews_.size());
}

void View::insertSubviewAtIndex(std::shared_ptr<View> view, std::size_t index) {
    insertSubview(std::move(view), index);
}

void View::insertSubviewAboveSubview(std::shared_ptr<View> view, const View* sibling) {
    const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                                 [&](const auto& s) { return s.get() == sibling; });
    // An unknown sibling makes the view frontmost.
    if (it == subviews_.end()) return addSubview(std::move(view));
    insertSubview(std::move(view), std::size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelowSubview(std::shared_ptr<View> view, const View* sibling) {
    const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                                 [&](const auto& s) { return s.get() == sibling; });
    if (it == subviews_.end()) return addSubview(std::move(view));
    insertSubview(std::move(view), std::size_t(it - subviews_.begin()));
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    // A view cannot hold itself or one of its ancestors.
    if (!view || isDescendantOfView(view.get())) return;
    // The window is taken before the move so that notifyMovedToWindow runs only when the window
    // really changes.
    const Window* oldWindow = view->window();
    if (view->superview().get() != this) {
        // Leaving the old superview may run a delegate that moves the view again: it is taken
        // out until it has no superview, wherever that move put it.
        while (view->superview() && view->superview().get() != this) view->removeFromSuperview();
        // Checked again because a delegate run while leaving may have put this view inside the
        // moving one.
        if (isDescendantOfView(view.get())) return;
    }
    const bool sameSuperview = view->superview().get() == this;
    if (sameSuperview) {
        const auto it = std::find(subviews_.begin(), subviews_.end(), view);
        // Removing the view first shifts later indices down: with [A, B, C, D], moving B to index
        // 3 erases it to [A, C, D] and inserts at 2, giving [A, C, B, D].
        if (std::size_t(it - subviews_.begin()) < index) --index;
        subviews_.erase(it);
    } else {
        // shared_from_this needs this view to be held by a shared_ptr.
        view->superview_ = std::static_pointer_cast<View>(shared_from_this());
    }
    // An index past the end appends.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    // A reorder within the same superview fires no callbacks.
    if (sameSuperview) return;
    didAddSubview(view.get());
    view->didMoveToSuperview();
    if (view->window() != oldWindow) view->notifyMovedToWindow();
}

void View::removeFromSuperview() {
    if (auto* window = this->window()) {
        const auto responder = window->firstResponder();
        const auto* view = dynamic_cast<const View*>(responder.get());
        if (view && view->isDescendantOfView(this)) responder->resignFirstResponder();
    }
    // The resigning field's delegate may have moved this view meanwhile: it leaves the
    // superview it has now.
    const auto superview = superview_.lock();
    if (!superview) return;
    // Read before detaching, since afterwards the view has no window.
    const bool wasInWindow = window() != nullptr;
    superview->willRemoveSubview(this);
    // Erasing from the siblings may drop the last owning reference; this one keeps the view alive
    // until the callbacks are done.
    const auto keepAlive = std::static_pointer_cast<View>(shared_from_this());
    auto& siblings = superview->subviews_;
    if (const auto it = std::find(siblings.begin(), siblings.end(), keepAlive);
        it != siblings.end())
        siblings.erase(it);
    superview_.reset();
    didMoveToSuperview();
    if (wasInWindow) notifyMovedToWindow();
}

void View::notifyMovedToWindow() {
    didMoveToWindow();
    // Walks a copy, so a didMoveToWindow that changes the subviews cannot break the loop.
    for (const auto& subview : std::vector(subviews_)) subview->notifyMovedToWindow();
}

void View::bringSubviewToFront(const View* view) {
    const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                                 [&](const auto& s) { return s.get() == view; });
    // Moves the subview to the end of the list, the frontmost place, since hit testing walks from
    // the end.
    if (it != subviews_.end()) std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const View* view) {
    const auto it = std::find_if(subviews_.begin(), subviews_.end(),
                                 [&](const auto& s) { return s.get() == view; });
    // Moves the subview to index 0, the back.
    if (it != subviews_.end()) std::rotate(subviews_.begin(), it, it + 1);
}

bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v == view) return true;
    return false;
}

Window* View::window() const {
    const View* top = this;
    for (auto up = superview_.lock(); up; up = up->superview_.lock()) top = up.get();
    // nullptr when the top ancestor is not a Window.
    return dynamic_cast<Window*>(const_cast<View*>(top));
}

View* View::root() {
    View* top = this;
    for (auto up = superview_.lock(); up; up = up->superview_.lock()) top = up.get();
    return top;
}

std::shared_ptr<View> View::viewWithTag(long tag) {
    // Every view starts with tag 0, so asking for 0 answers this view unless it set another tag.
    if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
    for (const auto& subview : subviews_)
        if (auto found = subview->viewWithTag(tag)) return found;
    return nullptr;
}

void View::setNeedsLayout() {
    // Coalesces: one posted pass serves all requests until it runs.
    if (needsLayout_) return;
    needsLayout_ = true;
    const auto weak = weak_from_this();
    // A view not held by a shared_ptr gets the flag but no posted pass; only an explicit
    // layoutIfNeeded clears it.
    if (weak.expired()) return;
    fnd::RunLoop::main().post([weak] {
        // The weak capture keeps a pending pass from holding the view alive.
        if (const auto self = weak.lock()) static_cast<View&>(*self).layoutIfNeeded();
    });
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a setNeedsLayout made during layout posts a new pass.
        needsLayout_ = false;
        if (viewController_) viewController_->viewWillLayoutSubviews();
        layoutSubviews();
        if (viewController_) viewController_->viewDidLayoutSubviews();
    }
    // Walks a copy, so a layout that adds or removes subviews cannot break the loop.
    for (const auto& subview : std::vector(subviews_)) subview->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const {
    return bounds_.size;
}

void View::sizeToFit() {
    const Rect f = frame();
    // The new frame keeps the old origin; under a transform setFrame moves only the center.
    setFrame({f.origin, sizeThatFits(bounds_.size)});
}

Point View::toSuperview(Point p) const {
    // Example: bounds at the origin with size 100x50, center (200, 100) and the identity: (10, 10)
    // becomes (-40, -15) and then (160, 85).
    const Point local{p.x - bounds_.midX(), p.y - bounds_.midY()};
    const Point turned = transform_.apply(local);
    return {turned.x + center_.x, turned.y + center_.y};
}

Point View::fromSuperview(Point p) const {
    // The exact inverse of toSuperview: remove the center, undo the transform, add the bounds
    // midpoint.
    const Point turned = transform_.inverted().apply({p.x - center_.x, p.y - center_.y});
    return {turned.x + bounds_.midX(), turned.y + bounds_.midY()};
}

Point View::convertPointToView(Point point, const View* view) const {
    // Stops below the top ancestor, so the top's own center and transform are never applied.
    for (const View* v = this; v->superview_.lock(); v = v->superview_.lock().get())
        point = v->toSuperview(point);
    return view ? view->convertPointFromView(point, nullptr) : point;
}

Point View::convertPointFromView(Point point, const View* view) const {
    if (view) point = view->convertPointToView(point, nullptr);
    std::vector<const View*> chain;
    // Collects this view up to just below the top, then applies fromSuperview from the top down.
    for (const View* v = this; v->superview_.lock(); v = v->superview_.lock().get())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->fromSuperview(point);
    return point;
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    // A bounding box, so a turned rectangle maps to a larger upright one.
    return boundingBoxOfCorners(rect, [&](Point p) { return convertPointToView(p, view); });
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    return boundingBoxOfCorners(rect, [&](Point p) { return convertPointFromView(p, view); });
}

std::shared_ptr<View> View::hitTestWithEvent(Point point, const std::shared_ptr<Event>& event) {
    // An alpha under 0.01 counts as invisible, and a point outside the bounds rules out subviews
    // that stick out beyond them.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInsideWithEvent(point, event))
        return nullptr;
    // From the last subview, the frontmost, back to the first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (auto hit = (*it)->hitTestWithEvent((*it)->fromSuperview(point), event)) return hit;
    return std::static_pointer_cast<View>(shared_from_this());
}

bool View::pointInsideWithEvent(Point point, const std::shared_ptr<Event>&) const {
    return bounds_.containsPoint(point);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    if (auto* old = recognizer->view(); old && old != this)
        old->removeGestureRecognizer(recognizer.get());
    // A recognizer already on this view is not added twice.
    if (recognizer->view() == this) return;
    recognizer->setView(this);
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    const auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                                 [&](const auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->setView(nullptr);
    gestureRecognizers_.erase(it);
}

Responder* View::nextResponder() const {
    // The controller comes before the superview in the responder chain.
    if (viewController_) return viewController_;
    return superview_.lock().get();
}

}  // namespace platform::ui
