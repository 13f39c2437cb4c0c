/*
 * Tests the keep-alive through a fixture that is itself the application delegate and passes it the
 * background and foreground events, while virtual time drives its passes, which come once a
 * second. The keep-alive reads two atomics through callbacks: whether work is busy and whether the
 * server runs. The tests check when a background task opens and closes, when the single reminder
 * notification is sent, and what the return to the foreground reports. Each test starts from a
 * reset shared application and defaults with the reminder setting on.
 */
#include "shell/BackgroundKeepAlive.h"

#include <gtest/gtest.h>

#include <atomic>

#include "core/names/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Hands the life cycle to the keep-alive as the application delegate does.
class KeepAliveTest : public ::testing::Test, public ui::ApplicationDelegate {
  protected:
    // The shared application and defaults are reset before the reminder setting is turned on, so
    // nothing from an earlier test carries over; activating puts the application in the foreground
    // before any test enters the background.
    KeepAliveTest() {
        application().reset();
        fnd::UserDefaults::resetStandardUserDefaults();
        fnd::UserDefaults::standardUserDefaults().setBoolForKey(true, kBackResumeKey);
        application().setDelegate(this);
        application().activate();
    }
    // The shared application outlives each fixture, so the delegate is cleared before the fixture
    // goes.
    ~KeepAliveTest() override { application().setDelegate(nullptr); }

    void applicationDidEnterBackground(ui::Application& app) override {
        keepAlive.applicationDidEnterBackground(app);
    }
    void applicationWillEnterForeground(ui::Application& app) override {
        // Keeps what the keep-alive returns here; the tests read it as whether the server was
        // stopped on the return.
        serverStoppedOnReturn = keepAlive.applicationWillEnterForeground(app);
    }

    static ui::Application& application() { return ui::Application::sharedApplication(); }
    std::size_t reminders() const { return application().presentedLocalNotifications().size(); }
    // Enters the background with `granted` seconds of background time.
    void enterBackground(double granted) {
        application().setGrantedBackgroundTime(granted);
        application().enterBackground();
    }

    TempHome home;
    VirtualTime time;
    // Starts true, so entering the background opens a task unless a test clears it first.
    std::atomic<bool> busy{true};
    std::atomic<bool> serverRunning{false};
    // Declared after time and both flags, so they already exist when the keep-alive is built
    // around them.
    BackgroundKeepAlive keepAlive{[this] { return busy.load(); },
                                  [this] { return serverRunning.load(); }};
    bool serverStoppedOnReturn = false;
};

TEST_F(KeepAliveTest, NothingRunningOpensNoTaskAndTheReturnStopsNothing) {
    busy = false;
    enterBackground(180);
    EXPECT_EQ(keepAlive.backgroundTask(), ui::kBackgroundTaskInvalid);
    EXPECT_TRUE(application().openBackgroundTasks().empty());
    time.runFor(5);
    application().enterForeground();
    EXPECT_FALSE(serverStoppedOnReturn);
}

TEST_F(KeepAliveTest, WorkThatFinishesInTheBackgroundClosesTheTaskWithinASecond) {
    enterBackground(180);
    ASSERT_NE(keepAlive.backgroundTask(), ui::kBackgroundTaskInvalid);
    EXPECT_EQ(application().openBackgroundTasks().size(), 1u);
    time.runFor(3.5);
    EXPECT_EQ(application().openBackgroundTasks().size(), 1u);
    busy = false;
    // Passes fall on whole seconds after entering the background, and none falls between 3.5 and
    // 3.9 s, so the task stays open until the pass at 4 s.
    time.runFor(0.4);
    EXPECT_FALSE(application().openBackgroundTasks().empty());
    time.runFor(0.1);  // the next pass
    EXPECT_TRUE(application().openBackgroundTasks().empty());
    EXPECT_TRUE(keepAlive.backgroundTimerExpiredFlag());
    application().enterForeground();
    EXPECT_TRUE(serverStoppedOnReturn);
    EXPECT_EQ(reminders(), 0u);
}

TEST_F(KeepAliveTest, TheReminderComesOnceBelowThirtySecondsLeft) {
    struct Case {
        double granted;
        std::size_t remindersAfterFirstPass;
    };
    // Passes come each second: the first sees granted − 1 s left.
    for (const Case c : {Case{31.0, 0}, Case{30.9, 1}}) {
        // Clears the reminder presented in the previous case, so each case counts from zero.
        application().cancelAllLocalNotifications();
        enterBackground(c.granted);
        time.runFor(1);
        EXPECT_EQ(reminders(), c.remindersAfterFirstPass) << c.granted;
        time.runFor(10);
        EXPECT_EQ(reminders(), 1u) << c.granted;
        EXPECT_TRUE(keepAlive.didSendResumeLocalNotificationFlag());
        const auto& reminder = application().presentedLocalNotifications().front();
        EXPECT_EQ(reminder.alertAction(), "Log Back In");
        EXPECT_EQ(reminder.soundName(), ui::kLocalNotificationDefaultSoundName);
        EXPECT_TRUE(reminder.userInfo().empty());
        application().enterForeground();
        EXPECT_FALSE(keepAlive.didSendResumeLocalNotificationFlag());
    }
}

TEST_F(KeepAliveTest, WithoutTheReminderSettingNothingIsSentAndTheMarkStaysClear) {
    fnd::UserDefaults::standardUserDefaults().setBoolForKey(false, kBackResumeKey);
    enterBackground(20);
    time.runFor(5);
    EXPECT_EQ(reminders(), 0u);
    EXPECT_FALSE(keepAlive.didSendResumeLocalNotificationFlag());
}

TEST_F(KeepAliveTest, OneSecondLeftClosesTheTask) {
    // At the pass at 4 s exactly one second is left, so the close happens at one second and not
    // only below it.
    enterBackground(5);
    time.runFor(3);
    EXPECT_EQ(application().openBackgroundTasks().size(), 1u);  // 2 s left
    time.runFor(1);                                             // exactly 1 s left
    EXPECT_TRUE(application().openBackgroundTasks().empty());
    EXPECT_TRUE(keepAlive.backgroundTimerExpiredFlag());
}

TEST_F(KeepAliveTest, ARunningServerGetsNoReminderInThatStay) {
    serverRunning = true;
    enterBackground(20);
    time.runFor(5);
    EXPECT_EQ(reminders(), 0u);
    // The mark is set although nothing was sent, so no reminder comes after the server stops later
    // in the same stay.
    EXPECT_TRUE(keepAlive.didSendResumeLocalNotificationFlag());
    serverRunning = false;
    time.runFor(5);
    EXPECT_EQ(reminders(), 0u);
    time.runFor(9);  // closed with 1 s left
    EXPECT_TRUE(application().openBackgroundTasks().empty());
}

TEST_F(KeepAliveTest, ThePlatformsExpiryClosesTheTask) {
    // The grant runs out before the first pass at 1 s, so the close comes from the platform's
    // expiry alone.
    enterBackground(0.5);
    time.runFor(0.6);
    EXPECT_TRUE(application().openBackgroundTasks().empty());
    EXPECT_EQ(keepAlive.backgroundTask(), ui::kBackgroundTaskInvalid);
    EXPECT_TRUE(keepAlive.backgroundTimerExpiredFlag());
}

TEST_F(KeepAliveTest, TheReturnToTheForegroundClosesTheTaskOnceAndThePassesEnd) {
    enterBackground(180);
    time.runFor(2.5);
    application().enterForeground();
    EXPECT_TRUE(application().openBackgroundTasks().empty());
    EXPECT_EQ(keepAlive.backgroundTask(), ui::kBackgroundTaskInvalid);
    EXPECT_FALSE(serverStoppedOnReturn);
    // No pass runs after the return, so work that ends now sets no expiry mark.
    busy = false;
    time.runFor(5);
    EXPECT_FALSE(keepAlive.backgroundTimerExpiredFlag());

    // The next stay starts with a clear mark.
    busy = true;
    // The pass at 2 s sees 0.5 s left and closes the task.
    enterBackground(2.5);
    time.runFor(2);
    EXPECT_TRUE(keepAlive.backgroundTimerExpiredFlag());
    application().enterForeground();
    EXPECT_TRUE(serverStoppedOnReturn);
    application().enterBackground();
    EXPECT_FALSE(keepAlive.backgroundTimerExpiredFlag());
}

}  // namespace
}  // namespace corvanella::test
