/*
 * Each recognizer judges a whole finished gesture in statesForGesture(), which returns the states
 * it passes through (none when it fails). recognize() then replays those states, moving the
 * reported location along the gesture's path and calling every registered action at each state.
 * Afterwards it returns to possible and calls reset(). Actions are keyed by a target pointer only
 * so that they can be removed again. A pan's translation is measured from the gesture's first
 * point, less a base that setTranslationInView shifts.
 */
#include "platform/uikit/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/View.h"

namespace platform::ui {

namespace {

double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

GestureRecognizer::GestureRecognizer(Action action) {
    // An empty action registers nothing. The given one is keyed by nullptr, and
    // removeTargetAction(nullptr) removes every action anyway.
    if (action) addTargetAction(nullptr, std::move(action));
}

void GestureRecognizer::addTargetAction(const void* target, Action action) {
    if (action) actions_.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTargetAction(const void* target) {
    std::erase_if(actions_, [&](const Registration& r) { return !target || r.target == target; });
}

void GestureRecognizer::requireGestureRecognizerToFail(
    const std::shared_ptr<GestureRecognizer>& other) {
    // A null recognizer or this recognizer itself is ignored. Others are kept as weak pointers, so
    // this list never keeps them alive.
    if (other && other.get() != this) requiredToFail_.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const {
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

void GestureRecognizer::recognize(const Gesture& gesture) {
    const auto states = statesForGesture(gesture);
    const auto& path = gesture.path;
    // The path needs at least one point. The start is recorded even when the gesture fails and no
    // state follows.
    start_ = path.front();
    // Step i stands at the (i + 1)-th point of the path, the last point at most: a pan begins
    // on its first move and changes with each further one.
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Example: a pan over 4 points gives Began, Changed, Changed, Ended at path[1], path[2],
        // path[3] and path[3].
        location_ = path[std::min(i + 1, path.size() - 1)];
        state_ = states[i];
        // Iterating a copy lets an action add or remove actions without breaking the loop; this
        // step still calls the copied set.
        const auto actions = actions_;
        for (const auto& r : actions) r.action(*this);
    }
    // Once recognize() returns, state() reads possible again, so actions must read the state while
    // they run.
    state_ = GestureRecognizerState::Possible;
    reset();
}

std::vector<GestureRecognizerState> TapGestureRecognizer::statesForGesture(const Gesture& g) const {
    // The counts must match exactly, so a double tap does not fire a recognizer that requires one
    // tap.
    if (g.kind != Gesture::Kind::Tap || g.tapCount != numberOfTapsRequired_) return {};
    return {kGestureRecognizerStateRecognized};
}

std::vector<GestureRecognizerState> LongPressGestureRecognizer::statesForGesture(
    const Gesture& g) const {
    // Example: a 0.4 s press fails against the default 0.5 s minimum.
    if (g.kind != Gesture::Kind::LongPress || g.duration < minimumPressDuration_) return {};
    // Only the two end points are compared, so a finger that strays and comes back within 10
    // points still counts.
    if (distance(g.path.front(), g.path.back()) > allowableMovement_) return {};
    return {GestureRecognizerState::Began, GestureRecognizerState::Ended};
}

std::vector<GestureRecognizerState> SwipeGestureRecognizer::statesForGesture(
    const Gesture& g) const {
    if (g.kind != Gesture::Kind::Swipe) return {};
    const double dx = g.path.back().x - g.path.front().x;
    const double dy = g.path.back().y - g.path.front().y;
    SwipeGestureRecognizerDirection moved;
    // The larger displacement picks the axis, and a tie counts as horizontal. Example: dx 60, dy
    // -40 moves right; dx 40, dy 40 fails, since 40 < 50.
    if (std::abs(dx) >= std::abs(dy)) {
        if (std::abs(dx) < kMinimumDistance) return {};
        moved =
            dx > 0 ? kSwipeGestureRecognizerDirectionRight : kSwipeGestureRecognizerDirectionLeft;
    } else {
        if (std::abs(dy) < kMinimumDistance) return {};
        moved = dy > 0 ? kSwipeGestureRecognizerDirectionDown : kSwipeGestureRecognizerDirectionUp;
    }
    // The direction is a bit mask, so setting several bits accepts a swipe in any of them.
    if (!(direction_ & moved)) return {};
    return {kGestureRecognizerStateRecognized};
}

std::vector<GestureRecognizerState> PanGestureRecognizer::statesForGesture(const Gesture& g) const {
    if (g.kind != Gesture::Kind::Pan || g.path.size() < 2) return {};
    // Any point at least 10 away from the first counts, so a pan that comes back to where it began
    // still begins.
    const bool moved = std::any_of(g.path.begin(), g.path.end(), [&](Point p) {
        return distance(g.path.front(), p) >= kMinimumMovement;
    });
    if (!moved) return {};
    // Path point 1 begins the pan, each point from index 2 adds a Changed, and Ended repeats the
    // last point. Example: 2 points give Began, Ended.
    std::vector<GestureRecognizerState> states{GestureRecognizerState::Began};
    for (std::size_t i = 2; i < g.path.size(); ++i)
        states.push_back(GestureRecognizerState::Changed);
    states.push_back(GestureRecognizerState::Ended);
    return states;
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    const Point now = locationInView(view);
    const Point start =
        view ? view->convertPointFromView(startLocation(), nullptr) : startLocation();
    // Example: start (0, 0), finger at (40, 10) and base (30, 0) read as (10, 10).
    return {now.x - start.x - translationBase_.x, now.y - start.y - translationBase_.y};
}

void PanGestureRecognizer::setTranslationInView(Point translation, const View* view) {
    const Point current = translationInView(view);
    // The base absorbs the gap between the current and the wanted translation. Example: at (30,
    // 0), setting (0, 0) adds 30 to base.x, so later readings count from the finger's present
    // place.
    translationBase_ = {translationBase_.x + current.x - translation.x,
                        translationBase_.y + current.y - translation.y};
}

}  // namespace platform::ui
