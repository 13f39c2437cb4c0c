/*
 * Exercises the navigation and modal wrappers. The fixture puts a FullScreenTabs tab bar over one
 * navigation controller with a root controller, and VirtualTime holds delayed work until a case
 * advances the clock. Pushing a controller that hides the bottom bar tells a tab bar that is a
 * FullScreenViewControllerHost right away, and the push itself lands about a tenth of a second
 * later. The other pushes checked here land at once: an ordinary controller, and unanimated pushes
 * where no such host sits above. A refused push, whether immediate or delayed, leaves the stack as
 * it was and shows an Error alert with a single Ok button.
 */
#include "core/util/ControllerAdditions.h"

#include <gtest/gtest.h>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

// Counts how many times the wrapper announced a full-screen push, so a case can see that the tab
// bar was told before the stack changed.
class FullScreenTabs : public ui::TabBarController, public FullScreenViewControllerHost {
  public:
    void willShowFullScreenViewController() override { ++told; }
    int told = 0;
};

class ControllerAdditions : public ::testing::Test {
  protected:
    // The tab bar gets the navigation controller as its child, so navigation and root have a tab
    // bar controller above them for the push and modal wrappers to reach.
    ControllerAdditions() {
        root = std::make_shared<ui::ViewController>();
        navigation = std::make_shared<ui::NavigationController>(root);
        tabs->setViewControllers({navigation});
    }
    static std::shared_ptr<ui::ViewController> fullScreenController() {
        auto controller = std::make_shared<ui::ViewController>();
        // Hiding the bottom bar on push is what makes the wrapper treat this controller as full
        // screen.
        controller->setHidesBottomBarWhenPushed(true);
        return controller;
    }

    // Holds delayed work until a case calls runFor, so the cases decide exactly when the postponed
    // push runs.
    test::VirtualTime time;
    std::shared_ptr<FullScreenTabs> tabs = std::make_shared<FullScreenTabs>();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(ControllerAdditions, AFullScreenPushTellsTheTabBarFirstAndFollowsAfterATenthOfASecond) {
    const auto player = fullScreenController();
    _pushViewControllerAnimated(*navigation, player, true);
    EXPECT_EQ(tabs->told, 1);
    EXPECT_EQ(navigation->topViewController(), root);
    // 0.09 s is still short of the delay, so the root stays on top. The next 0.02 s brings the
    // total to 0.11 s, past 0.1 s, and the push lands.
    time.runFor(0.09);
    EXPECT_EQ(navigation->topViewController(), root);
    time.runFor(0.02);
    EXPECT_EQ(navigation->topViewController(), player);
}

TEST_F(ControllerAdditions, OtherPushesHappenAtOnce) {
    const auto detail = std::make_shared<ui::ViewController>();
    _pushViewControllerAnimated(*navigation, detail, false);
    EXPECT_EQ(navigation->topViewController(), detail);
    // An ordinary controller never reaches the host, so the counter stays at 0.
    EXPECT_EQ(tabs->told, 0);

    // A tab bar controller that does not want to hear of it.
    auto plainTabs = std::make_shared<ui::TabBarController>();
    auto otherNavigation =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    plainTabs->setViewControllers({otherNavigation});
    const auto player = fullScreenController();
    // plainTabs is not a FullScreenViewControllerHost, so there is nobody to tell and the push
    // goes ahead unanimated.
    _pushViewControllerAnimated(*otherNavigation, player, false);
    EXPECT_EQ(otherNavigation->topViewController(), player);

    // No tab bar controller at all.
    auto lone = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    const auto movie = fullScreenController();
    _pushViewControllerAnimated(*lone, movie, false);
    EXPECT_EQ(lone->topViewController(), movie);
}

TEST_F(ControllerAdditions, ARefusedPushShowsTheReasonAndLeavesTheStack) {
    const auto elsewhere = std::make_shared<ui::ViewController>();
    auto other = std::make_shared<ui::NavigationController>(elsewhere);
    // elsewhere is already the root of other, so the navigation controller refuses it.
    _pushViewControllerAnimated(*navigation, elsewhere, true);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Error");
    // The message is a fixed prefix followed by some reason text. Only the prefix is matched
    // exactly, and the next check only requires the reason to be non-empty.
    EXPECT_TRUE(alert->message().starts_with("An error occurred\n")) << alert->message();
    EXPECT_GT(alert->message().size(), std::string("An error occurred\n").size());
    // The alert has exactly one button, the cancel button, titled Ok.
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Ok");
}

TEST_F(ControllerAdditions, ADelayedPushThatIsRefusedShowsTheErrorToo) {
    const auto player = fullScreenController();
    _pushViewControllerAnimated(*navigation, player, true);
    auto other = std::make_shared<ui::NavigationController>(player);  // taken meanwhile
    // The refusal happens when the delayed push finally runs after 0.1 s, because the controller
    // was taken by other after the push was asked for.
    time.runFor(0.1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ASSERT_TRUE(ui::AlertView::visibleAlert());
    EXPECT_EQ(ui::AlertView::visibleAlert()->title(), "Error");
}

TEST_F(ControllerAdditions, ModalPresentationAndDismissal) {
    const auto sheet = std::make_shared<ui::ViewController>();
    // Presenting from root ends up on the tab bar, and dismissing from root takes it off again.
    _presentModalViewControllerAnimated(*root, sheet, false);
    EXPECT_EQ(tabs->presentedViewController(), sheet);
    _dismissModalViewControllerAnimated(*root, false);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
}

TEST_F(ControllerAdditions, TheRotationQueryIsTheControllersOwnAnswer) {
    // Allows every orientation, in contrast to the plain controller.
    class AnyOrientation : public ui::ViewController {
      public:
        bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override {
            return true;
        }
    };
    // The plain controller allows portrait but refuses landscape left, while the subclass allows
    // both, so the wrapper gives back whatever the controller itself answers.
    EXPECT_TRUE(_shouldAutorotateToInterfaceOrientation(*root, ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(
        _shouldAutorotateToInterfaceOrientation(*root, ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(_shouldAutorotateToInterfaceOrientation(AnyOrientation(),
                                                        ui::InterfaceOrientation::LandscapeLeft));
}

}  // namespace
}  // namespace corvanella
