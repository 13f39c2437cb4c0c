/*
 * Tests the screen that lists linked cloud accounts, with one table section per service. Each test
 * uses the CloudScreenTest fixture's test server, navigation stack and virtual clock: it links
 * accounts on the server, shows the list in the tab bar, then taps, swipes or posts notifications
 * and checks the table, the top view controller and the captured log. The same controller has two
 * roles. It browses accounts with an Add button, and in folder selection mode it becomes an upload
 * picker with a Cancel button that hands the chosen folder URL to its delegate. The last test
 * checks the login settings that come from user defaults and the credential store.
 */
#include "transfer/cloud/TQFileServiceSessionListController.h"

#include <gtest/gtest.h>

#include "platform/cloud/CloudWebLoginViewController.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "tests/transfer/cloud/CloudScreenKit.h"
#include "transfer/cloud/CloudNotificationNames.h"
#include "transfer/cloud/CloudServiceRegistration.h"
#include "transfer/cloud/TQFileListViewController.h"
#include "transfer/cloud/TQFileServiceViewController.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using test::CloudTestService;

// Records each folder URL the picker hands back, in order, as its absolute string; an empty vector
// means no choice was made.
struct RecordingPicker : TQFileServiceSessionListControllerDelegate {
    std::vector<std::string> chosen;
    void fileServiceSessionListControllerFolderPathURL(ui::ViewController&,
                                                       const fnd::URL& url) override {
        chosen.push_back(url.absoluteString());
    }
};

// Each test gets a fresh list controller. The row helpers read cells from the controller's own
// table view, so they only work after the list has been shown and its rows exist.
class AccountList : public test::CloudScreenTest {
  protected:
    std::shared_ptr<TQFileServiceSessionListController> list =
        std::make_shared<TQFileServiceSessionListController>();

    ui::TableView& table() { return *list->tableView(); }
    // Section and row are zero-based, in the {section, row} index path order used throughout.
    std::string rowTitle(std::size_t section, std::size_t row) {
        return table().cellForRowAtIndexPath({section, row})->textLabel()->text();
    }
    std::string rowDetail(std::size_t section, std::size_t row) {
        return table().cellForRowAtIndexPath({section, row})->detailTextLabel()->text();
    }
    std::shared_ptr<ui::ViewController> top() { return navigation->topViewController(); }
};

// Two accounts of one service share that service's section and are told apart by gray detail text,
// while an account alone in its section has no detail.
TEST_F(AccountList, OneSectionPerServiceAndTwoAccountsToldApartByTheirDetail) {
    test::linkCloudAccount(server, CloudTestService::Dropbox, {"dbid:1", "Ann", "ann@example.com"});
    test::linkCloudAccount(server, CloudTestService::Dropbox, {"dbid:2", "Bob", "bob@example.com"});
    // The empty name makes the row fall back to the service's display name, as the check on row
    // (1, 0) shows.
    test::linkCloudAccount(server, CloudTestService::Drive, {"p1", "", "nameless@example.com"});
    showInTabBar(list);
    ASSERT_EQ(table().numberOfSections(), 2u);  // "dropbox" before "gdrive"
    ASSERT_EQ(table().numberOfRowsInSection(0), 2u);
    // The names are compared as a set because the order of two accounts within a section is not
    // asserted.
    std::set<std::string> names{rowTitle(0, 0), rowTitle(0, 1)};
    EXPECT_EQ(names, (std::set<std::string>{"Ann", "Bob"}));
    EXPECT_FALSE(rowDetail(0, 0).empty());
    EXPECT_EQ(table().cellForRowAtIndexPath({0, 0})->detailTextLabel()->textColor(),
              ui::Color::grayColor());
    ASSERT_EQ(table().numberOfRowsInSection(1), 1u);
    EXPECT_EQ(rowTitle(1, 0), "Google Drive");  // an account without a name
    EXPECT_EQ(rowDetail(1, 0), "");             // alone in its section
    // In browse mode the right button adds an account and there is no left button; Cancel appears
    // only in folder selection mode.
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->systemItem(),
              ui::BarButtonSystemItem::Add);
    EXPECT_FALSE(list->navigationItem()->leftBarButtonItem());
}

// Only a Drive account is linked, yet it sits in section 1 and the empty section stays after
// unlinking, so each service keeps a fixed section index.
TEST_F(AccountList, UnlinkingTheLastAccountOfAServiceLeavesAnEmptySection) {
    const auto session = test::linkCloudAccount(server, CloudTestService::Drive);
    showInTabBar(list);
    ASSERT_TRUE(table().simulateSwipeToDeleteRowAtIndexPath({1, 0}));
    ASSERT_TRUE(table().simulateDeleteConfirmationTap());
    EXPECT_EQ(table().numberOfSections(), 2u);
    EXPECT_EQ(table().numberOfRowsInSection(1), 0u);
    // Unlinking clears the stored token and also removes the session from its service.
    EXPECT_FALSE(session->accessToken());  // the tokens are gone from the store
    EXPECT_TRUE(session->service().sessions().empty());
}

TEST_F(AccountList, AsUploadPickerItOffersFoldersOnlyAndHandsTheChosenOneToItsDelegate) {
    const auto session = test::linkCloudAccount(server, CloudTestService::Dropbox);
    // One nested file and one top-level file give the root both a folder and a file, so the picker
    // has a file it must leave out.
    dropboxFile("Docs/a.txt");
    dropboxFile("top.txt");
    RecordingPicker picker;
    list->setDelegate(&picker);
    list->setFolderSelectionMode(true);
    showInTabBar(list);
    EXPECT_EQ(list->title(), "Select Destination Folder");
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem()->systemItem(),
              ui::BarButtonSystemItem::Cancel);
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->systemItem(),
              ui::BarButtonSystemItem::Add);

    // Tapping the account pushes a file list that inherits folder selection mode from the list.
    ASSERT_TRUE(table().simulateTapOnRowAtIndexPath({0, 0}));
    const auto folders = std::dynamic_pointer_cast<TQFileListViewController>(top());
    ASSERT_TRUE(folders);
    EXPECT_TRUE(folders->folderSelectionMode());
    // The listing loads asynchronously, so virtual time is pumped until the Docs folder has
    // arrived.
    ASSERT_TRUE(runUntil([&] { return !folders->folders().empty(); }));
    EXPECT_TRUE(folders->files().empty());
    EXPECT_EQ(folders->navigationItem()->rightBarButtonItem()->title(), "Select");
    // Select at the root reports the session's base URL, the account's top folder.
    folders->navigationItem()->rightBarButtonItem()->simulateTap();
    EXPECT_EQ(picker.chosen, std::vector<std::string>{session->baseURL().absoluteString()});
    // picker lives on the stack and dies when the body ends, while the fixture's list lives
    // longer, so the delegate is cleared first.
    list->setDelegate(nullptr);
}

// Here the picker is presented modally in its own navigation controller, as an upload would show
// it.
TEST_F(AccountList, CancelInThePickerClosesItWithoutAChoice) {
    RecordingPicker picker;
    list->setDelegate(&picker);
    list->setFolderSelectionMode(true);
    auto presenter = std::make_shared<ui::ViewController>();
    showInTabBar(presenter);
    presenter->presentViewControllerAnimatedCompletion(
        std::make_shared<ui::NavigationController>(list), false);
    ASSERT_TRUE(list->navigationItem()->leftBarButtonItem()->simulateTap());
    // The dismissal finishes on virtual time, so the clock runs before the presentation is
    // checked.
    time.runFor(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_TRUE(picker.chosen.empty());
}

TEST_F(AccountList, AddAccountLinksAnAccountThroughTheWebLoginAndReturns) {
    // Without these written settings a login cannot begin.
    writeCloudDefaults();
    showInTabBar(list);
    list->navigationItem()->rightBarButtonItem()->simulateTap();
    time.runFor(1);
    const auto add = std::dynamic_pointer_cast<TQFileServiceViewController>(top());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->title(), "Add Account\u2026");
    // The add screen offers both services in one section, with 70-point rows.
    ASSERT_EQ(add->tableView()->numberOfRowsInSection(0), 2u);
    EXPECT_EQ(add->tableView()->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "Dropbox");
    EXPECT_EQ(add->tableView()->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Google Drive");
    EXPECT_EQ(add->tableView()->rectForRowAtIndexPath({0, 0}).size.height, 70);

    // stderr is captured before the tap so that everything the login logs lands in it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(add->tableView()->simulateTapOnRowAtIndexPath({0, 0}));
    const auto login =
        std::dynamic_pointer_cast<ui::NavigationController>(add->presentedViewController());
    ASSERT_TRUE(login);
    const auto screen = std::dynamic_pointer_cast<platform::services::CloudWebLoginViewController>(
        login->topViewController());
    ASSERT_TRUE(screen);
    time.runFor(1);  // the login screen is up
    // Completes the web login against the test server; 200 means the login page answered.
    EXPECT_EQ(test::openLoginInBrowser(server, screen->loginAddress()), 200);
    // After a successful link the add screen is popped and the list is on top again.
    ASSERT_TRUE(runUntil([&] { return top() == list; }));
    // The comma operator flushes buffered log lines before the captured stderr is read.
    const std::string log = (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    EXPECT_NE(log.find("fileServiceSession: <Dropbox account"), std::string::npos) << log;
    EXPECT_EQ(log.find("access-"), std::string::npos);
    // The new row shows up only after one more virtual second.
    time.runFor(1);
    ASSERT_EQ(table().numberOfRowsInSection(0), 1u);
    EXPECT_EQ(rowTitle(0, 0), server.account(CloudTestService::Dropbox).name);
}

// A refused login is dismissed and logged with an Error line; no alert is required, and the add
// screen stays on top.
TEST_F(AccountList, AFailedLoginIsOnlyLoggedAndTheAddAccountListStays) {
    server.setLoginRefused(true);
    writeCloudDefaults();
    showInTabBar(list);
    list->addButtonTapped();
    time.runFor(1);
    const auto add = std::dynamic_pointer_cast<TQFileServiceViewController>(top());
    ASSERT_TRUE(add);
    testing::internal::CaptureStderr();
    // Row 1 is the second service on the add screen.
    add->tableView()->simulateTapOnRowAtIndexPath({0, 1});
    const auto login =
        std::dynamic_pointer_cast<ui::NavigationController>(add->presentedViewController());
    const auto screen = std::dynamic_pointer_cast<platform::services::CloudWebLoginViewController>(
        login->topViewController());
    time.runFor(1);
    test::openLoginInBrowser(server, screen->loginAddress());
    ASSERT_TRUE(runUntil([&] { return !add->presentedViewController(); }));
    EXPECT_NE((platform::fnd::flushLog(), testing::internal::GetCapturedStderr()).find("Error: "),
              std::string::npos);
    EXPECT_EQ(top(), add);
}

// Settings are read at each login, not once per run; a login that cannot begin says why.
TEST_F(AccountList, SettingsWrittenAfterTheListShowedCountAtTheNextLogin) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    writeCloudDefaults();
    // Only Dropbox's client id is removed, so the login that follows fails for that single reason.
    defaults.removeObjectForKey("kDropboxClientIdKey");
    showInTabBar(list);
    list->addButtonTapped();
    time.runFor(1);
    const auto add = std::dynamic_pointer_cast<TQFileServiceViewController>(top());
    ASSERT_TRUE(add);
    testing::internal::CaptureStderr();
    add->tableView()->simulateTapOnRowAtIndexPath({0, 0});
    const std::string log = (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    EXPECT_NE(log.find("Error: No client id is set for Dropbox."), std::string::npos) << log;
    // A login that cannot begin presents nothing, logs the reason and shows the same text in an
    // alert.
    EXPECT_FALSE(add->presentedViewController());
    const auto alert = ui::AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "No client id is set for Dropbox.");
    // The alert is dismissed so that the later check finds no visible alert.
    alert->simulateButtonTap(0);

    // The key is written after the list was shown; the next tap reads it and the login now starts.
    defaults.setObjectForKey(test::CloudTestServer::kClientId, "kDropboxClientIdKey");
    add->tableView()->simulateTapOnRowAtIndexPath({0, 0});
    const auto login =
        std::dynamic_pointer_cast<ui::NavigationController>(add->presentedViewController());
    ASSERT_TRUE(login);
    const auto screen = std::dynamic_pointer_cast<platform::services::CloudWebLoginViewController>(
        login->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(ui::AlertView::visibleAlert());
    time.runFor(1);
    testing::internal::CaptureStderr();
    // The Cancel tap's log output is captured and discarded, then the login presentation must
    // close.
    ASSERT_TRUE(screen->navigationItem()->leftBarButtonItem()->simulateTap());  // Cancel
    (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    EXPECT_TRUE(runUntil([&] { return !add->presentedViewController(); }));
}

// An expiry notice carrying an account's base URL pops back to the list and unlinks only that
// account. About half a second later it also pushes the add screen.
TEST_F(AccountList, AnExpiredLoginInTheTabBarUnlinksTheAccountAndOffersAddAccount) {
    const auto expired = test::linkCloudAccount(server, CloudTestService::Dropbox);
    const auto other = test::linkCloudAccount(server, CloudTestService::Drive);
    showInTabBar(list);
    // An extra screen is pushed so the pop back to the list can be seen.
    navigation->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileServiceSessionExpired, expired->baseURL().absoluteString());
    time.runFor(0.5);
    EXPECT_EQ(top(), list);
    EXPECT_EQ(table().numberOfRowsInSection(0), 0u);
    EXPECT_EQ(table().numberOfRowsInSection(1), 1u);
    EXPECT_TRUE(other->accessToken());
    time.runFor(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<TQFileServiceViewController>(top()));
}

// A URL below the account's root unlinks nothing, yet the add screen is still offered.
TEST_F(AccountList, AnExpiredSubfolderUnlinksNothingButStillOffersAddAccount) {
    const auto session = test::linkCloudAccount(server, CloudTestService::Dropbox);
    showInTabBar(list);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileServiceSessionExpired, session->baseURL().absoluteString() + "Docs/");
    time.runFor(1);
    EXPECT_TRUE(session->accessToken());
    EXPECT_TRUE(std::dynamic_pointer_cast<TQFileServiceViewController>(top()));
}

// In folder selection mode the expiry notice is ignored: the token stays and the picker keeps
// showing the list.
TEST_F(AccountList, TheUploadPickerLeavesAnExpiredLoginAlone) {
    const auto session = test::linkCloudAccount(server, CloudTestService::Dropbox);
    list->setFolderSelectionMode(true);
    auto presenter = std::make_shared<ui::ViewController>();
    showInTabBar(presenter);
    auto picker = std::make_shared<ui::NavigationController>(list);
    presenter->presentViewControllerAnimatedCompletion(picker, false);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kFileServiceSessionExpired, session->baseURL().absoluteString());
    time.runFor(1);
    EXPECT_TRUE(session->accessToken());
    EXPECT_EQ(picker->topViewController(), list);
}

// Per-service settings come from user defaults, with the client secret read from the credential
// store under the service's name. Unset values such as the content and token URLs fall back to the
// service's own defaults, and both services read the CA file from one shared key.
TEST_F(AccountList, TheRegistrationComesFromTheSettingsAndTheCredentialStore) {
    namespace svc = platform::services;
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    defaults.setObjectForKey("my-app-key", "kDropboxClientIdKey");
    defaults.setObjectForKey("https://api.example/", "kDropboxAPIURLKey");
    defaults.setIntegerForKey(53682, "kDropboxRedirectPortKey");
    defaults.setObjectForKey("/etc/my-ca.pem", kCloudCAFileKey);
    fnd::CredentialStore::sharedStore().setPasswordForServiceAccount(
        "desk-secret", kCloudClientSecretsService, "GoogleDrive");
    const auto dropbox = cloudServiceSettingsFromDefaults(svc::CloudServiceKind::Dropbox);
    EXPECT_EQ(dropbox.clientId, "my-app-key");
    EXPECT_EQ(dropbox.apiURL, "https://api.example/");
    EXPECT_EQ(dropbox.contentURL, "https://content.dropboxapi.com");  // not set: the service's
    EXPECT_EQ(dropbox.redirectPort, 53682);
    EXPECT_EQ(dropbox.caFile, "/etc/my-ca.pem");
    EXPECT_EQ(dropbox.clientSecret, "");
    const auto drive = cloudServiceSettingsFromDefaults(svc::CloudServiceKind::GoogleDrive);
    EXPECT_EQ(drive.clientId, "");
    EXPECT_EQ(drive.clientSecret, "desk-secret");
    EXPECT_EQ(drive.tokenURL, "https://oauth2.googleapis.com/token");
    // The written keys are removed so that later tests start without them.
    for (const char* key :
         {"kDropboxClientIdKey", "kDropboxAPIURLKey", "kDropboxRedirectPortKey", kCloudCAFileKey})
        defaults.removeObjectForKey(key);
}

}  // namespace
}  // namespace corvanella
