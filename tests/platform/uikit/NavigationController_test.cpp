/*
 * Drives a navigation controller inside a key window and checks, through one log that the
 * recording controllers and the delegate both write into, the order of loading, appearance and
 * delegate calls on push, pop, pop to root and root replacement. Animated transitions finish only
 * when virtual time runs for kTransitionDuration, while unanimated ones log everything at once. It
 * also checks the navigation bar's items, the toolbar, the back button, refused pushes and the tab
 * bar hiding for a pushed controller.
 */
#include "platform/uikit/NavigationController.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/Window.h"
#include "tests/platform/uikit/RecordingController.h"
#include "tests/support/VirtualTime.h"

namespace platform::ui {
namespace {

using corvanella::test::VirtualTime;

// Logs "will show" and "did show" with the shown controller's title into the shared log, so its
// calls interleave with the controllers' own entries.
class ShowLog : public NavigationControllerDelegate {
  public:
    explicit ShowLog(Log& log) : log_(log) {}
    void navigationControllerWillShowViewControllerAnimated(NavigationController&,
                                                            ViewController& c, bool) override {
        log_.push_back("will show " + c.title());
    }
    void navigationControllerDidShowViewControllerAnimated(NavigationController&, ViewController& c,
                                                           bool) override {
        log_.push_back("did show " + c.title());
    }

  private:
    Log& log_;
};

class NavigationTest : public ::testing::Test {
  protected:
    // The delegate is set before the window shows the navigation controller, and the log is
    // cleared afterwards, so each test starts with root already shown and an empty log.
    NavigationTest() {
        navigation->setDelegate(&delegate);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        log.clear();
    }

    std::shared_ptr<RecordingController> make(std::string name) {
        return std::make_shared<RecordingController>(std::move(name), log);
    }

    // Members start in declaration order: log must exist before delegate and root take references
    // to it, and root before navigation is built around it.
    VirtualTime time;
    Log log;
    ShowLog delegate{log};
    std::shared_ptr<RecordingController> root = make("root");
    std::shared_ptr<NavigationController> navigation = std::make_shared<NavigationController>(root);
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

TEST_F(NavigationTest, TheFirstAppearanceShowsTheRoot) {
    auto other = std::make_shared<NavigationController>(make("first"));
    other->setDelegate(&delegate);
    window->setRootViewController(other);
    // Replacing the window's root swaps appearance between the two stacks: first loads only after
    // root begins to disappear, and each did-entry follows all the will-entries.
    EXPECT_EQ(log, (Log{"root will disappear", "first load", "will show first", "first will appear",
                        "root did disappear", "first did appear", "did show first"}));
}

TEST_F(NavigationTest, PushAndPopMoveAppearanceAndTellTheDelegate) {
    auto detail = make("detail");
    navigation->pushViewControllerAnimated(detail, true);
    EXPECT_EQ(navigation->topViewController(), detail);
    EXPECT_EQ(detail->navigationController(), navigation.get());
    // With animation, only the load and will-entries are logged right away; the did-entries wait
    // for the transition time.
    EXPECT_EQ(
        log, (Log{"detail load", "will show detail", "root will disappear", "detail will appear"}));
    time.runFor(kTransitionDuration);
    EXPECT_EQ(log,
              (Log{"detail load", "will show detail", "root will disappear", "detail will appear",
                   "root did disappear", "detail did appear", "did show detail"}));
    EXPECT_EQ(navigation->navigationBar()->topItem(), detail->navigationItem());
    EXPECT_EQ(navigation->navigationBar()->backItem(), root->navigationItem());
    EXPECT_FALSE(root->view()->superview()) << "the covered view leaves once covered";

    log.clear();
    // Unanimated, the pop logs the whole exchange at once and returns the popped controller; with
    // only the root left, a pop returns nullptr.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), detail);
    EXPECT_EQ(log, (Log{"will show root", "detail will disappear", "root will appear",
                        "detail did disappear", "root did appear", "did show root"}));
    EXPECT_EQ(detail->parentViewController(), nullptr);
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST_F(NavigationTest, PopToRootAnswersThePoppedControllersAndOnlyTheTopDisappears) {
    auto a = make("a"), b = make("b");
    navigation->pushViewControllerAnimated(a, false);
    navigation->pushViewControllerAnimated(b, false);
    log.clear();
    const auto popped = navigation->popToRootViewControllerAnimated(false);
    // The popped controllers come back bottom to top; a was already covered by b, so only b logs a
    // disappearance.
    EXPECT_EQ(popped, (NavigationController::Controllers{a, b}));
    EXPECT_EQ(log, (Log{"will show root", "b will disappear", "root will appear", "b did disappear",
                        "root did appear", "did show root"}));
    EXPECT_EQ(a->appearanceState(), AppearanceState::Disappeared);
}

TEST_F(NavigationTest, PushingAControllerTwiceRaisesAndChangesNothing) {
    auto a = make("a");
    navigation->pushViewControllerAnimated(a, false);
    // A controller already on this stack, or the top of another stack, is refused with
    // invalid_argument, leaving root and a as the only two.
    EXPECT_THROW(navigation->pushViewControllerAnimated(a, false), std::invalid_argument);
    auto elsewhere = std::make_shared<NavigationController>(make("b"));
    EXPECT_THROW(navigation->pushViewControllerAnimated(elsewhere->topViewController(), false),
                 std::invalid_argument);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(NavigationTest, TheBackButtonPopsUnlessHidden) {
    auto a = make("a");
    EXPECT_FALSE(navigation->simulateBackButtonTap());
    navigation->pushViewControllerAnimated(a, false);
    a->navigationItem()->setHidesBackButton(true);
    EXPECT_FALSE(navigation->simulateBackButtonTap());
    a->navigationItem()->setHidesBackButton(false);
    EXPECT_TRUE(navigation->simulateBackButtonTap());
    // The tap pops with animation, so the top is checked once the transition time has run.
    time.runFor(kTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(NavigationTest, TheToolbarShowsTheTopControllersItems) {
    auto trash = BarButtonItem::withSystemItem(BarButtonSystemItem::Trash);
    auto a = make("a");
    a->setToolbarItems({trash});
    navigation->setToolbarHidden(false);
    navigation->pushViewControllerAnimated(a, false);
    EXPECT_EQ(navigation->toolbar()->items(), (std::vector<std::shared_ptr<BarButtonItem>>{trash}));
    // The pushed view starts 64 points down and is 568 - 64 - 44 = 460 tall, so 44 points stay
    // free below it while the toolbar is shown.
    EXPECT_EQ(a->view()->frame(), (Rect{{0, 64}, {320, 568 - 64 - 44}}));
    navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(navigation->toolbar()->items().empty());
}

TEST_F(NavigationTest, AControllerThatHidesTheBottomBarHidesTheTabBarWhilePushed) {
    auto tabs = std::make_shared<TabBarController>();
    auto stack = std::make_shared<NavigationController>(make("list"));
    tabs->setViewControllers({stack, make("other")});
    auto player = make("player");
    player->setHidesBottomBarWhenPushed(true);
    // Pushing player onto the tab's stack hides the tab bar, and popping it shows the bar again.
    stack->pushViewControllerAnimated(player, false);
    EXPECT_TRUE(tabs->tabBar()->hidden());
    stack->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->hidden());
}

}  // namespace
}  // namespace platform::ui
