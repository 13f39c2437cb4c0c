// The settings service's action rows, tapped in the settings screen.

#include <gtest/gtest.h>

#include "core/filestore/FileManager.h"
#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "core/updates/UpdateService.h"
#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "shell/ShellHooks.h"
#include "tests/core/settings/SettingsScreenFixture.h"
#include "transfer/share/ShareActionSheet.h"
#include "transfer/share/ShareConfiguration.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Builds a cookie on a fixed domain so that the shared cookie storage accepts it; the name and
// value are moved in.
fnd::HTTPCookie cookie(std::string name, std::string value) {
    fnd::HTTPCookie cookie;
    cookie.name = std::move(name);
    cookie.value = std::move(value);
    cookie.domain = "example.org";
    return cookie;
}

// Builds a settings screen whose only section lists every action row, so that each test can tap a
// row by its key and then answer the sheet or alert that appears.
class ActionRowTest : public SettingsScreenFixture {
  protected:
    ActionRowTest() {
        installShellHooks();
        Specifiers rows{group("Actions")};
        // Each row uses its key as both key and title, and the button type makes a tap reach the
        // settings manager's action handling.
        for (const char* key : {kBookmarkletKey, kClearCookiesKey, kClearHistoryKey, kTellFriendKey,
                                kFollowUs, kFeedbackKey, kDropBoxKey, kShareKey})
            rows.push_back(Dict{{"Type", "OPTNButtonSpecifier"}, {"Key", key}, {"Title", key}});
        writeSchema("Root", std::move(rows));
        show();
        // The manager is given the screen before any tap, because the actions show their sheets
        // and alerts from it.
        SettingsManager::sharedManager().setSettingsViewController(screen);
        // Records the string object of each external-URL notification in opened, which lets the
        // tests check which page would open and when.
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, kOpenExternalURLNotification,
            [this](const fnd::Notification& n) { opened.push_back(n.object.stringValue()); });
    }
    // The observer captures this, so it must be removed before the fixture dies, or a later post
    // would write into a destroyed vector.
    ~ActionRowTest() override { fnd::NotificationCenter::defaultCenter().removeObserver(this); }

    // Finds the row by key through the screen's reader. An ASSERT inside a helper only returns
    // from the helper, so the test goes on after a failure here.
    void tap(const char* key) {
        const auto path = screen->settingsReader().indexPathForKey(key);
        ASSERT_TRUE(path);
        ASSERT_TRUE(tapRow(path->section, path->row));
    }
    // Returns false when no sheet is visible or the tap does not go through, so callers can ASSERT
    // on the result.
    static bool tapSheetButton(const std::string& title) {
        const auto sheet = ui::ActionSheet::visibleSheet();
        return sheet && sheet->simulateButtonTap(sheet->indexOfButtonWithTitle(title));
    }
    static bool tapAlertButton(const std::string& title) {
        const auto alert = ui::AlertView::visibleAlert();
        return alert && alert->simulateButtonTap(alert->indexOfButtonWithTitle(title));
    }
    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standardUserDefaults(); }

    std::vector<std::string> opened;
};

// The log is flushed before stderr is read, so that buffered lines are checked too. The test
// passes only if the cookie's value appears nowhere in that output and the storage ends empty.
TEST_F(ActionRowTest, ClearingCookiesDeletesThemWithoutWritingThemAnywhere) {
    auto& cookies = fnd::CookieStorage::sharedHTTPCookieStorage();
    ASSERT_TRUE(cookies.setCookie(cookie("session", "secret-token")));
    tap(kClearCookiesKey);
    const auto sheet = ui::ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Are you sure you want to clear all cookies and data?");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "Clear Cookies");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(tapSheetButton("Clear Cookies"));
    EXPECT_EQ(
        (platform::fnd::flushLog(), testing::internal::GetCapturedStderr()).find("secret-token"),
        std::string::npos);
    EXPECT_TRUE(cookies.cookies().empty());
}

// Covers both ways out of the sheet: its Cancel button, and a dismissal with index -1 that matches
// no button. Either way the one cookie must stay.
TEST_F(ActionRowTest, ACancelledSheetDoesNothing) {
    auto& cookies = fnd::CookieStorage::sharedHTTPCookieStorage();
    ASSERT_TRUE(cookies.setCookie(cookie("kept", "1")));
    tap(kClearCookiesKey);
    ASSERT_TRUE(tapSheetButton("Cancel"));
    tap(kClearCookiesKey);
    ui::ActionSheet::visibleSheet()->dismissWithClickedButtonIndexAnimated(-1, false);
    EXPECT_EQ(cookies.cookies().size(), 1u);
}

// History is a property-list array in the settings folder; after the destructive button the file
// must read back as an empty array.
TEST_F(ActionRowTest, ClearingHistoryEmptiesTheHistoryFile) {
    const std::string history = FileManager::getSettingsFolderPath() + "/history.plist";
    ASSERT_FALSE(fnd::writePropertyListToFile(history, fnd::Value::Array{"http://a.example/"}));
    tap(kClearHistoryKey);
    EXPECT_EQ(ui::ActionSheet::visibleSheet()->title(), "Are you sure you want to clear history?");
    ASSERT_TRUE(tapSheetButton("Clear History"));
    EXPECT_EQ(fnd::readArrayFromFile(history), fnd::Value::Array{});
}

// The page opens only after a delay. Nothing is posted at 0.4 s and one URL is posted by 0.5 s,
// which places the delay between those two times.
TEST_F(ActionRowTest, FollowUsOpensTheMakersPageInTheBrowserHalfASecondLater) {
    defaults().setStringForKey("https://social.example/corvanella", kMakerFacebookPageKey);
    tap(kFollowUs);
    EXPECT_EQ(ui::ActionSheet::visibleSheet()->title(), "Follow Us on");
    ASSERT_TRUE(tapSheetButton("Facebook"));
    time.runFor(0.4);
    EXPECT_TRUE(opened.empty());
    time.runFor(0.1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://social.example/corvanella"});
    // A page that is not configured opens nothing.
    tap(kFollowUs);
    ASSERT_TRUE(tapSheetButton("Twitter"));
    time.runFor(1);
    EXPECT_EQ(opened.size(), 1u);
}

// With no DropBox credential the alert says so. Once one exists, logging out deletes it but must
// leave the Settings passcode stored in the same credential store.
TEST_F(ActionRowTest, TheCloudLogoutSaysWhatReallyHappened) {
    tap(kDropBoxKey);
    auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Info");
    EXPECT_EQ(alert->message(), "You are not logged in to DropBox.");
    alert->simulateButtonTap(0);

    auto& credentials = fnd::CredentialStore::sharedStore();
    credentials.setPasswordForServiceAccount("token", "DropBox", "me@example.org");
    credentials.setPasswordForServiceAccount("1234", "Settings", kPasscodeVKey);
    tap(kDropBoxKey);
    alert = ui::AlertView::visibleAlert();
    EXPECT_EQ(alert->message(), "You have logged out of DropBox successfully.");
    EXPECT_FALSE(credentials.passwordForServiceAccount("DropBox", "me@example.org"));
    EXPECT_EQ(credentials.passwordForServiceAccount("Settings", kPasscodeVKey), "1234");
}

// The maker's site URL comes from the defaults, and the install link is that URL plus a fixed path
// and a javascript query.
TEST_F(ActionRowTest, TheBookmarkletIsInstalledFromTheMakersSite) {
    defaults().setStringForKey("https://maker.example/", kMakerWebSiteURLKey);
    tap(kBookmarkletKey);
    auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Install Bookmarklet");
    EXPECT_NE(alert->message().find("directly in \"Corvanella PLUS\""), std::string::npos);
    // The count taken before Cancel shows that cancelling opens no URL at all, while Install
    // appends exactly the expected one.
    const auto before = ui::Application::sharedApplication().openedURLs().size();
    ASSERT_TRUE(tapAlertButton("Cancel"));
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().size(), before);
    tap(kBookmarkletKey);
    ASSERT_TRUE(tapAlertButton("Install"));
    EXPECT_EQ(ui::Application::sharedApplication().openedURLs().back(),
              "https://maker.example/corvanellaplus/bookmarklet.htm?javascript:window.location="
              "'Corvanella://'+escape(window.location)");
}

TEST_F(ActionRowTest, SharingLogoutAsksFirst) {
    tap(kShareKey);
    auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Logout");
    EXPECT_EQ(alert->message(), "Are you sure you want to logout of all share services?");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cancel");
    // The manager itself is the alert's delegate, so its alert callback decides between Cancel and
    // Logout.
    EXPECT_EQ(alert->delegate(), &SettingsManager::sharedManager());
    EXPECT_TRUE(tapAlertButton("Cancel"));
    // A second of virtual time lets the dismissal finish before checking that no alert remains.
    time.runFor(1);
    EXPECT_FALSE(ui::AlertView::visibleAlert());
    // Logging out installs the sharing kit's configuration first.
    tap(kShareKey);
    EXPECT_TRUE(tapAlertButton("Logout"));
    EXPECT_EQ(ShareConfiguration::sharedInstance().configurationValue("appName"),
              "Corvanella PLUS");
}

// Mail cannot be sent here, so the feedback row shows this alert instead of a composer.
TEST_F(ActionRowTest, FeedbackNeedsMailThatTheDeviceCannotSend) {
    tap(kFeedbackKey);
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Mail not configured");
}

TEST_F(ActionRowTest, TellAFriendSharesTheStoreLinkWithItsMailBody) {
    tap(kTellFriendKey);
    // The cast fails, and the test stops, if the visible sheet is a plain action sheet rather than
    // a ShareActionSheet.
    const auto sheet = std::dynamic_pointer_cast<ShareActionSheet>(ui::ActionSheet::visibleSheet());
    ASSERT_TRUE(sheet);
    const auto& item = sheet->item();
    EXPECT_EQ(item.shareType(), ShareItem::kShareTypeTellFriend);
    EXPECT_EQ(item.title(), "Try Corvanella PLUS App for iPhone/iPod Touch/iPad for Free");
    EXPECT_EQ(item.text(),
              "Hey there!\n\nTake a minute and check out Corvanella PLUS in the iTunes "
              "AppStore.\n\nI am sure you will like it!");
    // No application delegate here, so no store link.
    EXPECT_EQ(item.url(), "");
    // The HTML body wraps the same message in markup, with the store link placed in the anchor's
    // href, which is empty here.
    EXPECT_EQ(item.customValueForKey("body"),
              "<div>Hey there!<p>Take a minute and check out <a rel=\"nofollow\" "
              "target=\"_blank\" href=\"\">Corvanella PLUS</a> in the iTunes "
              "AppStore.<br><br>I am sure you will like it!</p>");
    // The share center presents from the settings navigation controller, and without a tab bar the
    // sheet is anchored to the toolbar.
    EXPECT_EQ(ShareCenter::sharedCenter().rootViewController(), navigation.get());
    EXPECT_EQ(sheet->origin()->kind, ui::ActionSheet::Origin::Kind::Toolbar);  // no tab bar here
}

// The link is HTML-escaped inside the href: & becomes &amp; and each double quote becomes &quot;.
TEST(TellAFriendBody, IsTheMessageWithTheEscapedLink) {
    EXPECT_EQ(SettingsManager::tellAFriendHTMLBody("https://store.example/app?id=1&x=\"y\""),
              "<div>Hey there!<p>Take a minute and check out <a rel=\"nofollow\" "
              "target=\"_blank\" href=\"https://store.example/app?id=1&amp;x=&quot;y&quot;\">"
              "Corvanella PLUS</a> in the iTunes AppStore.<br><br>I am sure you will like "
              "it!</p>");
}

}  // namespace
}  // namespace corvanella::test
