/*
 * Drives the tap view with simulated touches and records what it reports to its delegate and data
 * source. Recorder plays both roles: it logs single and double taps and each drag's start, moves
 * and end as text, counts touch starts, and marks the right half of the view (x of 100 and over)
 * as dead when installed as data source. The view sits offset in a window, so touch points have to
 * be converted into its own space. Virtual time decides when a single tap, which waits for a
 * possible second tap, is reported.
 */
#include "core/views/VLCRTapView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/Event.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/uikit/Window.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;
using Log = std::vector<std::string>;

// Formats an event with its point truncated to whole numbers, as in "move 30,14".
std::string at(const char* what, ui::Point p) {
    return std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

class Recorder : public VLCRTapViewDelegate, public VLCRTapViewDataSource {
  public:
    void vlcrTapViewSingleTapped(VLCRTapView&) override { log.push_back("single"); }
    void vlcrTapViewDoubleTapped(VLCRTapView&) override { log.push_back("double"); }
    void vlcrTapViewMovedStartedWithPoint(VLCRTapView&, ui::Point p) override {
        log.push_back(at("start", p));
    }
    // Its return value decides whether further moves are passed on; false ends the drag at that
    // point.
    bool vlcrTapViewMovedWithPoint(VLCRTapView&, ui::Point p) override {
        log.push_back(at("move", p));
        return keepMoving;
    }
    void vlcrTapViewMovedEndedWithPoint(VLCRTapView&, ui::Point p) override {
        log.push_back(at("end", p));
    }
    void touchesBeganWithEvent(const ui::Touches&, const std::shared_ptr<ui::Event>&) override {
        ++touchStarts;
    }
    // The right half of the view is dead.
    bool isPointValidForTapWithPoint(VLCRTapView&, ui::Point p) override { return p.x < 100; }

    Log log;
    bool keepMoving = true;
    int touchStarts = 0;
};

class TapView : public ::testing::Test {
  protected:
    TapView() {
        window->setHidden(false);
        window->addSubview(view);
        // The delegate is a raw pointer; recorder is declared before view, so it is destroyed
        // after it.
        view->setDelegate(&recorder);
    }

    test::VirtualTime time;
    Recorder recorder;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    // Offset in the window, so that points must be taken in the view.
    std::shared_ptr<VLCRTapView> view =
        std::make_shared<VLCRTapView>(ui::Rect{{10, 20}, {200, 300}});
};

// The single tap is held back until 0.25 s after the lift in case a second tap follows; touch
// starts are passed on at once.
TEST_F(TapView, ASingleTapIsReportedAQuarterSecondAfterTheFingerLifts) {
    ui::simulateTap(*view, {50, 50});
    EXPECT_EQ(recorder.touchStarts, 1);
    time.runFor(0.24);
    EXPECT_TRUE(recorder.log.empty());
    time.runFor(0.02);
    EXPECT_EQ(recorder.log, Log{"single"});
}

TEST_F(TapView, ADoubleTapIsOneDoubleTapReportAndNoSingleTap) {
    ui::simulateTap(*view, {50, 50}, 2);
    // Reported as soon as the second tap ends, with no time run.
    EXPECT_EQ(recorder.log, Log{"double"});
    EXPECT_EQ(recorder.touchStarts, 2);
    time.runFor(1);
    EXPECT_EQ(recorder.log, Log{"double"});
}

TEST_F(TapView, AThirdTapReportsNothingMore) {
    ui::simulateTap(*view, {50, 50}, 3);
    time.runFor(1);
    EXPECT_EQ(recorder.log, Log{"double"});
}

TEST_F(TapView, ADragReportsItsStartMovesAndOneEndButNeverATap) {
    ui::simulatePan(*view, {{10, 10}, {20, 12}, {30, 14}, {40, 16}});
    time.runFor(1);
    // The first point only begins the touch; the drag starts at the second, each later point is a
    // move, and the lift at the last point gives one end.
    EXPECT_EQ(recorder.log, (Log{"start 20,12", "move 30,14", "move 40,16", "end 40,16"}));
    // The moved flag is cleared once the drag ends.
    EXPECT_FALSE(view->touchMovedFlag());
}

TEST_F(TapView, AfterANoEveryMoveAndTheLiftReportTheEnd) {
    recorder.keepMoving = false;
    ui::simulatePan(*view, {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}});
    // The first move returns false at 30,10 and ends the drag at once; from then on each further
    // move and the lift report only an end, so 50,10 appears twice, once as the last move and once
    // as the lift.
    EXPECT_EQ(recorder.log, (Log{"start 20,10", "move 30,10", "end 30,10", "end 40,10", "end 50,10",
                                 "end 50,10"}));
    // Move events stay off until the touch ends.
    EXPECT_FALSE(view->canSendMoveEventsFlag());

    // The next touch may move again.
    recorder.log.clear();
    recorder.keepMoving = true;
    ui::simulatePan(*view, {{10, 10}, {20, 10}, {30, 10}});
    EXPECT_EQ(recorder.log, (Log{"start 20,10", "move 30,10", "end 30,10"}));
}

TEST_F(TapView, TheDataSourceMakesPointsDeadToTapsAndMoves) {
    view->setDataSource(&recorder);
    ui::simulateTap(*view, {150, 50});
    ui::simulateTap(*view, {150, 50}, 2);
    ui::simulatePan(*view, {{150, 10}, {160, 10}, {170, 10}});
    time.runFor(1);
    EXPECT_TRUE(recorder.log.empty());
    // One for the single tap, two for the double tap and one for the pan.
    EXPECT_EQ(recorder.touchStarts, 4) << "touch starts are passed on all the same";

    // Moves into the dead half are dropped; the drag still ends where the finger lifts.
    ui::simulatePan(*view, {{10, 10}, {20, 10}, {150, 10}, {30, 10}, {160, 10}});
    // 150 is dropped as a move and 30 is passed on; the last point, 160, ends the drag even though
    // it is dead.
    EXPECT_EQ(recorder.log, (Log{"start 20,10", "move 30,10", "end 160,10"}));
}

TEST_F(TapView, WithoutADelegateNothingIsReportedAndMovesStayAllowed) {
    view->setDelegate(nullptr);
    ui::simulatePan(*view, {{10, 10}, {20, 10}, {30, 10}});
    ui::simulateTap(*view, {50, 50});
    time.runFor(1);
    // With no delegate to say no, moves are never switched off.
    EXPECT_TRUE(view->canSendMoveEventsFlag());
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(TapView, AViewThatGoesAwayReportsNoPendingSingleTap) {
    ui::simulateTap(*view, {50, 50});
    view->removeFromSuperview();
    // Releases the view while its single tap is still pending, so nothing may be reported after
    // it.
    view.reset();
    time.runFor(1);
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(TapView, ACancelledDragEndsAndTheNextTouchIsATapAgain) {
    // Unlike the simulate helpers, this touch is built from window points: its first move at 40,40
    // minus the view's origin 10,20 gives the logged start 30,20, and the cancel at 50,40 gives
    // the end 40,20.
    auto touch = std::make_shared<ui::Touch>(view, ui::Point{30, 40}, 1, 0);
    const ui::Touches touches{touch};
    const auto event =
        std::make_shared<ui::Event>(ui::EventType::Touches, ui::EventSubtype::None, 0, touches);
    view->touchesBeganWithEvent(touches, event);
    touch->moveTo({40, 40}, ui::TouchPhase::Moved, 0);
    view->touchesMovedWithEvent(touches, event);
    touch->moveTo({50, 40}, ui::TouchPhase::Cancelled, 0);
    view->touchesCancelledWithEvent(touches, event);
    EXPECT_EQ(recorder.log, (Log{"start 30,20", "end 40,20"}));

    recorder.log.clear();
    // Cancelling left no drag state behind, so an ordinary tap is a single tap again.
    ui::simulateTap(*view, {50, 50});
    time.runFor(0.25);
    EXPECT_EQ(recorder.log, Log{"single"});
}

TEST(UnPreventableRecognizers, NoOtherRecognizerPreventsThem) {
    test::VirtualTime time;
    const auto window = std::make_shared<ui::Window>();
    window->setHidden(false);
    const auto page = std::make_shared<ui::View>(ui::Rect{{0, 0}, {320, 480}});
    window->addSubview(page);
    int pageTaps = 0;
    // The page's own tap recognizer lies under the touch, below the window's recognizers.
    page->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++pageTaps; }));

    int plainTaps = 0;
    int unpreventableTaps = 0;
    int unpreventablePresses = 0;
    window->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++plainTaps; }));
    window->addGestureRecognizer(std::make_shared<UnPreventableUITapGestureRecognizer>(
        [&](ui::GestureRecognizer&) { ++unpreventableTaps; }));
    const auto press =
        std::make_shared<UnPreventableUILongPressGestureRecognizer>([&](ui::GestureRecognizer& r) {
            if (r.state() == ui::GestureRecognizerState::Began) ++unpreventablePresses;
        });
    window->addGestureRecognizer(press);
    // A long-press recognizer on the page with no action, competing with the unpreventable one on
    // the window.
    page->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>());

    ui::simulateTap(*page, {100, 100});
    EXPECT_EQ(pageTaps, 1);
    EXPECT_EQ(plainTaps, 0) << "the page's own recognizer prevents a plain one";
    EXPECT_EQ(unpreventableTaps, 1);

    ui::simulateLongPress(*page, {100, 100}, 1.0);
    // The press lasts 1 s and its Began state is counted once.
    EXPECT_EQ(unpreventablePresses, 1);
}

}  // namespace
}  // namespace corvanella
