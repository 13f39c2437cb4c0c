/*
 * Tests a tab bar controller through simulated tab taps and selection from code, checking the
 * order of appearance callbacks, the delegate's vote, the layout of content above the bar and the
 * overflow of extra tabs into a More list on a phone. The fixture builds `count` recording
 * controllers named t0, t1, …, which write their load and appearance events into the same log as
 * the delegate, so one expected sequence checks how both kinds of callback interleave. The fixture
 * clears that log after setup, so each test sees only what its own actions cause.
 */
#include "platform/uikit/TabBarController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Device.h"
#include "platform/uikit/MoreListController.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"
#include "tests/platform/uikit/RecordingController.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/VirtualTime.h"

namespace platform::ui {
namespace {

using corvanella::test::VirtualTime;

// Delegate that logs each selection question and answer and turns down only the tab whose title
// equals `refused`.
class SelectionLog : public TabBarControllerDelegate {
  public:
    explicit SelectionLog(Log& log) : log_(log) {}
    bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController& c) override {
        log_.push_back("should select " + c.tabBarItem()->title());
        return c.tabBarItem()->title() != refused;
    }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController& c) override {
        log_.push_back("did select " + c.tabBarItem()->title());
    }
    // The default matches no tab title, so every tap is allowed until a test sets it.
    std::string refused = "nothing";

  private:
    // Refers to the fixture's log, which must outlive this object.
    Log& log_;
};

class TabBarTest : public ::testing::Test {
  protected:
    // A visible tab bar controller with `count` tabs named t0, t1, ...
    void build(std::size_t count) {
        TabBarController::Controllers controllers;
        for (std::size_t i = 0; i < count; ++i)
            controllers.push_back(
                std::make_shared<RecordingController>("t" + std::to_string(i), log));
        tabs->setViewControllers(controllers);
        tabs->setDelegate(&delegate);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        log.clear();
    }

    // Virtual clock that lets a test run timed transitions forward by a chosen amount.
    VirtualTime time;
    Log log;
    // Declared after `log` because it holds a reference to it, and members are initialised in
    // declaration order.
    SelectionLog delegate{log};
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

// A tap asks the delegate first, then loads the new tab's view, then runs the appearance
// callbacks, and tells the delegate last.
TEST_F(TabBarTest, ATapAsksTheDelegateAndMovesAppearance) {
    build(3);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(tabs->simulateTabTap(2));
    EXPECT_EQ(log, (Log{"should select t2", "t2 load", "t0 will disappear", "t2 will appear",
                        "t0 did disappear", "t2 did appear", "did select t2"}));
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), tabs->viewControllers()[2]->tabBarItem());

    log.clear();
    delegate.refused = "t1";
    // A refused tap returns false, logs only the question and leaves the selection where it was.
    EXPECT_FALSE(tabs->simulateTabTap(1));
    EXPECT_EQ(log, (Log{"should select t1"}));
    EXPECT_EQ(tabs->selectedIndex(), 2u);
}

// Selecting from code runs the appearance callbacks but neither delegate method.
TEST_F(TabBarTest, SelectingFromCodeTellsTheDelegateNothing) {
    build(3);
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(7);  // no such tab: nothing
    EXPECT_EQ(log, (Log{"t1 load", "t0 will disappear", "t1 will appear", "t0 did disappear",
                        "t1 did appear"}));
    EXPECT_EQ(tabs->selectedViewController(), tabs->viewControllers()[1]);
    // Each tab's controller points back to its tab bar controller.
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarController(), tabs.get());
}

TEST_F(TabBarTest, TheContentAreaSitsAboveTheTabBar) {
    build(2);
    // The phone screen is 320 × 568; the 49-point bar sits at the bottom, so its top is at 568 −
    // 49 = 519 and the content gets the 519 points above it.
    EXPECT_EQ(tabs->tabBar()->frame(), (Rect{{0, 568 - 49}, {320, 49}}));
    EXPECT_EQ(tabs->viewControllers()[0]->view()->frame(), (Rect{{0, 0}, {320, 568 - 49}}));
    // The content area is the last subview that is not the tab bar.
    const auto& subviews = tabs->view()->subviews();
    EXPECT_EQ(subviews.size(), 2u);
    EXPECT_EQ(subviews[1], tabs->tabBar());
}

// Calls `build` nowhere, so the controller is not in a window; the pop on a repeated tap is
// checked without it.
TEST_F(TabBarTest, TappingTheSelectedNavigationTabPopsToItsRoot) {
    auto list = std::make_shared<RecordingController>("list", log);
    auto navigation = std::make_shared<NavigationController>(list);
    tabs->setViewControllers({navigation});
    navigation->pushViewControllerAnimated(std::make_shared<RecordingController>("detail", log),
                                           false);
    // Tab 0 is already selected, so this tap pops its navigation stack to the root; the pop
    // finishes only once the transition time has run.
    EXPECT_TRUE(tabs->simulateTabTap(0));
    time.runFor(kTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), list);
}

// On a phone, seven tabs give four tab items plus "More", which lists the remaining t4, t5 and t6.
TEST_F(TabBarTest, APhoneWithMoreThanFiveTabsListsTheRestUnderMore) {
    build(7);
    const auto& items = tabs->tabBar()->items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3]->title(), "t3");
    EXPECT_EQ(items[4]->title(), "More");

    EXPECT_TRUE(tabs->simulateTabTap(4));
    const auto more = tabs->moreNavigationController();
    EXPECT_EQ(tabs->selectedViewController(), more);
    // While the More navigation controller is selected, no index into the view controllers
    // applies.
    EXPECT_EQ(tabs->selectedIndex(), TabBarController::kNotFound);
    EXPECT_EQ(log.back(), "did select More");
    auto list = std::dynamic_pointer_cast<MoreListController>(more->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->title(), "Edit");
    auto table = list->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3u);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->textLabel()->text(), "t6");

    // Row 1 of the More list is t5, which is pushed onto the More navigation stack and becomes
    // selected index 5.
    EXPECT_TRUE(table->simulateTapOnRowAtIndexPath({0, 1}));
    EXPECT_EQ(tabs->selectedIndex(), 5u);
    EXPECT_EQ(more->topViewController(), tabs->viewControllers()[5]);
    EXPECT_EQ(tabs->viewControllers()[5]->tabBarController(), tabs.get());

    // Leaving the More tab pops its stack back to the list and hands t5 back to the tab bar
    // controller as its parent.
    tabs->setSelectedIndex(0);
    EXPECT_EQ(more->viewControllers().size(), 1u);
    EXPECT_EQ(tabs->viewControllers()[5]->parentViewController(), tabs.get());
}

// The device guard chooses a tablet for this test, where no More item is made and all seven tabs
// get items.
TEST_F(TabBarTest, ATabletShowsEveryTab) {
    const corvanella::test::TabletDevice tablet;
    build(7);
    EXPECT_EQ(tabs->tabBar()->items().size(), 7u);
    EXPECT_TRUE(tabs->simulateTabTap(6));
    EXPECT_EQ(tabs->selectedIndex(), 6u);
}

}  // namespace
}  // namespace platform::ui
