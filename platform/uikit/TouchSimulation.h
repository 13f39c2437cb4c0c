#pragma once
// A finger on the headless screen, for tests and the console. Each call hit-tests the top of
// `view`'s hierarchy at `point` (in `view`'s coordinates), hands the gesture to the gesture
// recognizers of the view that was hit and of its ancestors, and delivers the touches to that
// view: began, moved, then ended, or cancelled when a recognizer that cancels touches in its
// view recognized the gesture. A gesture of several taps delivers one touch per tap, with
// rising tap counts. Each answers the view that was hit (nullptr when none was).
// Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/Geometry.h"

namespace platform::ui {

class View;

std::shared_ptr<View> simulateTap(View& view, Point point, std::size_t tapCount = 1);
std::shared_ptr<View> simulateLongPress(View& view, Point point, double seconds);
std::shared_ptr<View> simulateSwipe(View& view, Point from, Point to);
// The finger goes through `path` (at least two points).
std::shared_ptr<View> simulatePan(View& view, const std::vector<Point>& path);

// Where along a thing's middle line, as parts of its width, a finger tries to land, in order.
inline constexpr double kPointsAlongTheMiddle[] = {0.5, 0.25, 0.75, 0.1, 0.9};

// Where a finger lands on `view` (in its coordinates): its middle, or, where views in front
// overlap it (the tabs of a strip), the first point along its middle line at which a touch lands
// on the view or on a view inside it. None when no such point lies on the top of its hierarchy:
// the view is hidden, off the window or outside its superview's bounds, or lies under others.
std::optional<Point> reachablePoint(View& view);
// Whether a finger on the window can reach `view`.
bool fingerReaches(View& view);
// Whether a touch at `point` (in `view`'s coordinates) lands on `view` or on a view inside it,
// not on one lying over it.
bool touchLandsOn(View& view, Point point);

}  // namespace platform::ui
