/*
 * Drives views with simulated taps, long presses, swipes and pans. One shared log records both the
 * touches a view receives and each recognizer's action, with the recognizer's state as an integer.
 * The order of entries shows when recognizers fire relative to the view's touch callbacks, which
 * recognizer wins between nested views, and which touches are cancelled.
 */
#include "platform/uikit/GestureRecognizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/Event.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/uikit/View.h"

namespace platform::ui {
namespace {

using Log = std::vector<std::string>;

// A view that writes down the touches it receives, with their tap counts.
class TouchLog : public View {
  public:
    // The fixed 300 by 300 frame puts every test point below 300 inside the view.
    explicit TouchLog(Log& log) : View(Rect{{0, 0}, {300, 300}}), log_(log) {}
    void touchesBeganWithEvent(const Touches& t, const std::shared_ptr<Event>&) override {
        log_.push_back("began " + std::to_string(t.front()->tapCount()));
    }
    void touchesMovedWithEvent(const Touches&, const std::shared_ptr<Event>&) override {
        log_.push_back("moved");
    }
    void touchesEndedWithEvent(const Touches& t, const std::shared_ptr<Event>&) override {
        const auto p = t.front()->locationInView(this);
        log_.push_back("ended at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void touchesCancelledWithEvent(const Touches&, const std::shared_ptr<Event>&) override {
        log_.push_back("cancelled");
    }

  private:
    Log& log_;
};

template <class Recognizer>
std::shared_ptr<Recognizer> recording(Log& log, std::string name) {
    // The log is captured by reference and the name by value, so the log must outlive the
    // recognizer.
    return std::make_shared<Recognizer>([&log, name](GestureRecognizer& r) {
        log.push_back(name + " " + std::to_string(int(r.state())));
    });
}

TEST(GestureRecognizer, ASingleTapWaitsForTheDoubleTapToFail) {
    Log log;
    auto view = std::make_shared<TouchLog>(log);
    auto single = recording<TapGestureRecognizer>(log, "single");
    auto twice = recording<TapGestureRecognizer>(log, "double");
    twice->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(twice);
    // Because single does not cancel the view's touches, the view sees its full began and ended
    // before single fires.
    single->setCancelsTouchesInView(false);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    simulateTap(*view, {10, 20});
    EXPECT_EQ(log, (Log{"began 1", "ended at 10,20", "single 3"}));
    log.clear();
    simulateTap(*view, {10, 20}, 2);
    // When double recognizes, the second touch is cancelled in the view rather than ended. single
    // never fires and stays Possible.
    EXPECT_EQ(log, (Log{"began 1", "ended at 10,20", "began 2", "double 3", "cancelled"}));
    EXPECT_EQ(single->state(), GestureRecognizerState::Possible);
}

TEST(GestureRecognizer, TheFirstRecognizerPreventsOthersUnlessOneCannotBePrevented) {
    class Unpreventable : public TapGestureRecognizer {
      public:
        using TapGestureRecognizer::TapGestureRecognizer;
        bool canBePreventedByGestureRecognizer(const GestureRecognizer&) const override {
            return false;
        }
    };
    Log log;
    auto outer = std::make_shared<View>(Rect{{0, 0}, {300, 300}});
    auto inner = std::make_shared<View>(Rect{{0, 0}, {100, 100}});
    outer->addSubview(inner);
    inner->addGestureRecognizer(recording<TapGestureRecognizer>(log, "inner"));
    outer->addGestureRecognizer(recording<TapGestureRecognizer>(log, "outer"));
    // The point (50, 50) lies inside inner's 100 by 100 frame.
    simulateTap(*outer, {50, 50});
    EXPECT_EQ(log, (Log{"inner 3"})) << "the deepest view's recognizer wins";

    log.clear();
    outer->addGestureRecognizer(recording<Unpreventable>(log, "viewer"));
    simulateTap(*outer, {50, 50});
    // The viewer recognizer cannot be prevented, so it fires alongside inner even though inner
    // wins the touch.
    EXPECT_EQ(log, (Log{"inner 3", "viewer 3"}));
}

TEST(GestureRecognizer, LongPressSwipeAndPanRecognizeTheirGesturesOnly) {
    Log log;
    auto view = std::make_shared<View>(Rect{{0, 0}, {300, 300}});
    auto press = recording<LongPressGestureRecognizer>(log, "press");
    auto swipe = recording<SwipeGestureRecognizer>(log, "swipe");
    swipe->setDirection(kSwipeGestureRecognizerDirectionLeft);
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& r) {
        const auto t = static_cast<PanGestureRecognizer&>(r).translationInView(nullptr);
        log.push_back("pan " + std::to_string(int(r.state())) + " " + std::to_string(int(t.x)));
    });
    for (const auto& r : std::vector<std::shared_ptr<GestureRecognizer>>{press, swipe, pan})
        view->addGestureRecognizer(r);

    // A press of 0.4 seconds logs nothing, while one of 0.5 seconds logs two states, so the
    // required duration lies between them.
    simulateLongPress(*view, {10, 10}, 0.4);
    simulateLongPress(*view, {10, 10}, 0.5);
    simulateSwipe(*view, {200, 100}, {180, 100});  // too short
    simulateSwipe(*view, {200, 100}, {260, 100});  // the wrong way
    // A move of 100 points to the left with 20 points of vertical drift still counts as a left
    // swipe.
    simulateSwipe(*view, {200, 100}, {100, 120});
    // The first move of 4 points starts the pan with translation 4. Later moves report 30 and 50,
    // and the end repeats the last translation, 50.
    simulatePan(*view, {{0, 0}, {4, 0}, {30, 0}, {50, 0}});
    EXPECT_EQ(
        log, (Log{"press 1", "press 3", "swipe 3", "pan 1 4", "pan 2 30", "pan 2 50", "pan 3 50"}));
}

TEST(GestureRecognizer, TouchesGoToTheHitViewOrOnUpTheChain) {
    Log log;
    auto parent = std::make_shared<TouchLog>(log);
    auto child = std::make_shared<View>(Rect{{100, 100}, {50, 50}});
    parent->addSubview(child);
    // The plain child has no touch overrides, so its touches go up to the parent. Its origin (100,
    // 100) turns its point (5, 5) into 105,105 in the parent's coordinates.
    EXPECT_EQ(simulateTap(*child, {5, 5}), child);
    EXPECT_EQ(log, (Log{"began 1", "ended at 105,105"})) << "the child passes them on";
    child->setHidden(true);
    // A hidden child is skipped by hit testing, so the parent is hit. A point outside the parent's
    // 300 by 300 frame hits nothing.
    EXPECT_EQ(simulateTap(*parent, {105, 105}), parent);
    EXPECT_EQ(simulateTap(*parent, {400, 5}), nullptr);
}

}  // namespace
}  // namespace platform::ui
