/*
 * Each public call builds a Gesture and hands it to perform, which climbs to the top of the view's
 * hierarchy, turns the path into that top's coordinates and hit-tests at the path's first point.
 * The recognizers of the hit view and its ancestors are gathered by candidatesFor and narrowed by
 * resolve through their delegates, failure requirements and mutual prevention; the winners are
 * told to recognize when the last tap ends or is cancelled. touchLandsOn and reachablePoint run
 * the same hit test without delivering any touch, trying the fractions of kPointsAlongTheMiddle in
 * order.
 */
#include "platform/uikit/TouchSimulation.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/View.h"

namespace platform::ui {

namespace {

using Recognizers = std::vector<std::shared_ptr<GestureRecognizer>>;

// Compares raw pointers, because failure requirements are held weakly and locking one yields a new
// shared_ptr, not an element of the list.
bool contains(const Recognizers& list, const GestureRecognizer* r) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.get() == r; });
}

// Those of the view and its ancestors that take this touch, deepest view first.
Recognizers candidatesFor(const std::shared_ptr<View>& hit, Touch& touch) {
    Recognizers candidates;
    // Walks from the hit view up to the top; each view's recognizers keep their added order, so
    // the list runs deepest view first.
    for (auto view = hit; view; view = view->superview())
        for (const auto& r : view->gestureRecognizers()) {
            auto* delegate = r->delegate();
            if (r->enabled() &&
                (!delegate || delegate->gestureRecognizerShouldReceiveTouch(*r, touch)))
                candidates.push_back(r);
        }
    return candidates;
}

bool mayRecognizeTogether(GestureRecognizer& a, GestureRecognizer& b) {
    const auto together = [](GestureRecognizer& x, GestureRecognizer& y) {
        auto* delegate = x.delegate();
        return delegate &&
               delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(x, y);
    };
    // Any one permit suffices: either delegate allowing simultaneous recognition, `a` declining to
    // prevent `b`, or `b` declining to be prevented by `a`.
    return together(a, b) || together(b, a) || !a.canPreventGestureRecognizer(b) ||
           !b.canBePreventedByGestureRecognizer(a);
}

// The recognizers that recognize the gesture, after failure requirements and prevention.
Recognizers resolve(const Recognizers& candidates, const Gesture& gesture) {
    Recognizers recognized;
    for (const auto& r : candidates) {
        auto* delegate = r->delegate();
        // A recognizer takes part only when it yields some states for this gesture and its
        // delegate, if any, lets it begin.
        if (!r->statesForGesture(gesture).empty() &&
            (!delegate || delegate->gestureRecognizerShouldBegin(*r)))
            recognized.push_back(r);
    }
    // One waiting for another's failure fails when that one recognizes; that can go on along a
    // chain of requirements, so repeat until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        std::erase_if(recognized, [&](const auto& r) {
            const auto& required = r->requiredToFail();
            const bool blocked = std::any_of(required.begin(), required.end(), [&](const auto& w) {
                // A requirement whose recognizer no longer exists blocks nothing.
                const auto other = w.lock();
                return other && contains(recognized, other.get());
            });
            // Any removal marks the pass as changed, so the loop stops after the first pass that
            // removes nothing.
            changed = changed || blocked;
            return blocked;
        });
    }
    Recognizers winners;
    // Greedy in candidate order: a recognizer wins only when it may recognize together with every
    // earlier winner, so deeper views take precedence over their ancestors.
    for (const auto& r : recognized)
        if (std::all_of(winners.begin(), winners.end(),
                        [&](const auto& w) { return mayRecognizeTogether(*w, *r); }))
            winners.push_back(r);
    return winners;
}

std::shared_ptr<View> perform(View& view, Gesture gesture) {
    View* top = &view;
    // The hit test starts at the top so that views in front from any branch of the hierarchy can
    // take the touch.
    for (auto up = view.superview(); up; up = up->superview()) top = up.get();
    // `gesture` is taken by value, so converting its path into the top's coordinates leaves the
    // caller's points untouched.
    for (auto& p : gesture.path) p = view.convertPointToView(p, nullptr);
    const auto hit = top->hitTestWithEvent(gesture.path.front());
    if (!hit) return nullptr;

    const double now = fnd::RunLoop::main().now();
    const bool severalTaps = gesture.kind == Gesture::Kind::Tap;
    // Only a tap sends several touches, and a tap count of 0 still sends one; with 3 the loop
    // below sends three touch sequences with tap counts 1, 2 and 3.
    const std::size_t touchCount = severalTaps ? std::max<std::size_t>(1, gesture.tapCount) : 1;
    auto touch = std::make_shared<Touch>(hit, gesture.path.front(), 1, now);
    // The winners are settled once, with the first touch; the touches of later taps are not
    // offered to the delegates.
    const auto winners = resolve(candidatesFor(hit, *touch), gesture);
    const bool cancelled = std::any_of(winners.begin(), winners.end(),
                                       [](const auto& r) { return r->cancelsTouchesInView(); });

    for (std::size_t tap = 1; tap <= touchCount; ++tap) {
        if (tap > 1) touch = std::make_shared<Touch>(hit, gesture.path.front(), tap, now);
        const Touches touches{touch};
        const auto event =
            std::make_shared<Event>(EventType::Touches, EventSubtype::None, now, touches);
        hit->touchesBeganWithEvent(touches, event);
        const bool last = tap == touchCount;
        // Only the last tap can be cancelled, and its winners recognize before the cancel is
        // delivered; earlier taps run to their end.
        if (last && cancelled) {
            for (const auto& r : winners) r->recognize(gesture);
            touch->moveTo(gesture.path.back(), TouchPhase::Cancelled, now + gesture.duration);
            hit->touchesCancelledWithEvent(touches, event);
            break;
        }
        // One move per point after the first, all stamped with the start time; a tap or long press
        // has a single point and so sends no moves.
        for (std::size_t i = 1; i < gesture.path.size(); ++i) {
            touch->moveTo(gesture.path[i], TouchPhase::Moved, now);
            hit->touchesMovedWithEvent(touches, event);
        }
        // The end is stamped `duration` after the start, which is how a long press's seconds reach
        // the view.
        touch->moveTo(gesture.path.back(), TouchPhase::Ended, now + gesture.duration);
        hit->touchesEndedWithEvent(touches, event);
        if (last)
            for (const auto& r : winners) r->recognize(gesture);
    }
    return hit;
}

}  // namespace

std::shared_ptr<View> simulateTap(View& view, Point point, std::size_t tapCount) {
    return perform(view, {Gesture::Kind::Tap, tapCount, 0, {point}});
}

std::shared_ptr<View> simulateLongPress(View& view, Point point, double seconds) {
    return perform(view, {Gesture::Kind::LongPress, 1, seconds, {point}});
}

std::shared_ptr<View> simulateSwipe(View& view, Point from, Point to) {
    return perform(view, {Gesture::Kind::Swipe, 1, 0, {from, to}});
}

std::shared_ptr<View> simulatePan(View& view, const std::vector<Point>& path) {
    // A pan with fewer than two points delivers nothing and answers nullptr.
    if (path.size() < 2) return nullptr;
    return perform(view, {Gesture::Kind::Pan, 1, 0, path});
}

bool touchLandsOn(View& view, Point point) {
    View* top = &view;
    for (auto up = view.superview(); up; up = up->superview()) top = up.get();
    const auto hit = top->hitTestWithEvent(view.convertPointToView(point, nullptr));
    // False when the hit lands on a view in front that is not `view` or inside it, or when nothing
    // is hit.
    return hit && hit->isDescendantOfView(&view);
}

std::optional<Point> reachablePoint(View& view) {
    const auto bounds = view.bounds();
    for (const double along : kPointsAlongTheMiddle) {
        // The height stays at the middle and only x moves: for bounds at x 0 with width 200 the
        // tries are at 100, 50, 150, 20 and 180.
        const Point point{bounds.origin.x + bounds.width() * along, bounds.center().y};
        if (touchLandsOn(view, point)) return point;
    }
    return std::nullopt;
}

bool fingerReaches(View& view) {
    // A view outside any window is never reachable, even when its own top ancestor would be hit.
    return view.window() && reachablePoint(view).has_value();
}

}  // namespace platform::ui
