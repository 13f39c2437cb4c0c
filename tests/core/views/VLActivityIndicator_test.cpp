/*
 * Tests the shared notice overlay that shows messages, an icon or a spinner over the key window.
 * The fixture gives each test a visible window with a root controller; completedNotice shows a
 * notice with a 2 s fade-out scheduled, and onScreen tells whether the indicator sits in the
 * window fully opaque. currentIndicator hands back one shared instance until a finished fade-out
 * releases it. Virtual time drives the delays, fades and rotations.
 */
#include "core/views/VLActivityIndicator.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "tests/support/VirtualTime.h"

namespace corvanella {
namespace {

namespace ui = platform::ui;

class ActivityIndicator : public ::testing::Test {
  protected:
    ActivityIndicator() {
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
    }

    // Sets up the shared indicator as a completed notice and shows it; passing false removes any
    // icon left from before, and hideAfterDelay(2.0) schedules the fade-out.
    static std::shared_ptr<VLActivityIndicator> completedNotice(const std::string& name,
                                                                bool withIcon) {
        const auto indicator = VLActivityIndicator::currentIndicator();
        indicator->setCenterMessage("Completed");
        indicator->setSubMessage(name);
        indicator->setFileIconImage(withIcon ? ui::Image::imageNamed("mp3_icon.png") : nullptr);
        indicator->show();
        indicator->hideAfterDelay(2.0);
        return indicator;
    }

    // Both conditions matter: during a fade the indicator stays in the window with alpha 0.
    bool onScreen(const std::shared_ptr<VLActivityIndicator>& indicator) const {
        return indicator->superview() == window && indicator->alpha() == 1;
    }

    // Declared before window, so the clock outlives it.
    test::VirtualTime time;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
};

TEST_F(ActivityIndicator, ItIsMadeTransparentInTheMiddleOfTheKeyWindowAndTakesNoTouches) {
    const auto indicator = VLActivityIndicator::currentIndicator();
    EXPECT_EQ(VLActivityIndicator::currentIndicator(), indicator);
    // A 160-point square centred on the point (160, 284), since 80 + 80 = 160 and 204 + 80 = 284.
    EXPECT_EQ(indicator->frame(), (ui::Rect{{80, 204}, {160, 160}}));
    EXPECT_EQ(indicator->alpha(), 0);
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_EQ(indicator->backgroundColor(), ui::Color::blackColor().colorWithAlphaComponent(0.5));
    EXPECT_EQ(indicator->layer().cornerRadius(), 10);
    EXPECT_EQ(indicator->centerMessageLabel(), nullptr);

    indicator->show();
    EXPECT_TRUE(onScreen(indicator));
    // A touch at the centre does not land on the indicator, so what lies beneath still gets it.
    EXPECT_NE(window->hitTestWithEvent({160, 284}), indicator);
}

TEST_F(ActivityIndicator, ElementsAreMadeOnFirstUseAndForgottenWhenGivenNothing) {
    const auto indicator = VLActivityIndicator::currentIndicator();
    indicator->setCenterMessage("Started");
    indicator->setSubMessage("movie");
    indicator->setFileIconImage(ui::Image::imageNamed("mp3_icon.png"));
    const auto centre = indicator->centerMessageLabel();
    // 12 + 136 + 12 fills the 160-wide box; the icon at 64 with width 32 is centred on 80.
    EXPECT_EQ(centre->frame(), (ui::Rect{{12, 0}, {136, 50}}));
    EXPECT_EQ(centre->font(), ui::Font::boldSystemFontOfSize(24));
    EXPECT_EQ(indicator->subMessageLabel()->frame(), (ui::Rect{{12, 90}, {136, 60}}));
    EXPECT_EQ(indicator->subMessageLabel()->numberOfLines(), 6u);
    EXPECT_EQ(indicator->fileIconImageView()->frame(), (ui::Rect{{64, 45}, {32, 32}}));
    // Centre label, sub-message label and icon view, each made on first use.
    EXPECT_EQ(indicator->subviews().size(), 3u);

    indicator->setCenterMessage("Completed");
    // A second message reuses the same label.
    EXPECT_EQ(indicator->centerMessageLabel(), centre);
    EXPECT_EQ(centre->text(), "Completed");

    indicator->setCenterMessage(std::nullopt);
    indicator->setFileIconImage(nullptr);
    EXPECT_EQ(indicator->centerMessageLabel(), nullptr);
    EXPECT_EQ(indicator->fileIconImageView(), nullptr);
    EXPECT_EQ(centre->superview(), nullptr);
    // Only the sub-message label remains; the other two are taken out of the view as well as
    // forgotten.
    EXPECT_EQ(indicator->subviews().size(), 1u);
}

TEST_F(ActivityIndicator, ANoticeFadesOutAfterItsDelayAndIsThenForgotten) {
    const auto indicator = completedNotice("song.mp3", true);
    time.runFor(1.99);
    EXPECT_TRUE(onScreen(indicator));
    // At 2.01 s the fade has begun but the indicator is still in the window and still current.
    time.runFor(0.02);
    EXPECT_EQ(indicator->alpha(), 0);  // fading out
    EXPECT_EQ(indicator->superview(), window);
    EXPECT_EQ(VLActivityIndicator::currentIndicator(), indicator);
    time.runFor(0.4);
    // By 2.41 s it is removed, after which currentIndicator makes a fresh one.
    EXPECT_EQ(indicator->superview(), nullptr);
    const auto next = VLActivityIndicator::currentIndicator();
    EXPECT_NE(next, indicator);
    EXPECT_EQ(next->subviews().size(), 0u) << "a new indicator starts with no elements";
}

TEST_F(ActivityIndicator, OfTwoNoticesTheSecondDecidesWhenItFades) {
    const auto first = completedNotice("one.mp3", true);
    time.runFor(1);
    // Shown again after 1 s, the same indicator reschedules its fade: at 2.99 s it is still on
    // screen although the first delay ended at 2 s, and it has faded by 3.01 s.
    const auto second = completedNotice("two.mp3", true);
    EXPECT_EQ(second, first);
    time.runFor(1.99);
    EXPECT_TRUE(onScreen(second));
    time.runFor(0.02);
    EXPECT_EQ(second->alpha(), 0);
    time.runFor(0.4);
    EXPECT_EQ(second->superview(), nullptr);
}

TEST_F(ActivityIndicator, ANoticeWithoutAnIconShowsNoneLeftByAnEarlierOne) {
    completedNotice("song.mp3", true);
    time.runFor(0.5);
    const auto indicator = completedNotice("page.html", false);
    // The icon view from the earlier notice is gone, not merely emptied.
    EXPECT_EQ(indicator->fileIconImageView(), nullptr);
    for (const auto& subview : indicator->subviews())
        EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(subview), nullptr);
}

TEST_F(ActivityIndicator, ShowingRightAfterHidingKeepsItOnScreen) {
    const auto indicator = VLActivityIndicator::currentIndicator();
    indicator->show();
    // A show right after hide keeps the indicator current and on screen.
    indicator->hide();
    indicator->show();
    time.runFor(1);
    EXPECT_TRUE(onScreen(indicator));
    EXPECT_EQ(VLActivityIndicator::currentIndicator(), indicator);
}

TEST_F(ActivityIndicator, PersistCancelsThePendingHideAndBringsItBack) {
    const auto indicator = completedNotice("song.mp3", false);
    time.runFor(2.1);
    EXPECT_EQ(indicator->alpha(), 0);
    // Called during the fade at 2.1 s, persist cancels the pending hide and restores the
    // indicator.
    indicator->persist();
    time.runFor(5);
    EXPECT_TRUE(onScreen(indicator));
}

TEST_F(ActivityIndicator, ActivityShowsASpinnerAndCompletionATickThatHidesItself) {
    const auto indicator = VLActivityIndicator::currentIndicator();
    indicator->setCenterMessage("Ad Blocker");
    indicator->displayActivity("Saving page");
    EXPECT_TRUE(onScreen(indicator));
    // displayActivity drops the centre message set just before it.
    EXPECT_EQ(indicator->centerMessageLabel(), nullptr);
    EXPECT_EQ(indicator->subMessageLabel()->text(), "Saving page");
    ASSERT_TRUE(indicator->spinner());
    EXPECT_TRUE(indicator->spinner()->isAnimating());
    EXPECT_EQ(indicator->spinner()->frame(), (ui::Rect{{62, 62}, {37, 37}}));

    indicator->displayCompleted("Saved");
    // Completion replaces the spinner with a check mark and hides on its own, between 0.59 s and
    // 1.01 s later.
    EXPECT_EQ(indicator->centerMessageLabel()->text(), "\u2713");
    EXPECT_EQ(indicator->subMessageLabel()->text(), "Saved");
    EXPECT_EQ(indicator->spinner(), nullptr);
    time.runFor(0.59);
    EXPECT_TRUE(onScreen(indicator));
    time.runFor(0.42);
    EXPECT_EQ(indicator->superview(), nullptr);
}

TEST_F(ActivityIndicator, ItTurnsWithTheInterfaceAndComesBackUpright) {
    const auto indicator = VLActivityIndicator::currentIndicator();
    indicator->show();
    auto& device = ui::Device::currentDevice();
    device.simulateOrientationChange(ui::DeviceOrientation::LandscapeLeft);
    time.runFor(0.3);
    // Turning the device to LandscapeLeft gives an interface of LandscapeRight and a rotation of
    // +pi/2; LandscapeRight then gives -pi/2 and Portrait the identity.
    ASSERT_EQ(ui::Application::sharedApplication().statusBarOrientation(),
              ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(indicator->transform(), ui::AffineTransform::makeRotation(std::numbers::pi / 2));

    device.simulateOrientationChange(ui::DeviceOrientation::LandscapeRight);
    time.runFor(0.3);
    EXPECT_EQ(indicator->transform(), ui::AffineTransform::makeRotation(-std::numbers::pi / 2));

    device.simulateOrientationChange(ui::DeviceOrientation::Portrait);
    time.runFor(0.3);
    EXPECT_TRUE(indicator->transform().isIdentity());
}

TEST_F(ActivityIndicator, ANewIndicatorStartsTurnedToTheInterface) {
    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::LandscapeLeft);
    time.runFor(0.3);
    const auto indicator = VLActivityIndicator::currentIndicator();
    // An indicator made after the turn starts with the rotation already applied, not upright.
    EXPECT_EQ(indicator->transform(), ui::AffineTransform::makeRotation(std::numbers::pi / 2));
}

}  // namespace
}  // namespace corvanella
