// Activation, resign, background, foreground, termination, the passcode lock and the
// free-space warning.

#include <gtest/gtest.h>

#include <cmath>

#include "core/filestore/FileManager.h"
#include "core/names/AppDefaultsKeys.h"
#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/passcode/PassCodeViewController.h"
#include "core/settings/SettingsManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/VLAppDelegate.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/Worker.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Adds two notifications to the shared record, so their order against the recorders' engine calls
// can be checked.
class LifeCycleTest : public ShellTest {
  protected:
    LifeCycleTest() {
        for (const char* name : {kAppWillEnterBackgroundNotification, kCloseMovieNotification})
            fnd::NotificationCenter::defaultCenter().addObserver(
                this, name, [this, name](const fnd::Notification&) {
                    calls.push_back(std::string("posted ") + name);
                });
    }
    ~LifeCycleTest() override { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    // True while a perform request for this selector name, aimed at the delegate, waits on the
    // main run loop.
    bool pending(const char* name) const {
        return fnd::RunLoop::main().hasPendingPerformRequest(delegate, name);
    }
};

TEST_F(LifeCycleTest, TheFirstActivationSchedulesTheUpdateCheckFreeSpaceAndBadges) {
    launch();
    EXPECT_TRUE(application().receivingRemoteControlEvents());
    // The update check is scheduled and has run by 0.5 s, while the free-space check (due at 10 s)
    // stays pending. The badges are refreshed exactly once.
    EXPECT_TRUE(pending("checkForVersionUpdate"));
    EXPECT_TRUE(pending("checkFreeSpace"));
    EXPECT_FALSE(delegate->appJustStartedFlag());
    EXPECT_FALSE(delegate->appWasInBackGroundFlag());
    time.runFor(0.5);
    EXPECT_FALSE(pending("checkForVersionUpdate"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "refresh badges"), 1);
}

TEST_F(LifeCycleTest, AnActivationAfterAMereInterruptionChangesNothing) {
    storePasscode("1234");
    launch();
    // Eleven seconds, so the start's update and free-space checks have both run before the
    // interruption.
    time.runFor(11);
    calls.clear();
    // Resigning without entering the background still saves and refreshes.
    application().resignActive();  // a phone call
    EXPECT_EQ(calls, (Calls{"save downloads", "refresh badges"}));
    calls.clear();
    application().activate();
    time.runFor(11);
    // An activation with no background in between records nothing and schedules neither check,
    // although a passcode is stored.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(pending("checkFreeSpace"));
    EXPECT_FALSE(pending("checkForVersionUpdate"));
}

TEST_F(LifeCycleTest, ResignSavesTheListsThenRefreshesTheBadges) {
    launch();
    time.runFor(1);
    calls.clear();
    application().resignActive();
    EXPECT_EQ(calls, (Calls{"save downloads", "refresh badges"}));
    // Without a passcode, resigning leaves the snapshot alone.
    EXPECT_FALSE(application().snapshotIgnored());
}

TEST_F(LifeCycleTest, EnteringTheBackgroundCancelsTheChecksAndSavesTheSelectedTab) {
    launch();
    time.runFor(1);
    tabs->setSelectedIndex(2);
    calls.clear();
    application().enterBackground();
    // First the resign steps, then the background notification, then a second badge refresh.
    EXPECT_EQ(calls, (Calls{"save downloads", "refresh badges", "posted AppWillEnterBackground",
                            "refresh badges"}));
    EXPECT_FALSE(pending("checkFreeSpace"));
    EXPECT_FALSE(pending("checkForVersionUpdate"));
    // The selected index is saved as 2.
    EXPECT_EQ(defaults().integerForKey(kSelectedIndexKey), 2);
    EXPECT_TRUE(delegate->appWasInBackGroundFlag());
}

TEST_F(LifeCycleTest, ALaterActivationChecksForUpdatesOnlyOnceTheIntervalHasPassed) {
    launch();
    time.runFor(1);
    application().enterBackground();
    application().enterForeground();
    EXPECT_TRUE(pending("checkFreeSpace"));
    // With no time of a last check stored, the update check is due.
    EXPECT_TRUE(pending("checkForVersionUpdate"));  // never asked: due
    time.runFor(1);

    application().enterBackground();
    // The last check is set to now with a 3600 s interval, so the update check is not due while
    // the free-space check is still scheduled.
    defaults().setDoubleForKey(fnd::Date::now().timeIntervalSinceReferenceDate, kLastUpdateTimeKey);
    defaults().setDoubleForKey(3600, kNextUpdateIntervalKey);
    application().enterForeground();
    EXPECT_TRUE(pending("checkFreeSpace"));
    EXPECT_FALSE(pending("checkForVersionUpdate"));
    calls.clear();
    time.runFor(0.5);
    // Within half a second only the badge refresh is recorded: no update check ran.
    EXPECT_EQ(calls, (Calls{"refresh badges"}));

    // An interval that is no number (stored by an older run) leaves the check due.
    application().enterBackground();
    defaults().setDoubleForKey(std::nan(""), kNextUpdateIntervalKey);
    application().enterForeground();
    EXPECT_TRUE(pending("checkForVersionUpdate"));
}

TEST_F(LifeCycleTest, AnActivationClearsAPendingUpdateMark) {
    defaults().setBoolForKey(true, kShouldUpdateKey);
    launch();
    // The key is kept with the value false rather than removed.
    EXPECT_TRUE(defaults().hasValueForKey(kShouldUpdateKey));
    EXPECT_FALSE(defaults().boolForKey(kShouldUpdateKey));
}

TEST_F(LifeCycleTest, TerminationAnnouncesSavesTheTabPausesAndSavesTheLists) {
    launch();
    time.runFor(1);
    tabs->setSelectedIndex(3);
    calls.clear();
    application().terminate();
    // Termination announces first, refreshes the badges, pauses the downloads and then saves them,
    // and it saves the selected index.
    EXPECT_EQ(calls, (Calls{"posted AppWillEnterBackground", "refresh badges", "pause downloads",
                            "save downloads"}));
    EXPECT_EQ(defaults().integerForKey(kSelectedIndexKey), 3);
}

TEST_F(LifeCycleTest, TheForegroundEndsTheBackgroundTaskAndStopsSharingWhenTimeRanOut) {
    // A download in progress makes entering the background begin a background task.
    downloads.downloading = true;
    launch();
    time.runFor(1);
    // 10 s of granted time: the task ends at 9 s, with 1 s left.
    application().setGrantedBackgroundTime(10);
    application().enterBackground();
    ASSERT_NE(delegate->backgroundTask(), ui::kBackgroundTaskInvalid);
    // Sharing is turned on while in the background; its address is stored too.
    defaults().setStringForKey("1", kFileSharingKey);
    defaults().setStringForKey("http://192.0.2.1:8080", kFileSharingValueKey);
    time.runFor(9);  // the task closes with 1 s left
    EXPECT_EQ(delegate->backgroundTask(), ui::kBackgroundTaskInvalid);
    EXPECT_TRUE(delegate->backgroundTimerExpiredFlag());
    delegate->setDidSendResumeLocalNotificationFlag(true);
    // Returning after the time ran out leaves no task open, switches sharing to "0" with an empty
    // address, and clears the resume flag.
    application().enterForeground();
    EXPECT_TRUE(application().openBackgroundTasks().empty());
    EXPECT_EQ(defaults().stringForKey(kFileSharingKey), "0");
    EXPECT_EQ(defaults().stringForKey(kFileSharingValueKey), "");
    EXPECT_FALSE(delegate->didSendResumeLocalNotificationFlag());
}

TEST_F(LifeCycleTest, SharingStaysOnWhenTheBackgroundTimeDidNotRunOut) {
    launch();
    application().enterBackground();
    defaults().setStringForKey("2", kFileSharingKey);
    // No download ran, so the expired flag stays unset and the stored value survives the return.
    application().enterForeground();
    EXPECT_EQ(defaults().stringForKey(kFileSharingKey), "2");
}

// The passcode lock.

std::shared_ptr<PassCodeViewController> shownLock(VLAppDelegate& delegate) {
    // The lock counts only as the top of a navigation controller presented on the root navigation;
    // anything else gives null.
    const auto presented = delegate.rootNavigationController()->presentedViewController();
    const auto* navigation = dynamic_cast<ui::NavigationController*>(presented.get());
    if (!navigation) return nullptr;
    return std::dynamic_pointer_cast<PassCodeViewController>(navigation->topViewController());
}

TEST_F(LifeCycleTest, WithAPasscodeTheLockGoesUpAboutAFifthOfASecondAfterLaunch) {
    storePasscode("1234");
    launch();
    // The lock appears between 0.15 s and 0.2 s after launch.
    time.runFor(0.15);
    EXPECT_FALSE(shownLock(*delegate));
    time.runFor(0.05);
    const auto lock = shownLock(*delegate);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->mode(), PassCodeViewController::kModeEnter);
    EXPECT_EQ(lock->passCodeForCompareString(), "1234");
    EXPECT_EQ(lock->delegate(), delegate);
    EXPECT_EQ(lock->title(), "Enter passcode");
    // The field is first responder, so typing reaches it without a tap.
    EXPECT_TRUE(lock->inputTextField()->isFirstResponder());
}

class PasscodeLengthTest : public LifeCycleTest,
                           public ::testing::WithParamInterface<const char*> {};

// Passcodes of 0, 3 and 5 characters never lock, even on a return from the background, and the
// snapshot stays visible.
TEST_P(PasscodeLengthTest, OnlyFourCharactersLock) {
    storePasscode(GetParam());
    launch();
    time.runFor(1);
    application().enterBackground();
    application().enterForeground();
    time.runFor(1);
    EXPECT_FALSE(shownLock(*delegate));
    EXPECT_FALSE(application().snapshotIgnored());
}

// caseName turns "" into "empty", so each case gets a valid name.
INSTANTIATE_TEST_SUITE_P(Passcodes, PasscodeLengthTest, ::testing::Values("", "123", "12345"),
                         [](const auto& info) { return caseName(info.param); });

TEST_F(LifeCycleTest, TheRightCodeTakesTheLockAwayAndAWrongOneIsClearedWithAWarning) {
    storePasscode("1234");
    launch();
    time.runFor(0.2);
    const auto lock = shownLock(*delegate);
    ASSERT_TRUE(lock);
    const auto& field = lock->inputTextField();
    // A wrong four-digit code is counted and, after 0.25 s, cleared with the warning shown, while
    // the same lock stays up.
    field->simulateTyping("1243");
    EXPECT_EQ(lock->enteredDigitCount(), 4u);
    time.runFor(0.25);
    EXPECT_EQ(lock->enteredDigitCount(), 0u);
    EXPECT_FALSE(lock->warningLabel()->hidden());
    EXPECT_EQ(shownLock(*delegate), lock);

    field->simulateTyping("12");
    // "12" and then one backspace leave one digit, so the "234" that follows completes "1234".
    field->simulateBackspace();
    EXPECT_EQ(lock->enteredDigitCount(), 1u);
    field->simulateTyping("234");
    time.runFor(1);
    EXPECT_FALSE(shownLock(*delegate));
    EXPECT_FALSE(delegate->rootNavigationController()->presentedViewController());
}

TEST_F(LifeCycleTest, ASecondLockRequestWhileTheLockIsUpShowsNothingNew) {
    storePasscode("1234");
    launch();
    time.runFor(0.2);
    const auto lock = shownLock(*delegate);
    ASSERT_TRUE(lock);
    // Neither the direct request nor the resign replaces the lock that is already up.
    delegate->presentPassCodeViewControllerAfterDelay();
    application().resignActive();
    EXPECT_EQ(shownLock(*delegate), lock);
}

// The passcode screen on top of everything the application presents.
std::shared_ptr<PassCodeViewController> topPasscodeScreen(VLAppDelegate& delegate) {
    // Follows the presented chain to its topmost controller.
    std::shared_ptr<ui::ViewController> top = delegate.rootNavigationController();
    while (auto presented = top->presentedViewController()) top = presented;
    const auto* navigation = dynamic_cast<ui::NavigationController*>(top.get());
    return navigation
               ? std::dynamic_pointer_cast<PassCodeViewController>(navigation->topViewController())
               : nullptr;
}

// Whatever shows when the application resigns or returns, the lock goes on top of it: the
// screen that turns the passcode off is no lock, and its Cancel must not open the application.
TEST_F(LifeCycleTest, TheLockCoversThePasscodeScreensOfTheSettings) {
    launch();
    time.runFor(1);
    // Stored after launch, so no lock comes up at start.
    storePasscode("1234");
    SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(6, *tabs);
    // A change turning the passcode setting off opens the turn-off screen in its own mode.
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kAppSettingChangedNotification, kPasscodeKey, {{kPasscodeKey, false}});
    time.runFor(1);
    const auto turnOff = topPasscodeScreen(*delegate);
    ASSERT_TRUE(turnOff);
    ASSERT_EQ(turnOff->mode(), PassCodeViewController::kModeTurnOff);

    // Resigning puts an entering lock above the turn-off screen; the right code lands back on that
    // screen.
    application().resignActive();
    auto lock = topPasscodeScreen(*delegate);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->mode(), PassCodeViewController::kModeEnter);
    lock->inputTextField()->simulateTyping("1234");
    time.runFor(1);
    EXPECT_EQ(topPasscodeScreen(*delegate), turnOff);

    // A trip through the background does the same, and a further request adds no second lock.
    application().enterBackground();
    application().enterForeground();
    time.runFor(1);
    lock = topPasscodeScreen(*delegate);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->mode(), PassCodeViewController::kModeEnter);
    // Once, however often it is asked for.
    delegate->presentPassCodeViewControllerAfterDelay();
    EXPECT_EQ(topPasscodeScreen(*delegate), lock);
    lock->inputTextField()->simulateTyping("1234");
    time.runFor(1);
    EXPECT_EQ(topPasscodeScreen(*delegate), turnOff);
}

TEST_F(LifeCycleTest, ResigningWithAPasscodeLocksAtOnceAndHidesTheSnapshot) {
    launch();
    time.runFor(1);
    // Stored after launch, so the only lock is the one the resign brings.
    storePasscode("4321");
    application().resignActive();
    EXPECT_TRUE(shownLock(*delegate));
    // The snapshot is hidden while the passcode is set.
    EXPECT_TRUE(application().snapshotIgnored());
}

TEST_F(LifeCycleTest, ALaterActivationWithAPasscodeClosesTheMovieAndLocksATenthOfASecondLater) {
    launch();
    time.runFor(1);
    defaults().setIntegerForKey(0, kMoviePlayerKey);  // the platform's player
    application().enterBackground();
    storePasscode("1234");
    // Unlocked in the background, so that the activation's own lock can be seen.
    delegate->rootNavigationController()->dismissViewControllerAnimatedCompletion(false);
    calls.clear();
    // The return posts CloseMovie exactly once, and the lock follows 0.1 s later.
    application().enterForeground();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "posted CloseMovie"), 1);
    EXPECT_FALSE(shownLock(*delegate));
    time.runFor(0.1);
    EXPECT_TRUE(shownLock(*delegate));
}

TEST_F(LifeCycleTest, TheApplicationsOwnVideoPlayerIsNotClosedOnReturn) {
    defaults().setIntegerForKey(1, kMoviePlayerKey);
    launch();
    time.runFor(1);
    storePasscode("1234");
    application().enterBackground();
    calls.clear();
    application().enterForeground();
    // With value 1 the return posts no CloseMovie.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "posted CloseMovie"), 0);
}

// The free-space warning.

struct FreeSpaceCase {
    std::int64_t freeBytes;
    bool warns;
    friend void PrintTo(const FreeSpaceCase& c, std::ostream* out) { *out << c.freeBytes; }
};

class FreeSpaceTest : public LifeCycleTest, public ::testing::WithParamInterface<FreeSpaceCase> {};

TEST_P(FreeSpaceTest, WarnsBelowOneHundredMebibytesFromAWorkerWithoutWaiting) {
    launch();
    // Runs the warning on a worker thread; the alert is on screen after 0.01 s on the main loop.
    ASSERT_TRUE(runOnWorker([] { VLAppDelegate::warnIfDiskAlmostFull(GetParam().freeBytes); }));
    time.runFor(0.01);
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_EQ(alert != nullptr, GetParam().warns);
    if (!alert) return;
    EXPECT_EQ(alert->title(), "Disk is almost Full");
    EXPECT_EQ(alert->message(),
              "There is less than 100 MB space left on your device. Downloading any more stuff "
              "could freeze/hang up your device.\n (Exact free space = " +
                  FileManager::convertBytesToString(GetParam().freeBytes) + ")");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Ok");
}

// 104,857,600 bytes is 100×1024×1024 and gives no warning, while one byte less and 0 both warn. A
// negative reading gives none.
INSTANTIATE_TEST_SUITE_P(Readings, FreeSpaceTest,
                         ::testing::Values(FreeSpaceCase{104'857'600, false},
                                           FreeSpaceCase{104'857'599, true}, FreeSpaceCase{0, true},
                                           FreeSpaceCase{-1, false}),
                         [](const auto& info) {
                             // caseName turns '-' into 'm', so -1 is named "m1".
                             return caseName(std::to_string(info.param.freeBytes));
                         });

TEST_F(LifeCycleTest, TheFreeSpaceCheckRunsTenSecondsAfterTheActivation) {
    launch();
    EXPECT_TRUE(pending("checkFreeSpace"));
    // The check runs at exactly 10 s: still pending at 9.9 s and gone by 10 s.
    time.runFor(9.9);
    EXPECT_TRUE(pending("checkFreeSpace"));
    time.runFor(0.1);
    EXPECT_FALSE(pending("checkFreeSpace"));
    // The expectation comes from the device's own free-space reading, since the check reads the
    // real disk; negative readings are left out, as in the cases above.
    const bool almostFull = FileManager::getTotalFreeDiskSpaceInBytes() >= 0 &&
                            FileManager::getTotalFreeDiskSpaceInBytes() < kLowDiskSpaceBytes;
    // Waits up to 0.5 s for an alert.
    const bool warned = time.runUntil([] { return ui::AlertView::visibleAlert() != nullptr; }, 0.5);
    EXPECT_EQ(warned, almostFull);
}

}  // namespace
}  // namespace corvanella::test
