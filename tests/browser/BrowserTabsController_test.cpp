/*
 * Drives the tab strip headlessly and checks both its geometry and the calls it makes on its
 * delegate. A RecordingStrip delegate turns each new, select and close notification into a string
 * in arrival order. takeCalls drains them, so each step is checked against only what it caused.
 * Virtual time advances the strip's animations, so closes, blinking and scrolling are read after
 * fixed runFor steps. In the 320-point strip, tab slots are 115 points apart and tabs 130 wide, so
 * neighbours overlap by 15.
 */
#include "browser/BrowserTabsController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Button.h"
#include "platform/uikit/Event.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

// Records calls as "new <index> <url or nil>", "select <index>" and "close <index>".
struct RecordingStrip : BrowserTabsControllerDelegate {
    std::vector<std::string> calls;
    void browserTabControllerNewTabCreatedAtIndexWithURString(
        BrowserTabsController&, long index, const std::optional<std::string>& url) override {
        calls.push_back("new " + std::to_string(index) + " " + url.value_or("nil"));
    }
    void browserTabControllerTabSelectedAtIndex(BrowserTabsController&, long index) override {
        calls.push_back("select " + std::to_string(index));
    }
    void browserTabControllerTabClosedAtIndex(BrowserTabsController&, long index) override {
        calls.push_back("close " + std::to_string(index));
    }
};

class BrowserTabsControllerTest : public ::testing::Test {
  protected:
    // The delegate is set before any tab exists, so the first creation is recorded too.
    BrowserTabsControllerTest() : strip_(BrowserTabsController::make(ui::Rect{{0, 0}, {320, 34}})) {
        strip_->setDelegate(&delegate_);
    }
    // The close button of the tab at `index` (it may be scrolled out of sight) and the end of
    // the animations.
    void close(long index) {
        strip_->getBrowserTabItemAtIndex(index)->closeButtonTapped();
        time_.runFor(1.0);
    }
    // Returns the calls recorded so far and leaves the list empty.
    std::vector<std::string> takeCalls() { return std::exchange(delegate_.calls, {}); }

    test::VirtualTime time_;
    RecordingStrip delegate_;
    std::shared_ptr<BrowserTabsController> strip_;
};

TEST_F(BrowserTabsControllerTest, TabsOverlapAndTheContentGrowsWithThem) {
    for (int i = 0; i < 3; ++i) strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    time_.runFor(0.5);
    EXPECT_EQ(strip_->tabBarItemWidth(), 130);
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(strip_->getBrowserTabItemAtIndex(i)->frame().origin.x, 115.0 * i);
    // Three tabs end at 2 × 115 + 130 = 360.
    EXPECT_EQ(strip_->tabsContainerScrollerView()->contentSize().width, 360);
    EXPECT_EQ(strip_->activeTabItemIndex(), 2);
    // A tab opened as selected reports new and then select, in that order.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"new 0 nil", "select 0", "new 1 nil",
                                                     "select 1", "new 2 nil", "select 2"}));
    // Indices past either end give null rather than a tab.
    EXPECT_EQ(strip_->getBrowserTabItemAtIndex(3), nullptr);
    EXPECT_EQ(strip_->getBrowserTabItemAtIndex(-1), nullptr);
}

TEST_F(BrowserTabsControllerTest, ABackgroundTabOpensAfterTheSelectedOneWithoutSelection) {
    const long first = strip_->makeNewTabAddTabTotheEnd("a", false);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(strip_->getBrowserTabItemAtIndex(0)->active());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"new 0 a"}));  // made active, never selected
    strip_->makeNewTabAddTabTotheEnd("b", true);
    strip_->selectBrowserTabItemAtIndex(0);
    const auto a = strip_->getBrowserTabItemAtIndex(0);
    const auto b = strip_->getBrowserTabItemAtIndex(1);
    takeCalls();
    // The background tab goes right after the selected tab 0, pushing b to index 2, and is neither
    // active nor selected.
    EXPECT_EQ(strip_->makeNewTabAddTabTotheEnd("new", false), 1);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"new 1 new"}));
    EXPECT_EQ(strip_->getBrowserTabItemAtIndex(0), a);
    EXPECT_EQ(strip_->getBrowserTabItemAtIndex(2), b);
    EXPECT_FALSE(strip_->getBrowserTabItemAtIndex(1)->active());
    EXPECT_TRUE(a->active());
}

TEST_F(BrowserTabsControllerTest, ClosingSelectsTheNeighbourAndNeverLeavesTheStripEmpty) {
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    takeCalls();
    close(0);
    // Closing the only tab is followed by a fresh tab at 0 that is selected, so the strip keeps
    // one.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"close 0", "new 0 nil", "select 0"}));
    EXPECT_EQ(strip_->tabsArray().size(), 1u);

    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    takeCalls();
    close(2);  // the selected last of three
    // With the last tab closed, its left neighbour at index 1 is selected.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"close 2", "select 1"}));
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    strip_->selectBrowserTabItemAtIndex(0);
    takeCalls();
    ASSERT_TRUE(strip_->getBrowserTabItemAtIndex(0)->active());
    close(0);  // the selected first of three
    // With the first closed, the tab that was at 1 moves to 0 and is selected there.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"close 0", "select 0"}));
    // Two tabs remain: 115 + 130 = 245.
    EXPECT_EQ(strip_->tabsContainerScrollerView()->contentSize().width, 245);
}

TEST_F(BrowserTabsControllerTest,
       TheCloseAreaOfAnotherTabOnlySelectsItAndRepeatedSelectionsAreQuiet) {
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    takeCalls();
    auto first = strip_->getBrowserTabItemAtIndex(0);
    // Tab 0 is not the active one, so its close area only selects it.
    first->closeButtonTapped();
    time_.runFor(1.0);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"select 0"}));
    strip_->selectBrowserTabItemAtIndex(0);
    strip_->selectBrowserTabItemAtIndex(7);
    // Reselecting the selected tab and an index past the end both report nothing.
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(BrowserTabsControllerTest, ASecondCloseDuringTheAnimationWaitsForIt) {
    for (int i = 0; i < 3; ++i) strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    strip_->selectBrowserTabItemAtIndex(0);
    takeCalls();
    auto tab = strip_->getBrowserTabItemAtIndex(0);
    EXPECT_TRUE(strip_->closeButtonTappedForBrowserTabItem(*tab));
    auto next = strip_->getBrowserTabItemAtIndex(1);
    // Tab 1 is made active so that its close tap counts as a close rather than a selection.
    next->setActive(true);
    EXPECT_TRUE(strip_->closeButtonTappedForBrowserTabItem(*next));
    // Within 0.3 of the first close, nothing has been reported yet.
    time_.runFor(0.3);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{});
    time_.runFor(2.0);
    const auto calls = takeCalls();
    // The first close is reported first; the second is handled after it, leaving one tab.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "close 0");
    EXPECT_EQ(strip_->tabsArray().size(), 1u);
}

TEST_F(BrowserTabsControllerTest, OnlyABackgroundTabBlinks) {
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    auto background = strip_->getBrowserTabItemAtIndex(0);
    auto front = strip_->getBrowserTabItemAtIndex(1);
    front->setBlinking(true);
    // The active tab ignores a request to blink.
    EXPECT_FALSE(front->blinking());
    background->setBlinking(true);
    EXPECT_TRUE(background->blinking());
    // Blinking swings alpha between 0.5 and 1.0, one step per second.
    EXPECT_EQ(background->alpha(), 0.5);
    time_.runFor(1.0);
    EXPECT_EQ(background->alpha(), 1.0);
    time_.runFor(1.0);
    EXPECT_EQ(background->alpha(), 0.5);
    strip_->selectBrowserTabItemAtIndex(0);
    background->setBlinking(false);
    time_.runFor(2.0);
    // Once selected and stopped, the tab settles at full alpha.
    EXPECT_EQ(background->alpha(), 1.0);
}

TEST_F(BrowserTabsControllerTest, ADoubleTapOnTheEmptyStripOpensATab) {
    strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    takeCalls();
    const auto scroller = strip_->tabsContainerScrollerView();
    const auto tap = [&](std::shared_ptr<ui::View> view, std::size_t count) {
        // A touch at (250, 10) with the given tap count, handed to the scroller as an ending
        // touch.
        auto touch = std::make_shared<ui::Touch>(view, ui::Point{250, 10}, count, 0.0);
        scroller->touchesEndedWithEvent({touch}, nullptr);
    };
    // A double tap whose view is a tab, and a single tap on the empty strip, open nothing.
    tap(strip_->getBrowserTabItemAtIndex(0), 2);
    tap(scroller, 1);
    EXPECT_TRUE(takeCalls().empty());
    tap(scroller, 2);
    // The new tab goes to the end, index 1, and is selected.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"new 1 nil", "select 1"}));
}

TEST_F(BrowserTabsControllerTest, TheSelectedTabIsScrolledIntoTheStripsSight) {
    // Five tabs on a phone: slots 115 points apart, 590 points of content in a view of 285.
    for (int i = 0; i < 5; ++i) strip_->makeNewTabAddTabTotheEnd(std::nullopt, true);
    time_.runFor(0.5);
    const auto& scroller = strip_->tabsContainerScrollerView();
    // Five tabs end at 4 × 115 + 130 = 590, so the largest offset is 590 − 285 = 305.
    ASSERT_EQ(scroller->bounds().width(), 285);
    // The last tab opened shows at the end, the offset held at content width - view width.
    EXPECT_EQ(scroller->contentOffset().x, 305);
    // Worked through: tab 0 at 0 gives 0; tab 3 at 345 gives 345 − 285 + 130 + 15 = 205; tab 2
    // spans 230 to 360, inside 205 to 490; tab 1 at 115 gives 15; tab 4 at 460 gives 320, held at
    // 305.
    for (const auto& [index, offset] : {std::pair{0L, 0.0},  // left of the view: x - 100, >= 0
                                        {3L, 205.0},         // right: x - V + w + 15
                                        {2L, 205.0},         // in sight: nothing moves
                                        {1L, 15.0},          // left: x - 100
                                        {4L, 305.0}}) {      // right, held at C - V
        strip_->selectBrowserTabItemAtIndex(index);
        strip_->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait);
        time_.runFor(0.5);
        EXPECT_EQ(scroller->contentOffset().x, offset) << index;
    }
}

}  // namespace
}  // namespace corvanella
