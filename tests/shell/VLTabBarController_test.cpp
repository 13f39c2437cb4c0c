/*
 * Checks how the tab controller hides its tab bar, places the mini player bar and answers rotation
 * queries, all against the shell started by the shared fixture. Most cases use TabBarTest, which
 * launches, lets the one-second delayed steps run and then selects the third tab. Positions are
 * compared against the tab view's height and width captured after that set-up, so the checks hold
 * for any screen size. Timed steps are driven by the fixture's clock, advanced just short of each
 * delay and then onto it.
 */
#include "shell/VLTabBarController.h"

#include <gtest/gtest.h>

#include "core/names/SettingsKeys.h"
#include "core/util/ControllerAdditions.h"
#include "media/audio/AudioPlayerViewController.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBar.h"
#include "tests/shell/ShellFixture.h"

namespace corvanella::test {
namespace {

namespace ui = platform::ui;
using ui::Rect;

// A tab's screen that sits on a bar of its own, 30 points high.
class LiftingScreen : public ui::ViewController, public GlobalMusicPlayerViewDecrement {
  public:
    // A screen that takes this interface reports how far the bar must rise; 30 gives a lift the
    // cases can measure.
    double decrementValueForGlobalMusicPlayerView() const override { return 30; }
};

class TabBarTest : public ShellTest {
  protected:
    void SetUp() override {
        launch();
        // Runs past the one-second delayed tab selection, which would otherwise override the
        // choice made next.
        time.runFor(1);
        tabs->setSelectedIndex(2);
        bar = delegate->globalMusicPlayer();
        // Frames in each case are computed from these two values.
        height = tabs->view()->frame().height();
        width = tabs->view()->frame().width();
    }
    ui::NavigationController& filesNavigation() const {
        return *delegate->filesViewController()->navigationController();
    }

    std::shared_ptr<GlobalMusicPlayer> bar;
    double height = 0;
    double width = 0;
    const double tabBarHeight = ui::kTabBarHeight;
    const double barHeight = GlobalMusicPlayer::kBarHeight;
};

// The content ends at the window's bottom, never beyond it: a screen's own bottom toolbar stays
// on the screen.
TEST_F(TabBarTest, HidingSlidesTheTabBarBelowTheLowerEdgeAndTheContentAndMiniPlayerBarFollow) {
    // With the tab bar shown, the content container stops at the tab bar's top edge.
    ASSERT_EQ(tabs->viewsContainer()->frame(), (Rect{{0, 0}, {width, height - tabBarHeight}}));
    tabs->hideTabBarAnimated(true, true);
    EXPECT_TRUE(tabs->tabBarHidden());
    // Hidden, the tab bar starts exactly at the bottom edge, the container takes the full height
    // and the bar rests on the bottom.
    EXPECT_EQ(tabs->tabBar()->frame().minY(), height);
    EXPECT_EQ(tabs->viewsContainer()->frame(), (Rect{{0, 0}, {width, height}}));
    EXPECT_EQ(bar->frame().origin, (ui::Point{0, height - barHeight}));

    tabs->hideTabBarAnimated(false, false);
    EXPECT_FALSE(tabs->tabBarHidden());
    EXPECT_EQ(tabs->tabBar()->frame().minY(), height - tabBarHeight);
    EXPECT_EQ(tabs->viewsContainer()->frame(), (Rect{{0, 0}, {width, height - tabBarHeight}}));
    // Shown again, the bar's bottom meets the tab bar's top.
    EXPECT_EQ(bar->frame().maxY(), height - tabBarHeight);
}

TEST_F(TabBarTest, HidingInTheStateItHasDoesNothingNotEvenALayout) {
    // Frames no layout would produce, so any layout pass would show up in the checks.
    const Rect odd{{0, 0}, {100, 100}};
    tabs->viewsContainer()->setFrame(odd);
    bar->setFrame(odd);
    const Rect desired = tabs->desiredFrame();
    // The tab bar is already shown, so asking to show it returns before touching the frames or the
    // remembered frame.
    tabs->hideTabBarAnimated(false, true);
    EXPECT_EQ(tabs->viewsContainer()->frame(), odd);
    EXPECT_EQ(bar->frame(), odd);
    EXPECT_EQ(tabs->desiredFrame(), desired);
}

TEST_F(TabBarTest, AScreenOnABarOfItsOwnLiftsTheMiniPlayerBar) {
    auto controllers = tabs->viewControllers();
    // Tab 0 becomes a lifting screen; when it is selected with the tab bar hidden, the bar sits 30
    // points above its usual bottom place.
    controllers[0] = std::make_shared<LiftingScreen>();
    tabs->setViewControllers(controllers);
    tabs->setSelectedIndex(0);
    tabs->hideTabBarAnimated(true, false);
    EXPECT_EQ(bar->frame().minY(), height - barHeight - 30);
    tabs->setSelectedIndex(2);
    // The re-placement runs from selectedIndexChanged; back on a plain screen the lift drops to
    // nothing.
    tabs->selectedIndexChanged();
    EXPECT_EQ(bar->frame().minY(), height - barHeight);
}

TEST_F(TabBarTest, TheMusicBarSettingOnlyEverShowsTheBarAndItIsPlacedEitherWay) {
    // Each pass hides and moves the bar first, so both the showing and the placing are seen anew.
    for (const bool shown : {false, true}) {
        defaults().setBoolForKey(shown, kMusicBarKey);
        bar->setHidden(true);
        bar->setFrame({{5, 5}, {10, barHeight}});
        tabs->selectedIndexChanged();
        // A true setting shows the bar; a false one leaves the hidden bar hidden.
        EXPECT_EQ(bar->hidden(), !shown);
        // Collapsed, the bar keeps the width of its small form.
        EXPECT_EQ(bar->frame().origin, (ui::Point{0, height - tabBarHeight - barHeight}));
        EXPECT_EQ(bar->frame().height(), barHeight);
    }
    // Turning the setting off again does not hide a bar that is already shown.
    defaults().setBoolForKey(false, kMusicBarKey);
    tabs->selectedIndexChanged();
    EXPECT_FALSE(bar->hidden());
}

TEST_F(TabBarTest, WhileTheAudioPlayerIsOnScreenTheBarIsLeftAloneButTheLayoutRuns) {
    defaults().setBoolForKey(true, kMusicBarKey);
    // Pushing the audio player onto the files tab makes it visible, so selectedIndexChanged leaves
    // the bar hidden and its frame as set.
    filesNavigation().pushViewControllerAnimated(tabs->audioPlayerViewController(), false);
    ASSERT_TRUE(tabs->audioPlayerViewController()->viewIsVisible());
    const Rect odd{{5, 5}, {10, barHeight}};
    bar->setFrame(odd);
    tabs->selectedIndexChanged();
    EXPECT_TRUE(bar->hidden());
    EXPECT_EQ(bar->frame(), odd);

    // Hiding the tab bar still lays out the content container.
    tabs->hideTabBarAnimated(true, false);
    EXPECT_EQ(tabs->viewsContainer()->frame(), (Rect{{0, 0}, {width, height}}));
    EXPECT_TRUE(bar->hidden());
}

TEST_F(TabBarTest, RotationAnswersFollowTheOrientationLock) {
    using O = ui::InterfaceOrientation;
    struct Case {
        std::int64_t lock;
        O orientation;
        bool answer;
    };
    // Lock 1 allows only the two portrait orientations and lock 2 only the landscape ones; 0 and 5
    // allow the orientation tried.
    const Case cases[] = {
        {1, O::Portrait, true},       {1, O::PortraitUpsideDown, true},
        {1, O::LandscapeLeft, false}, {1, O::LandscapeRight, false},
        {2, O::Portrait, false},      {2, O::LandscapeLeft, true},
        {2, O::LandscapeRight, true}, {0, O::PortraitUpsideDown, true},
        {5, O::LandscapeLeft, true},
    };
    for (const auto& c : cases) {
        defaults().setIntegerForKey(c.lock, kOrientationLockKey);
        EXPECT_EQ(tabs->shouldAutorotateToInterfaceOrientation(c.orientation), c.answer)
            << "lock " << c.lock << " orientation " << int(c.orientation);
    }
}

TEST_F(TabBarTest, TheMiniPlayerBarIsReplacedATenthOfASecondAfterARotationQuery) {
    bar->setFrame({{5, 5}, {10, barHeight}});
    // Two queries in a row; at 0.09 seconds the bar is still where it was set, and at 0.1 seconds
    // it is back above the tab bar.
    tabs->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    tabs->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    time.runFor(0.09);
    EXPECT_EQ(bar->frame().minX(), 5);
    time.runFor(0.01);
    EXPECT_EQ(bar->frame().origin, (ui::Point{0, height - tabBarHeight - barHeight}));
}

class MiniPlayerBarPlacementTest : public ShellTest,
                                   public ::testing::WithParamInterface<ui::UserInterfaceIdiom> {
  protected:
    // The idiom is set in the constructor, before the case launches, so the shell is built for
    // that device.
    MiniPlayerBarPlacementTest() { ui::Device::currentDevice().setUserInterfaceIdiom(GetParam()); }
    // Restores portrait and phone so later tests start from the default device.
    ~MiniPlayerBarPlacementTest() override {
        ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::Portrait);
        ui::Device::currentDevice().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    }
};

// Before any tab change, and after a rotation, the bar sits above the tab bar and above what the
// browser in front keeps free for its own bar.
TEST_P(MiniPlayerBarPlacementTest, SitsAboveTheTabBarFromTheFirstScreenOnAndAfterARotation) {
    launch();
    const auto& bar = delegate->globalMusicPlayer();
    // The browser is the screen in front at launch; its lift is added above the tab bar.
    const double lift = delegate->browserViewController()->decrementValueForGlobalMusicPlayerView();
    for (const auto orientation :
         {ui::DeviceOrientation::Portrait, ui::DeviceOrientation::LandscapeLeft}) {
        if (orientation != ui::DeviceOrientation::Portrait)
            ui::Device::currentDevice().simulateOrientationChange(orientation);
        // Each orientation gets a full second so the delayed steps and any re-placement have run.
        time.runFor(1);
        EXPECT_EQ(bar->frame().origin, (ui::Point{0, tabs->tabBar()->frame().minY() - lift -
                                                         GlobalMusicPlayer::kBarHeight}))
            << "window height " << tabs->view()->frame().height();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MiniPlayerBarPlacementTest,
                         ::testing::Values(ui::UserInterfaceIdiom::Phone,
                                           ui::UserInterfaceIdiom::Tablet),
                         [](const auto& info) {
                             return info.param == ui::UserInterfaceIdiom::Phone ? "Phone"
                                                                                : "Tablet";
                         });

TEST_F(TabBarTest, ALayoutPassAppliesTheRememberedFrameOnceAndFollowsAWidthChangeWhileHidden) {
    tabs->viewsContainer()->setFrame({{0, 0}, {width, 123}});
    // After the container is moved, the remembered frame keeps the full width.
    const Rect remembered = tabs->desiredFrame();
    ASSERT_EQ(remembered.width(), width);
    tabs->view()->setNeedsLayout();
    tabs->view()->layoutIfNeeded();
    // One layout pass applies the remembered frame, after which the remembered width reads zero.
    EXPECT_EQ(tabs->viewsContainer()->frame(), remembered);
    EXPECT_EQ(tabs->desiredFrame().width(), 0);

    // With the tab bar hidden, layout resizes the container to the whole view whatever frame it
    // was given.
    tabs->hideTabBarAnimated(true, false);
    tabs->viewsContainer()->setFrame({{0, 0}, {200, 200}});
    tabs->view()->setNeedsLayout();
    tabs->view()->layoutIfNeeded();
    EXPECT_EQ(tabs->viewsContainer()->frame(), (Rect{{0, 0}, {width, height}}));
}

TEST_F(TabBarTest, AFullScreenPushWaitsATenthOfASecond) {
    const auto fullScreen = std::make_shared<ui::ViewController>();
    fullScreen->setHidesBottomBarWhenPushed(true);
    // A screen that hides the bottom bar, pushed through this call, lands 0.1 seconds later
    // instead of at once.
    _pushViewControllerAnimated(filesNavigation(), fullScreen, false);
    EXPECT_NE(filesNavigation().topViewController(), fullScreen);
    time.runFor(0.1);
    EXPECT_EQ(filesNavigation().topViewController(), fullScreen);
}

}  // namespace
}  // namespace corvanella::test
