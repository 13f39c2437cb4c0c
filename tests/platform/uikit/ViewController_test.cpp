/*
 * Tests view controller behaviour: lazy view loading, views given by a registered interface file,
 * title propagation, the edit button, modal presentation and dismissal, sheet layout on a tablet
 * and memory warnings. Recording controllers write load and appearance events into the fixture's
 * log, and the virtual clock lets animated transitions finish exactly when a test runs time
 * forward. The expected frames assume a 320 × 568 phone screen unless a test chooses a tablet,
 * where a 768 × 1024 screen gives the centred sheet positions.
 */
#include "platform/uikit/ViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"
#include "tests/platform/uikit/RecordingController.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/VirtualTime.h"

namespace platform::ui {
namespace {

using corvanella::test::VirtualTime;

// Each test gets its own clock, log and window.
class ViewControllerTest : public ::testing::Test {
  protected:
    // A visible window whose root is `controller`.
    void show(const std::shared_ptr<ViewController>& controller) {
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
    }

    VirtualTime time;
    Log log;
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

// The view is made on first access, logs one load and then comes back as the same object.
TEST_F(ViewControllerTest, TheViewLoadsOnFirstUseOnly) {
    auto controller = std::make_shared<RecordingController>("A", log);
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_TRUE(log.empty());
    const auto view = controller->view();
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(log, (Log{"A load"}));
    // A controller with no interface file gets a view the size of the phone screen.
    EXPECT_EQ(view->frame().size, (Size{320, 568}));
    EXPECT_EQ(view->viewController(), controller.get());
}

TEST_F(ViewControllerTest, AnInterfaceFileGivesTheViewAndWakesItsObjects) {
    class Awake : public Label {
      public:
        void awakeFromNib() override { setText("awake"); }
    };
    std::shared_ptr<Awake> label;
    // The factory is looked up by the name passed to the controller; it sets the owner's view and
    // returns the top-level objects, which are then woken.
    Nib::registerFactory("Screen", [&](fnd::Object* owner) -> Nib::Objects {
        auto* controller = dynamic_cast<ViewController*>(owner);
        auto view = std::make_shared<View>(Rect{{0, 0}, {100, 50}});
        label = std::make_shared<Awake>();
        view->addSubview(label);
        controller->setView(view);
        return {view, label};
    });
    // The third argument names the factory registered above.
    auto controller = std::make_shared<RecordingController>("A", log, "Screen");
    EXPECT_EQ(controller->view()->frame().size, (Size{100, 50}));
    EXPECT_EQ(label->text(), "awake");
    // Loading from the interface file still counts as one view load.
    EXPECT_EQ(log, (Log{"A load"}));
}

TEST_F(ViewControllerTest, TheTitleNamesTheNavigationItemAndTheTab) {
    auto controller = std::make_shared<ViewController>();
    controller->setTitle("Downloads");
    EXPECT_EQ(controller->navigationItem()->title(), "Downloads");
    EXPECT_EQ(controller->tabBarItem()->title(), "Downloads");
}

TEST_F(ViewControllerTest, TheEditButtonTogglesEditing) {
    auto controller = std::make_shared<ViewController>();
    const auto button = controller->editButtonItem();
    EXPECT_EQ(button->title(), "Edit");
    // A tap turns editing on and changes the button to a "Done" title and style.
    button->simulateTap();
    EXPECT_TRUE(controller->editing());
    EXPECT_EQ(button->title(), "Done");
    EXPECT_EQ(button->style(), BarButtonItemStyle::Done);
}

TEST_F(ViewControllerTest, AnimatedModalPresentationEndsAfterTheTransitionOnTheClock) {
    auto root = std::make_shared<RecordingController>("root", log);
    show(root);
    log.clear();
    auto modal = std::make_shared<RecordingController>("modal", log);
    bool presented = false;
    root->presentViewControllerAnimatedCompletion(modal, true, [&] { presented = true; });
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root.get());
    // The presented view loads, then both will callbacks run at once; the did callbacks wait for
    // the transition.
    EXPECT_EQ(log, (Log{"modal load", "root will disappear", "modal will appear"}));
    // The completion has not run 0.01 before the transition time; running the last 0.01 fires it.
    time.runFor(kTransitionDuration - 0.01);
    EXPECT_FALSE(presented);
    time.runFor(0.01);
    EXPECT_TRUE(presented);
    EXPECT_EQ(log.back(), "modal did appear");

    log.clear();
    // Without animation, all four callbacks run during the call, in this order.
    modal->dismissViewControllerAnimatedCompletion(false);
    EXPECT_EQ(log, (Log{"modal will disappear", "root will appear", "modal did disappear",
                        "root did appear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The dismissed view is taken out of the hierarchy.
    EXPECT_FALSE(modal->view()->superview());
}

// A screen presented while the one before is still animating away comes up all the same.
TEST_F(ViewControllerTest, APresentationDuringADismissalStillAppears) {
    auto root = std::make_shared<RecordingController>("root", log);
    show(root);
    auto first = std::make_shared<RecordingController>("first", log);
    root->presentViewControllerAnimatedCompletion(first, false);
    // This dismissal is still running when the next presentation starts.
    first->dismissViewControllerAnimatedCompletion(true);
    log.clear();
    auto second = std::make_shared<RecordingController>("second", log);
    root->presentViewControllerAnimatedCompletion(second, true);
    EXPECT_EQ(log, (Log{"second load", "root will disappear", "second will appear"}));
    // After one second both transitions are over: the new screen appeared and the root stays
    // hidden behind it.
    time.runFor(1);
    EXPECT_EQ(second->appearanceState(), AppearanceState::Appeared);
    EXPECT_EQ(root->appearanceState(), AppearanceState::Disappeared);
    EXPECT_EQ(root->presentedViewController(), second);
}

// A child in a navigation controller presents through that container, and a second presentation is
// turned down while one is showing.
TEST_F(ViewControllerTest, AControllerInAContainerPresentsFromTheContainerAndOnlyOnce) {
    auto top = std::make_shared<RecordingController>("top", log);
    auto navigation = std::make_shared<NavigationController>(top);
    show(navigation);
    auto first = std::make_shared<RecordingController>("first", log);
    auto second = std::make_shared<RecordingController>("second", log);
    top->presentViewControllerAnimatedCompletion(first, false);
    bool ran = false;
    // Refused because `first` is still presented, so the completion never runs.
    top->presentViewControllerAnimatedCompletion(second, false, [&] { ran = true; });
    EXPECT_EQ(navigation->presentedViewController(), first);
    EXPECT_EQ(top->presentedViewController(), first);
    // The container, not `top`, is recorded as the presenter.
    EXPECT_EQ(first->presentingViewController(), navigation.get());
    EXPECT_FALSE(ran) << "a second presentation is refused";
    EXPECT_EQ(navigation->visibleViewController(), first);
    // Dismissing from the presenting side works too.
    top->dismissViewControllerAnimatedCompletion(false);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    // After the dismissal `top` is back on screen.
    EXPECT_EQ(top->appearanceState(), AppearanceState::Appeared);
}

TEST_F(ViewControllerTest, AFormSheetOnATabletLeavesThePresenterOnScreen) {
    // The device guard chooses a tablet for this test.
    const corvanella::test::TabletDevice tablet;
    // Made again after the tablet is chosen, so its frame matches the tablet screen the centring
    // below depends on.
    window = std::make_shared<Window>();
    auto root = std::make_shared<RecordingController>("root", log);
    show(root);
    log.clear();
    auto sheet = std::make_shared<RecordingController>("sheet", log);
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    root->presentViewControllerAnimatedCompletion(sheet, false);
    // A form sheet leaves the presenter on screen, so only the sheet's callbacks are logged.
    EXPECT_EQ(log, (Log{"sheet load", "sheet will appear", "sheet did appear"}));
    // A 540 × 620 sheet centred on 768 × 1024: x = (768 − 540) / 2 = 114, y = (1024 − 620) / 2 =
    // 202.
    EXPECT_EQ(sheet->view()->frame(), (Rect{{114, 202}, {540, 620}}));
}

TEST_F(ViewControllerTest, PresentedScreensFollowTheWindowWhenItTurns) {
    auto root = std::make_shared<RecordingController>("root", log);
    show(root);
    auto full = std::make_shared<RecordingController>("full", log);
    root->presentViewControllerAnimatedCompletion(full, false);
    // Turning the window to 568 × 320 resizes a full-screen presentation with it.
    window->setFrame({{0, 0}, {568, 320}});
    EXPECT_EQ(full->view()->frame(), (Rect{{0, 0}, {568, 320}}));
    root->dismissViewControllerAnimatedCompletion(false);

    // On a tablet, a sheet stays in the middle; a page sheet stays as high as the window.
    Device::currentDevice().setUserInterfaceIdiom(UserInterfaceIdiom::Tablet);
    // For each style, the frame the sheet should have after the window turns to 1024 × 768.
    for (const auto& [style, turned] :
         {std::pair{ModalPresentationStyle::FormSheet, Rect{{242, 74}, {540, 620}}},
          std::pair{ModalPresentationStyle::PageSheet, Rect{{128, 0}, {768, 768}}}}) {
        // A fresh window and presenter for each style, so the sheets do not stack.
        window = std::make_shared<Window>();
        auto presenter = std::make_shared<RecordingController>("presenter", log);
        show(presenter);
        auto sheet = std::make_shared<RecordingController>("sheet", log);
        sheet->setModalPresentationStyle(style);
        presenter->presentViewControllerAnimatedCompletion(sheet, false);
        window->setFrame({{0, 0}, {1024, 768}});
        // A form sheet recentres: (1024 − 540) / 2 = 242, (768 − 620) / 2 = 74; a page sheet is
        // 768 wide, centred at (1024 − 768) / 2 = 128, and as tall as the window.
        EXPECT_EQ(sheet->view()->frame(), turned);
    }
}

TEST_F(ViewControllerTest, ControllersHearTheMemoryWarning) {
    class Warned : public ViewController {
      public:
        void didReceiveMemoryWarning() override { ++warnings; }
        int warnings = 0;
    };
    auto a = std::make_shared<Warned>();
    auto b = std::make_shared<Warned>();
    // One simulated warning should reach both live controllers, two warnings in total.
    Application::sharedApplication().simulateMemoryWarning();
    EXPECT_EQ(a->warnings + b->warnings, 2);
}

}  // namespace
}  // namespace platform::ui
