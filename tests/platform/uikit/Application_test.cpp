#include "platform/uikit/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "tests/support/VirtualTime.h"

namespace platform::ui {
namespace {

using corvanella::test::VirtualTime;
using Calls = std::vector<std::string>;

// Writes down every delegate call, and the notifications posted after them.
class RecordingDelegate : public ApplicationDelegate {
  public:
    RecordingDelegate() {
        for (const char* name :
             {kApplicationDidBecomeActiveNotification, kApplicationWillResignActiveNotification,
              kApplicationDidEnterBackgroundNotification,
              kApplicationWillEnterForegroundNotification}) {
            fnd::NotificationCenter::defaultCenter().addObserver(
                this, name, [this, name](const fnd::Notification&) {
                    calls.push_back(std::string("posted ") + name);
                });
        }
    }
    ~RecordingDelegate() override { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    bool applicationDidFinishLaunchingWithOptions(Application&,
                                                  const fnd::Value::Dictionary&) override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidBecomeActive(Application& app) override {
        calls.push_back("active in state " + std::to_string(int(app.applicationState())));
    }
    void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    bool applicationOpenURLSourceApplicationAnnotation(Application& app, const std::string& url,
                                                       const std::string&,
                                                       const fnd::Value&) override {
        calls.push_back("open " + url + " in state " + std::to_string(int(app.applicationState())));
        return true;
    }
    void applicationDidReceiveLocalNotification(Application&, const LocalNotification& n) override {
        calls.push_back("local " + n.alertBody());
    }
    void applicationDidRegisterUserNotificationSettings(
        Application&, const UserNotificationSettings& s) override {
        calls.push_back("settings " + std::to_string(s.types));
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        Application&, const fnd::Value::Data& token) override {
        calls.push_back("token of " + std::to_string(token.size()) + " bytes");
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                     const fnd::Error&) override {
        calls.push_back("no token");
    }
    std::optional<InterfaceOrientationMask> applicationSupportedInterfaceOrientationsForWindow(
        Application&, Window*) override {
        return allowed;
    }

    Calls calls;
    std::optional<InterfaceOrientationMask> allowed;
};

class ApplicationTest : public ::testing::Test {
  protected:
    ApplicationTest() { app.setDelegate(&delegate); }
    // The application outlives the case: so would its delegate, the notifications the case
    // presented and the expiry handlers of its background tasks, which hold the case's locals.
    ~ApplicationTest() override { app.reset(); }

    VirtualTime time;
    Application& app = Application::sharedApplication();
    RecordingDelegate delegate;
};

TEST_F(ApplicationTest, LifeCycleCallsComeInThePlatformsOrderAndRepeatsAreIgnored) {
    app.launch();
    app.activate();  // already active: nothing
    app.enterBackground();
    app.enterBackground();
    app.enterForeground();
    app.resignActive();
    app.activate();
    EXPECT_EQ(
        delegate.calls,
        (Calls{"launch", "active in state 0",
               "posted " + std::string(kApplicationDidBecomeActiveNotification), "resign",
               "posted " + std::string(kApplicationWillResignActiveNotification), "background",
               "posted " + std::string(kApplicationDidEnterBackgroundNotification), "foreground",
               "posted " + std::string(kApplicationWillEnterForegroundNotification),
               "active in state 0",
               "posted " + std::string(kApplicationDidBecomeActiveNotification), "resign",
               "posted " + std::string(kApplicationWillResignActiveNotification),
               "active in state 0",
               "posted " + std::string(kApplicationDidBecomeActiveNotification)}));
}

TEST_F(ApplicationTest, HandOversFromTheBackgroundComeBetweenForegroundAndActivation) {
    app.launch();
    app.enterBackground();
    LocalNotification reminder;
    reminder.setAlertBody("done");
    app.presentLocalNotificationNow(reminder);
    delegate.calls.clear();
    fnd::NotificationCenter::defaultCenter().removeObserver(&delegate);

    EXPECT_TRUE(app.simulateOpenURL("corvanella://x"));
    app.enterBackground();
    app.simulateLocalNotificationTap(reminder);

    EXPECT_EQ(delegate.calls,
              (Calls{"foreground", "open corvanella://x in state 1", "active in state 0", "resign",
                     "background", "foreground", "local done", "active in state 0"}));
    EXPECT_TRUE(app.presentedLocalNotifications().empty()) << "a tapped notification leaves";
}

TEST_F(ApplicationTest, BackgroundTimeRunsOutOnTheRunLoopClockAndCallsTheExpiryHandlers) {
    app.launch();
    EXPECT_GT(app.backgroundTimeRemaining(), 1e300) << "unlimited in the foreground";
    int expired = 0;
    BackgroundTaskIdentifier task = kBackgroundTaskInvalid;
    app.enterBackground();
    task = app.beginBackgroundTaskWithExpirationHandler([&] {
        ++expired;
        app.endBackgroundTask(task);
    });
    ASSERT_NE(task, kBackgroundTaskInvalid);

    time.runFor(150);
    EXPECT_DOUBLE_EQ(app.backgroundTimeRemaining(), 30);
    time.runFor(29.9);
    EXPECT_EQ(expired, 0);
    time.runFor(0.1);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(app.backgroundTimeRemaining(), 0);
    EXPECT_TRUE(app.openBackgroundTasks().empty());
    EXPECT_EQ(app.beginBackgroundTaskWithExpirationHandler({}), kBackgroundTaskInvalid)
        << "no new task once the time is used up";

    app.enterForeground();
    EXPECT_NE(app.beginBackgroundTaskWithExpirationHandler({}), kBackgroundTaskInvalid);
}

TEST_F(ApplicationTest, ReturningToTheForegroundStopsTheCountdownAndEachStayStartsAfresh) {
    app.setGrantedBackgroundTime(10);
    app.launch();
    int expired = 0;
    app.beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    app.enterBackground();
    time.runFor(8);
    app.enterForeground();
    time.runFor(20);
    EXPECT_EQ(expired, 0);
    app.enterBackground();
    time.runFor(9);
    EXPECT_DOUBLE_EQ(app.backgroundTimeRemaining(), 1);
    time.runFor(1);
    EXPECT_EQ(expired, 1);
}

TEST_F(ApplicationTest, RegistrationAnswersOnTheRunLoopWithTheConfiguredToken) {
    app.registerUserNotificationSettings(
        {kUserNotificationTypeBadge | kUserNotificationTypeSound | kUserNotificationTypeAlert});
    app.registerForRemoteNotifications();
    EXPECT_TRUE(delegate.calls.empty()) << "never inside the call";
    time.runFor(0);
    app.setRemoteNotificationDeviceToken(fnd::Value::Data(32, 0xAB));
    app.registerForRemoteNotifications();
    time.runFor(0);
    EXPECT_EQ(delegate.calls, (Calls{"settings 7", "no token", "token of 32 bytes"}));
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
}

TEST_F(ApplicationTest, LocalNotificationsAreCancelledByEquality) {
    LocalNotification a, b;
    a.setAlertBody("a");
    a.setUserInfo({{"name", "x.mp3"}});
    b.setAlertBody("b");
    app.presentLocalNotificationNow(a);
    app.scheduleLocalNotification(a);
    app.presentLocalNotificationNow(b);
    LocalNotification copyOfA = a;
    app.cancelLocalNotification(copyOfA);
    ASSERT_EQ(app.presentedLocalNotifications().size(), 1u);
    EXPECT_EQ(app.presentedLocalNotifications()[0].alertBody(), "b");
    EXPECT_TRUE(app.scheduledLocalNotifications().empty());
}

TEST_F(ApplicationTest, OpenedURLsAreRecordedNeverOpened) {
    EXPECT_TRUE(app.openURL("https://example.org/page"));
    EXPECT_FALSE(app.openURL("no scheme"));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.org/page"}));
}

class Remote : public Window {
  public:
    void remoteControlReceivedWithEvent(const std::shared_ptr<Event>& event) override {
        subtypes.push_back(int(event->subtype()));
    }
    std::vector<int> subtypes;
};

TEST_F(ApplicationTest, RemoteControlEventsReachTheKeyWindowOnlyWhileReceived) {
    auto window = std::make_shared<Remote>();
    window->makeKeyAndVisible();
    EXPECT_FALSE(app.simulateRemoteControlEvent(EventSubtype::RemoteControlPlay));
    app.beginReceivingRemoteControlEvents();
    EXPECT_TRUE(app.simulateRemoteControlEvent(EventSubtype::RemoteControlTogglePlayPause));
    EXPECT_EQ(window->subtypes, (std::vector<int>{103}));
}

class Rotating : public ViewController {
  public:
    InterfaceOrientationMask supportedInterfaceOrientations() const override { return mask; }
    void willRotateToInterfaceOrientationDuration(InterfaceOrientation o, double) override {
        seen.push_back("will " + std::to_string(int(o)));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override {
        seen.push_back("did from " + std::to_string(int(o)));
    }
    InterfaceOrientationMask mask = kInterfaceOrientationMaskAll;
    Calls seen;
};

TEST_F(ApplicationTest, TheInterfaceTurnsOnlyToOrientationsTheTopControllerAndDelegateAllow) {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Rotating>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto& device = Device::currentDevice();

    delegate.allowed = kInterfaceOrientationMaskPortrait;
    device.simulateOrientationChange(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);

    delegate.allowed = std::nullopt;
    std::optional<InterfaceOrientation> seenByObserver;
    fnd::NotificationCenter::defaultCenter().addObserver(
        &seenByObserver, kDeviceOrientationDidChangeNotification,
        [&](const fnd::Notification&) { seenByObserver = app.statusBarOrientation(); });
    device.simulateOrientationChange(DeviceOrientation::LandscapeRight);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(seenByObserver, InterfaceOrientation::LandscapeLeft) << "observers see it turned";
    fnd::NotificationCenter::defaultCenter().removeObserver(&seenByObserver);
    EXPECT_EQ(root->seen, (Calls{"will 4", "did from 1"}));
    EXPECT_EQ(window->bounds().size, (Size{568, 320}));
    EXPECT_EQ(root->view()->frame().size, (Size{568, 320}));

    root->mask = kInterfaceOrientationMaskAllButUpsideDown;
    device.simulateOrientationChange(DeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::LandscapeLeft);
}

// Asked again, the interface follows the device whenever the device's orientation is allowed,
// also out of one that is still allowed; an unallowed device leaves an allowed interface be.
TEST_F(ApplicationTest, AnAttemptToRotateTurnsToTheDeviceWheneverItIsAllowed) {
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<Rotating>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto& device = Device::currentDevice();
    struct Step {
        DeviceOrientation held;
        InterfaceOrientationMask allowed;
        InterfaceOrientation shown;
    };
    const Step steps[] = {
        {DeviceOrientation::Portrait, kInterfaceOrientationMaskLandscape,
         InterfaceOrientation::LandscapeLeft},
        {DeviceOrientation::Portrait, kInterfaceOrientationMaskAll, InterfaceOrientation::Portrait},
        {DeviceOrientation::LandscapeRight, kInterfaceOrientationMaskPortrait,
         InterfaceOrientation::Portrait},
        {DeviceOrientation::LandscapeRight, kInterfaceOrientationMaskAll,
         InterfaceOrientation::LandscapeLeft},
        {DeviceOrientation::FaceUp, kInterfaceOrientationMaskAll,
         InterfaceOrientation::LandscapeLeft},
        {DeviceOrientation::Portrait, kInterfaceOrientationMaskAllButUpsideDown,
         InterfaceOrientation::Portrait},
        {DeviceOrientation::PortraitUpsideDown, kInterfaceOrientationMaskAllButUpsideDown,
         InterfaceOrientation::Portrait},
    };
    for (const auto& step : steps) {
        root->mask = 0;  // the device turns; the screen stays
        device.simulateOrientationChange(step.held);
        root->mask = step.allowed;
        app.attemptRotationToAllowedOrientation();
        EXPECT_EQ(app.statusBarOrientation(), step.shown)
            << int(step.held) << " " << int(step.allowed);
    }
    root->seen.clear();
    app.attemptRotationToAllowedOrientation();
    EXPECT_TRUE(root->seen.empty()) << "no turn when the interface is where it should be";
}

}  // namespace
}  // namespace platform::ui
