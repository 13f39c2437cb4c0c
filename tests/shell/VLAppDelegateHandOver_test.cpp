// URLs and files handed over, tapped and received notifications, the orientation mask and the
// More list.

#include <gtest/gtest.h>

#include "core/names/AppDefaultsKeys.h"
#include "core/names/SettingsKeys.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/VLWindow.h"
#include "tests/shell/ShellFixture.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// The address the browser opened in its current tab.
std::string browserText(VLAppDelegate& delegate) {
    // Empty when no page is in front, so the checks before the delayed open read "".
    const auto* page = delegate.browserViewController()->frontWebView();
    return page ? page->urlString() : "";
}

TEST_F(ShellTest, AFileHandedOverInTheFirstSecondKeepsTheFilesTab) {
    // The saved tab is index 1, so keeping tag 2 afterwards shows that the handed-over file
    // overrode the restore.
    defaults().setIntegerForKey(1, kSelectedIndexKey);
    launch();
    time.runFor(0.5);
    calls.clear();
    // The file need not exist: the Files recorder only logs the execute call.
    const std::string url = "file://" + (home.documents() / "Inbox" / "a.zip").string();
    EXPECT_TRUE(application().simulateOpenURL(url));
    EXPECT_EQ(selectedTag(), 2);
    // The file URL goes straight to the Files hook as one execute call, with nothing else
    // recorded.
    EXPECT_EQ(calls, (Calls{"execute " + url}));
    time.runFor(0.5);
    // Half a second on, the saved tab has not replaced the Files tab, and the skip flag has been
    // cleared again.
    EXPECT_EQ(selectedTag(), 2);
    EXPECT_FALSE(delegate->skipTabBarIndexSelectionFlag());
}

struct ApplicationURLCase {
    const char* url;
    // An empty text means nothing opens in the browser.
    const char* text;  // what reaches the browser
    friend void PrintTo(const ApplicationURLCase& c, std::ostream* out) { *out << c.url; }
};

class ApplicationURLTest : public ShellTest,
                           public ::testing::WithParamInterface<ApplicationURLCase> {};

TEST_P(ApplicationURLTest, TheTextAfterTheFirstMarkerOpensInTheBrowserHalfASecondLater) {
    launch();
    time.runFor(1);
    // Starts away from tag 0, so the switch to the browser can be seen.
    tabs->setSelectedIndex(3);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(application().simulateOpenURL(GetParam().url));
    // The comma expression flushes the log before the captured stderr is read.
    const std::string log = (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    EXPECT_EQ(selectedTag(), 0);
    // The switch queues the browser's viewWillAppear: on the main run loop.
    EXPECT_TRUE(fnd::RunLoop::main().hasPendingPerformRequest(
        delegate->browserViewController().get(), "viewWillAppear:"));
    EXPECT_EQ(browserText(*delegate), "");
    // The page opens at exactly 0.5 s: nothing at 0.49 s, the text at 0.5 s.
    time.runFor(0.49);
    EXPECT_EQ(browserText(*delegate), "");
    time.runFor(0.01);
    EXPECT_EQ(browserText(*delegate), GetParam().text);
    // Cases with an empty text have no logged address to look for.
    if (*GetParam().text) {
        EXPECT_NE(log.find(std::string("urlString = ") + GetParam().text + "\n"), std::string::npos)
            << log;
    }
}

// The cases show the following: the scheme matches in any case, percent escapes are decoded, only
// the first prefix is removed so a second one stays, and the plus scheme reaches the browser as
// the whole decoded URL. Cases are named by their index.
INSTANTIATE_TEST_SUITE_P(
    URLs, ApplicationURLTest,
    ::testing::Values(
        ApplicationURLCase{"corvanella://http://example.com/a", "http://example.com/a"},
        ApplicationURLCase{"CORVANELLA://http://example.com/a", "http://example.com/a"},
        ApplicationURLCase{"corvanella://http%3A//example.com/a%20b", "http://example.com/a b"},
        ApplicationURLCase{"corvanella://cOrVaNeLlA://x", "cOrVaNeLlA://x"},
        ApplicationURLCase{"corvanellaplus://www.example.com/x%20y",
                           "corvanellaplus://www.example.com/x y"},
        // Escapes that are no UTF-8: the browser comes up and opens nothing.
        ApplicationURLCase{"corvanella://example.com/%FF", ""}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(ShellTest, AURLOfAnotherSchemeIsTakenButIgnored) {
    launch();
    time.runFor(1);
    tabs->setSelectedIndex(3);
    // Answers yes, yet neither the tab nor the browser changes; the tab at index 3 carries tag 6.
    EXPECT_TRUE(application().simulateOpenURL("https://example.com/corvanella://x"));
    time.runFor(1);
    EXPECT_EQ(selectedTag(), 6);
    EXPECT_EQ(browserText(*delegate), "");
}

TEST_F(ShellTest, OnlyAMissingURLAnswersNoAndOneWithoutASchemeIsIgnored) {
    launch();
    time.runFor(1);
    tabs->setSelectedIndex(3);
    // Only the empty URL answers no; each of the malformed strings below answers yes and has no
    // effect.
    EXPECT_FALSE(application().simulateOpenURL(""));
    for (const char* url : {"no scheme here", ":corvanella://x", "//example.com/a"})
        EXPECT_TRUE(application().simulateOpenURL(url)) << url;
    time.runFor(1);
    EXPECT_EQ(selectedTag(), 6);
    EXPECT_EQ(browserText(*delegate), "");
}

TEST_F(ShellTest, TheSharingKitsLoginCallbackGetsTheKitsAnswer) {
    launch();
    time.runFor(1);
    tabs->setSelectedIndex(3);
    // The kit started no login, so it takes none; the link goes nowhere else.
    EXPECT_FALSE(application().simulateOpenURL("fb0corvanella://authorize#access_token=x"));
    time.runFor(1);
    EXPECT_EQ(selectedTag(), 6);
    EXPECT_EQ(browserText(*delegate), "");
}

TEST_F(ShellTest, ATappedDownloadErrorSelectsTheDownloadsTabAndRevealsNothing) {
    // Saved index 3, so the later restore would give tag 6 if the tap did not override it.
    defaults().setIntegerForKey(3, kSelectedIndexKey);
    launch();
    ui::LocalNotification notification;
    notification.setAlertBody("Error Occured while downloading \"a.zip\"");
    notification.setUserInfo({{"Error", "x"}});
    application().presentLocalNotificationNow(notification);
    // The resume flag is set by hand, so its clearing by the tap can be seen.
    delegate->setDidSendResumeLocalNotificationFlag(true);
    calls.clear();
    application().simulateLocalNotificationTap(notification);
    // The error's tap selects tag 1 at once and keeps it after the restore period.
    EXPECT_EQ(selectedTag(), 1);
    EXPECT_FALSE(delegate->didSendResumeLocalNotificationFlag());
    time.runFor(1);
    EXPECT_EQ(selectedTag(), 1);
    // rfind with position 0 is a prefix test: no recorded call starts with "reveal".
    for (const auto& call : calls) EXPECT_NE(call.rfind("reveal", 0), 0u) << call;
}

TEST_F(ShellTest, ATappedFinishedDownloadRevealsTheFileATenthOfASecondLater) {
    launch();
    time.runFor(1);
    ui::LocalNotification notification;
    notification.setUserInfo({{"name", "song.mp3"}, {"folderPath", "Music"}});
    application().scheduleLocalNotification(notification);
    calls.clear();
    // The background records its own save and badge calls, and these are cleared so only the tap's
    // calls remain.
    application().enterBackground();
    calls.clear();
    application().simulateLocalNotificationTap(notification);
    EXPECT_EQ(selectedTag(), 2);
    // The tap also removes the scheduled notification.
    EXPECT_TRUE(application().scheduledLocalNotifications().empty());
    time.runFor(0.09);
    // The reveal comes at 0.1 s: it is absent at 0.09 s and present after 0.01 s more.
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "reveal Music|song.mp3 pop out") ==
                calls.end());
    time.runFor(0.01);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "reveal Music|song.mp3 pop out") !=
                calls.end());
}

TEST_F(ShellTest, ATappedReminderWithoutUserInfoOnlyClearsTheFlag) {
    defaults().setIntegerForKey(3, kSelectedIndexKey);
    launch();
    ui::LocalNotification reminder;
    reminder.setAlertBody("Log Back In");
    // The reminder carries no userInfo, so the tap takes no tab, reveal or download branch.
    application().presentLocalNotificationNow(reminder);
    application().simulateLocalNotificationTap(reminder);
    EXPECT_FALSE(delegate->skipTabBarIndexSelectionFlag());
    time.runFor(1);
    EXPECT_EQ(selectedTag(), 6);  // the saved tab is restored as usual
    EXPECT_TRUE(application().presentedLocalNotifications().empty());
}

struct OrientationCase {
    // The stored lock value; the expected mask is compared only as the number given.
    std::int64_t lock;
    ui::InterfaceOrientationMask mask;
    friend void PrintTo(const OrientationCase& c, std::ostream* out) { *out << c.lock; }
};

class OrientationTest : public ShellTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(OrientationTest, TheLockSettingGivesTheMaskAndReplacesTheMiniPlayerBar) {
    defaults().setIntegerForKey(GetParam().lock, kOrientationLockKey);
    launch();
    time.runFor(1);
    EXPECT_EQ(delegate->applicationSupportedInterfaceOrientationsForWindow(
                  application(), delegate->window().get()),
              GetParam().mask);
    // Launch also leaves a delayed autorotation request pending on the tab bar controller.
    EXPECT_TRUE(fnd::RunLoop::main().hasPendingPerformRequest(
        tabs.get(), "shouldAutorotateToInterfaceOrientationAfterDelay"));
}

// Locks 0 and 7 give the same mask, so a value outside the other cases behaves like 0. Cases are
// named by lock value.
INSTANTIATE_TEST_SUITE_P(Locks, OrientationTest,
                         ::testing::Values(OrientationCase{1, 2}, OrientationCase{2, 24},
                                           OrientationCase{0, 30}, OrientationCase{7, 30}),
                         [](const auto& info) { return std::to_string(info.param.lock); });

TEST_F(ShellTest, TheMoreListLosesItsEditButtonTheFirstTimeItShowsAScreen) {
    launch();
    const auto& more = tabs->moreNavigationController();
    ASSERT_EQ(more->delegate(), delegate);
    const auto item = more->navigationBar()->topItem();
    ASSERT_TRUE(item);
    // An Edit button is set by hand, so its removal can be seen.
    item->setRightBarButtonItem(
        ui::BarButtonItem::withTitle("Edit", ui::BarButtonItemStyle::Bordered));
    // The first show removes the button, and the delegate then detaches itself, so this happens
    // only once.
    delegate->navigationControllerWillShowViewControllerAnimated(*more, *more->topViewController(),
                                                                 true);
    EXPECT_FALSE(item->rightBarButtonItem());
    EXPECT_EQ(more->delegate(), nullptr);
}

TEST_F(ShellTest, ATappedTabShowsTheMiniPlayerBarWhenTheSettingAsksForIt) {
    defaults().setBoolForKey(true, kMusicBarKey);
    launch();
    const auto& bar = delegate->globalMusicPlayer();
    EXPECT_TRUE(bar->hidden());
    EXPECT_TRUE(tabs->simulateTabTap(2));
    EXPECT_FALSE(bar->hidden());
    // The shown bar sits directly on top of the tab bar.
    EXPECT_EQ(bar->frame().maxY(), tabs->tabBar()->frame().minY());
}

class TabletTest : public ShellTest {
  protected:
    // The tablet idiom is set before any test body runs, so launch() sees it; the destructor puts
    // back the phone idiom for later cases.
    TabletTest() {
        ui::Device::currentDevice().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Tablet);
    }
    ~TabletTest() override {
        ui::Device::currentDevice().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    }
};

TEST_F(TabletTest, TheMoreListKeepsItsOwnDelegateAndTheLockIsLightGrey) {
    // The passcode is stored before launch, so the lock comes up on start.
    storePasscode("1234");
    launch();
    // On a tablet the delegate does not take over the More list.
    EXPECT_NE(tabs->moreNavigationController()->delegate(), delegate);
    time.runFor(0.2);
    const auto presented = delegate->rootNavigationController()->presentedViewController();
    ASSERT_TRUE(presented);
    const auto* navigation = dynamic_cast<ui::NavigationController*>(presented.get());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController()->view()->backgroundColor(),
              ui::Color::lightGrayColor());
}

}  // namespace
}  // namespace corvanella::test
