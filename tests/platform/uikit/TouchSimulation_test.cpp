/*
 * Tests `fingerReaches` and `reachablePoint`, which decide whether a simulated finger can touch a
 * view and where. The first test builds a view tree case by case inside a shown 320 × 480 window
 * and varies the frame, a covering view and the hidden flag. The expectations show that a view can
 * be reached only when it is in a shown window and not hidden, when its middle lies inside its
 * superview's bounds and when no view in front covers it. A view partly covered at its middle may
 * still be touched at another point.
 */
#include "platform/uikit/TouchSimulation.h"

#include <gtest/gtest.h>

#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

namespace platform::ui {
namespace {

TEST(FingerReaches, AViewWhoseMiddleAFingerCanTouch) {
    struct Case {
        const char* name;
        // The content view is 400 tall, so a frame starting at y = 420 is inside the window but
        // outside its superview.
        Rect frame;         // in a 320 × 480 screen's 320 × 400 content view
        bool coveredAfter;  // a touchable view laid over the screen's lower half
        bool hidden;
        bool reaches;
    };
    const Case cases[] = {
        {"whole on the screen", {{0, 10}, {320, 44}}, false, false, true},
        {"below the window", {{0, 480}, {320, 44}}, false, false, false},
        {"below its superview, inside the window", {{0, 420}, {320, 44}}, false, false, false},
        {"a few points over the edge", {{0, 360}, {320, 44}}, false, false, true},
        {"under a view in front", {{0, 300}, {320, 44}}, true, false, false},
        {"hidden", {{0, 10}, {320, 44}}, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
        window->setHidden(false);
        auto content = std::make_shared<View>(Rect{{0, 0}, {320, 400}});
        auto control = std::make_shared<View>(c.frame);
        // A child that covers the whole control, so touches that land on the control's own
        // subviews must still count as reaching it.
        auto inside = std::make_shared<View>(Rect{{0, 0}, {320, 44}});
        window->addSubview(content);
        content->addSubview(control);
        control->addSubview(inside);
        control->setHidden(c.hidden);
        // Added last, so it lies in front of the control over y = 240 to 400; the control at 300
        // has its middle at 322, under the cover.
        if (c.coveredAfter) content->addSubview(std::make_shared<View>(Rect{{0, 240}, {320, 160}}));
        EXPECT_EQ(fingerReaches(*control), c.reaches);
    }
}

// The second tab, added later, lies in front of the first and covers its middle at x = 50.
TEST(FingerReaches, ATabWhoseMiddleTheNextTabCoversIsTouchedBesideIt) {
    auto window = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    window->setHidden(false);
    auto first = std::make_shared<View>(Rect{{0, 0}, {100, 30}});
    auto second = std::make_shared<View>(Rect{{40, 0}, {100, 30}});
    window->addSubview(first);
    window->addSubview(second);
    EXPECT_TRUE(fingerReaches(*first));
    // The point is in the view's own coordinates and lies left of the covering tab, so the first
    // tab can still be reached.
    EXPECT_EQ(reachablePoint(*first), (Point{25, 15}));
    // The second tab is not covered, so its own middle is used: half of 100 by half of 30.
    EXPECT_EQ(reachablePoint(*second), (Point{50, 15}));
}

// A view outside any window cannot be reached, nor can one in a window that has not been made
// visible.
TEST(FingerReaches, NotAViewOutsideAnyWindowOrOnAHiddenOne) {
    View alone({{0, 0}, {10, 10}});
    EXPECT_FALSE(fingerReaches(alone));
    auto window = std::make_shared<Window>(Rect{{0, 0}, {320, 480}});
    auto view = std::make_shared<View>(Rect{{0, 0}, {10, 10}});
    window->addSubview(view);
    EXPECT_FALSE(fingerReaches(*view));
}

}  // namespace
}  // namespace platform::ui
