/*
 * Tests the shared SettingsManager from a fresh user-defaults home and a fresh manager for each
 * case. The tests cover seeding defaults from the settings schema on a first start, the delayed
 * switch-off of file sharing, and the reactions to each changed key that the settings screen
 * announces. They also cover the passcode switch flow, user-agent strings, child screens and tab
 * selection. Virtual time drives every delayed step, so each test advances it explicitly before
 * checking results.
 */
#include "core/settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/diskspace/DiskSpaceViewController.h"
#include "core/filestore/FileManager.h"
#include "core/help/HelpViewController.h"
#include "core/hooks/Hook.h"
#include "core/hooks/MusicBar.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNSettingsStore.h"
#include "core/settings/RemoteOptions.h"
#include "core/updates/MakerSite.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/ScriptedEngine.h"
#include "tests/core/settings/SettingsScreenFixture.h"
#include "tests/support/ChosenDevice.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using fnd::UserDefaults;

class SettingsManagerTest : public ::testing::Test {
  protected:
    // The manager is made once per process: each case makes it anew in its own home.
    SettingsManagerTest() {
        // Defaults are reset before the manager, so that a manager created later in the test reads
        // the new home and not values left by an earlier case.
        UserDefaults::resetStandardUserDefaults();
        SettingsManager::resetForTesting();
    }
    // The help screen can start the shared web engine, which would otherwise outlive the test.
    ~SettingsManagerTest() override { platform::web::WebEngine::shutdownShared(); }

    // The settings screen handed over, on a window, as at launch.
    void showSettingsScreen() {
        screen = std::make_shared<OPTNAppSettingsViewController>();
        navigation = std::make_shared<ui::NavigationController>(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settings().setSettingsViewController(screen);
        // Running zero seconds lets work that was queued with no delay during the handover run
        // before the test goes on.
        time.runFor(0);
    }
    // A change as the settings screen announces it.
    static void announce(const std::string& key, fnd::Value value) {
        fnd::NotificationCenter::defaultCenter().postNotificationName(
            kAppSettingChangedNotification, key, {{key, std::move(value)}});
    }
    // The passcode screen the switch brought up, once its presentation has ended.
    std::shared_ptr<PassCodeViewController> presentedPasscodeScreen() {
        // One second of virtual time lets the modal presentation finish. The result is null unless
        // a navigation controller was presented with a passcode screen on top.
        time.runFor(1);
        const auto* presented =
            dynamic_cast<ui::NavigationController*>(screen->presentedViewController().get());
        return presented ? std::dynamic_pointer_cast<PassCodeViewController>(
                               presented->topViewController())
                         : nullptr;
    }

    static SettingsManager& settings() { return SettingsManager::sharedManager(); }
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    TempHome home;
    VirtualTime time;
    // The help screen's page opens on it.
    std::shared_ptr<platform::web::ScriptedEngine> engine =
        platform::web::ScriptedEngine::install();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<OPTNAppSettingsViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(SettingsManagerTest, ATagSelectsItsTabWhereverItStands) {
    ui::TabBarController tabs;
    // With no controllers nothing can match, so the selection stays kNotFound.
    settings().gotoTabBarItemWithTabBarController(6, tabs);  // no tabs: nothing to select
    EXPECT_EQ(tabs.selectedIndex(), ui::TabBarController::kNotFound);
    ui::TabBarController::Controllers controllers;
    // Tags 6, 0, 2 and 1 sit at indices 0, 1, 2 and 3, so a tag's index differs from its value.
    for (const long tag : {6, 0, 2, 1}) {
        auto tab = std::make_shared<ui::ViewController>();
        tab->setTabBarItem(std::make_shared<ui::TabBarItem>("", "", tag));
        controllers.push_back(tab);
    }
    tabs.setViewControllers(controllers);
    struct Case {
        long tag;
        std::size_t selected;
    };
    // Tag 1 selects index 3. The absent tag 5 leaves index 3 selected, tag 2 selects index 2, and
    // -1 leaves index 2: a tag that matches nothing changes nothing.
    for (const Case c : {Case{6, 0}, Case{1, 3}, Case{5, 3}, Case{2, 2}, Case{-1, 2}}) {
        settings().gotoTabBarItemWithTabBarController(c.tag, tabs);
        EXPECT_EQ(tabs.selectedIndex(), c.selected) << "tag " << c.tag;
    }
}

TEST_F(SettingsManagerTest, ThePasscodeIsReadOnceTheSettingsScreenIsHandedOver) {
    OPTNSettingsStore store;
    store.setObjectForKey("1234", kPasscodeVKey);
    // Before a screen is handed over the manager reports an empty passcode, even though the store
    // already holds one.
    EXPECT_EQ(settings().getPasscodeString(), "");
    auto handedOver = std::make_shared<OPTNAppSettingsViewController>();
    settings().setSettingsViewController(handedOver);
    EXPECT_EQ(handedOver->delegate(), &settings());
    EXPECT_EQ(settings().getPasscodeString(), "1234");
    // Clearing the stored value is seen on the next call, so after the handover the string follows
    // the store.
    store.setObjectForKey({}, kPasscodeVKey);
    EXPECT_EQ(settings().getPasscodeString(), "");
}

TEST_F(SettingsManagerTest, StoppingTheServerTurnsSharingOffOnlyWhenItWasOn) {
    struct Case {
        const char* mode;
        const char* modeAfter;
        const char* hintAfter;
    };
    // Modes "2" and "1" are switched to "0" with the hint cleared, while mode "0" keeps its hint,
    // so stopping only rewrites the defaults when sharing was on.
    for (const Case c : {Case{"2", "0", ""}, Case{"1", "0", ""}, Case{"0", "0", "hint"}}) {
        defaults().setStringForKey(c.mode, kFileSharingKey);
        defaults().setStringForKey("hint", kFileSharingValueKey);
        settings().stopWifiServer();
        EXPECT_EQ(defaults().stringForKey(kFileSharingKey), c.modeAfter) << c.mode;
        EXPECT_EQ(defaults().stringForKey(kFileSharingValueKey), c.hintAfter) << c.mode;
    }
    EXPECT_FALSE(settings().isWifiServerRunningFlag());
}

// Creation.

TEST_F(SettingsManagerTest, TheFirstStartCopiesTheSchemasDefaults) {
    // Calling settings() creates the manager, and on a first start creation copies each schema
    // default into the user defaults. The passcode keys get none.
    settings();
    EXPECT_TRUE(defaults().hasValueForKey(kPrivacyKey));
    EXPECT_FALSE(defaults().boolForKey(kPrivacyKey));
    EXPECT_TRUE(defaults().boolForKey(kBlockAdsKey));
    EXPECT_EQ(defaults().integerForKey(kSimDownloadsKey), 3);
    EXPECT_EQ(defaults().objectForKey(kFileSharingKey), fnd::Value("0"));
    EXPECT_EQ(defaults().objectForKey(kPopupConfirmKey), fnd::Value(0));
    EXPECT_EQ(defaults().objectForKey(kUserAgentKey), fnd::Value(0));  // a phone
    EXPECT_FALSE(defaults().hasValueForKey(kPasscodeVKey));
    EXPECT_FALSE(defaults().hasValueForKey(kPassRecoverKey));
}

TEST_F(SettingsManagerTest, ALaterStartSeedsNothing) {
    // A value already stored for kPrivacyKey marks a later start, so nothing is seeded and the
    // stored value stays.
    defaults().setBoolForKey(true, kPrivacyKey);
    settings();
    EXPECT_FALSE(defaults().hasValueForKey(kBlockAdsKey));
    EXPECT_TRUE(defaults().boolForKey(kPrivacyKey));
}

TEST_F(SettingsManagerTest, OnATabletTheBrowserIdentityIsTheTablets) {
    // While the tablet device is in scope the seeded user-agent kind becomes "1" instead of the
    // phone's 0.
    const test::TabletDevice tablet;
    settings();
    EXPECT_EQ(defaults().objectForKey(kUserAgentKey), fnd::Value("1"));
}

class SeedingTest : public SettingsScreenFixture {};

TEST_F(SeedingTest, AHomePageOnTheMakersSiteLearnsVersionIdentifierAndLanguage) {
    // Set before the manager exists, so the seeding sees German first and appends lang=de, the
    // language part without its region.
    setenv("LANGUAGE", "de_DE:en", 1);
    fnd::UserDefaults::standardUserDefaults().setStringForKey("http://maker.example/",
                                                              kMakerWebSiteURLKey);
    writeSchema("Root", {Dict{{"Key", kHomePageKey},
                              {"DefaultValue", "http://maker.example/CorvanellaPlus/index.php"}},
                         Dict{{"Key", "later"}, {"DefaultValue", 1}},
                         Dict{{"Key", "later"}, {"DefaultValue", 2}}, Dict{{"Key", "none"}}});
    SettingsManager::sharedManager();
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    EXPECT_EQ(
        defaults.stringForKey(kHomePageKey),
        "http://maker.example/CorvanellaPlus/index.php?ver=" + fnd::Bundle::mainBundle().version() +
            "&appid=" + fnd::Bundle::mainBundle().bundleIdentifier() + "&lang=de");
    EXPECT_EQ(defaults.integerForKey("later"), 2);  // a later specifier wins
    EXPECT_FALSE(defaults.hasValueForKey("none"));

    // Seeded again (as on another first start): the page now ends in its query and stays.
    SettingsManager::sharedManager().loadDefaulValuesForSettingsFile("Root");
    writeSchema("Root", {Dict{{"Key", kHomePageKey},
                              {"DefaultValue", "http://elsewhere.example/index.php"}}});
    // A default page outside the maker's site is stored as given, with no query added.
    SettingsManager::sharedManager().loadDefaulValuesForSettingsFile("Root");
    EXPECT_EQ(defaults.stringForKey(kHomePageKey), "http://elsewhere.example/index.php");
}

TEST_F(SettingsManagerTest, ASecondAfterCreationSharingIsOffAndTheBackupFollowsTheOptions) {
    defaults().setBoolForKey(false, kPrivacyKey);
    defaults().setStringForKey("2", kFileSharingKey);
    defaults().setStringForKey("http://192.0.2.1:8080", kFileSharingValueKey);
    settings();
    // At 0.9 s sharing is still "2"; at 1.0 s it is "0" and its hint is empty, and the documents
    // folder is excluded from backup.
    time.runFor(0.9);
    EXPECT_EQ(defaults().stringForKey(kFileSharingKey), "2");
    time.runFor(0.1);
    EXPECT_EQ(defaults().stringForKey(kFileSharingKey), "0");
    EXPECT_EQ(defaults().stringForKey(kFileSharingValueKey), "");
    const std::string documents = FileManager::getDocumentsFolderPath();
    EXPECT_TRUE(fnd::FileManager::isExcludedFromBackup(documents));

    // The full mode alone keeps the exclusion, and only adding the kDocumentsBackup mask lifts it.
    // That mask is also written under "_optionsMode".
    settings().setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    EXPECT_TRUE(fnd::FileManager::isExcludedFromBackup(documents));  // the mode alone waits
    settings().setWiFiMode(RemoteOptions::kDocumentsBackup);
    EXPECT_FALSE(fnd::FileManager::isExcludedFromBackup(documents));
    EXPECT_EQ(defaults().integerForKey("_optionsMode"), RemoteOptions::kDocumentsBackup);
}

// Reactions to changed settings.

TEST_F(SettingsManagerTest, ChangesReachTheirObserversByNotification) {
    settings();
    std::vector<std::string> posted;
    // Each observer records its own name, so the vector shows exactly which of the four
    // notifications one change produced.
    for (const char* name : {"SortFilesViewController", "UpdateUserAgent", "DisableAppStoreAlert",
                             "UpdateSimDownloads"}) {
        fnd::NotificationCenter::defaultCenter().addObserver(
            this, name, [&posted, name](const fnd::Notification&) { posted.push_back(name); });
    }
    struct Case {
        const char* key;
        const char* notification;
    };
    for (const Case c :
         {Case{kSortKey, "SortFilesViewController"}, Case{kUserAgentKey, "UpdateUserAgent"},
          Case{kDisableAppstoreKey, "DisableAppStoreAlert"},
          Case{kSimDownloadsKey, "UpdateSimDownloads"}, Case{kMoviePlayerKey, ""},
          Case{kFileSharingKey, ""}, Case{"someOtherKey", ""}}) {
        posted.clear();
        announce(c.key, 1);
        EXPECT_EQ(posted, *c.notification ? std::vector<std::string>{c.notification}
                                          : std::vector<std::string>{})
            << c.key;
    }
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(SettingsManagerTest, PrivateBrowsingStaysOffUnlessOption256Allows) {
    settings();
    // Without the options the private-browsing default is written as false even though privacy was
    // switched on.
    announce(kPrivacyKey, true);
    EXPECT_EQ(defaults().objectForKey(kWebViewPrivateBrowsingKey), fnd::Value(false));
    // With the allowing mask and the full mode the privacy switch is copied through, both on and
    // off.
    settings().setWiFiMode(RemoteOptions::kPrivateBrowsingAllowed);
    settings().setOtherPromotionsMode(RemoteOptions::kAllOptionsMode);
    announce(kPrivacyKey, true);
    EXPECT_EQ(defaults().objectForKey(kWebViewPrivateBrowsingKey), fnd::Value(true));
    announce(kPrivacyKey, false);
    EXPECT_EQ(defaults().objectForKey(kWebViewPrivateBrowsingKey), fnd::Value(false));
}

TEST_F(SettingsManagerTest, TheMiniPlayerBarFollowsItsSwitch) {
    // Records each value passed to the bar so that the order of calls can be checked.
    struct Bar : MusicBar {
        std::vector<bool> shown;
        void setMusicBarShown(bool on) override { shown.push_back(on); }
    } bar;
    settings();
    // No bar is installed yet, so this announcement must not record anything; only the two
    // announcements after the install arrive.
    announce(kMusicBarKey, true);  // no bar yet: nothing to tell
    Hook<MusicBar>::install(&bar);
    announce(kMusicBarKey, true);
    announce(kMusicBarKey, false);
    // The bar lives on this test's stack, so the hook is cleared before the bar goes away.
    Hook<MusicBar>::install(nullptr);
    EXPECT_EQ(bar.shown, (std::vector<bool>{true, false}));
}

// The application answers portrait only, as it does with the lock set to 1.
struct PortraitOnlyApplication : ui::ApplicationDelegate {
    std::optional<ui::InterfaceOrientationMask> applicationSupportedInterfaceOrientationsForWindow(
        ui::Application&, ui::Window*) override {
        return portraitOnly ? ui::kInterfaceOrientationMaskPortrait
                            : ui::kInterfaceOrientationMaskAll;
    }
    bool portraitOnly = false;
};

TEST_F(SettingsManagerTest, TheOrientationLockMakesAScreenComeAndGo) {
    auto& application = ui::Application::sharedApplication();
    // The application is shared across tests, so the launch delegate is saved here and put back at
    // the end.
    auto* const launched = application.delegate();
    PortraitOnlyApplication lockable;
    application.setDelegate(&lockable);
    showSettingsScreen();
    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::LandscapeLeft);
    ASSERT_TRUE(ui::isLandscape(application.statusBarOrientation()));
    // Switching the delegate to portrait only and announcing the lock makes the manager query
    // orientations again. The interface turns to portrait without any screen being presented.
    lockable.portraitOnly = true;
    announce(kOrientationLockKey, 1);
    // The platform asked again and turned the interface into what is allowed now.
    EXPECT_EQ(application.statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_FALSE(screen->presentedViewController());
    // The device is turned back to portrait so that later tests do not start in landscape.
    ui::Device::currentDevice().simulateOrientationChange(ui::DeviceOrientation::Portrait);
    application.setDelegate(launched);
}

// The passcode switch.

TEST_F(SettingsManagerTest, SwitchingThePasscodeOnAndCancellingLeavesTheSwitchOff) {
    showSettingsScreen();
    // The switch is already on in the defaults when announced. Cancelling the set screen must turn
    // it back off.
    defaults().setBoolForKey(true, kPasscodeKey);
    announce(kPasscodeKey, true);
    auto passcode = presentedPasscodeScreen();
    ASSERT_TRUE(passcode);
    EXPECT_EQ(passcode->mode(), PassCodeViewController::kModeSet);
    EXPECT_EQ(passcode->delegate(), &settings());
    EXPECT_EQ(screen->presentedViewController()->modalPresentationStyle(),
              ui::ModalPresentationStyle::FormSheet);
    // The right bar button of the passcode screen acts as Cancel here.
    passcode->navigationItem()->rightBarButtonItem()->simulateTap();  // Cancel
    time.runFor(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(defaults().boolForKey(kPasscodeKey));
}

TEST_F(SettingsManagerTest, APasscodeIsSetThenTurnedOffWithTheStoredCode) {
    showSettingsScreen();
    announce(kPasscodeKey, true);
    auto passcode = presentedPasscodeScreen();
    ASSERT_TRUE(passcode);
    // The code is typed twice with a pause, once to enter it and once to confirm. After that the
    // switch is on and the manager holds "2580", while nothing is written under kPasscodeVKey in
    // the defaults.
    passcode->inputTextField()->simulateTyping("2580");
    time.runFor(0.25);
    passcode->inputTextField()->simulateTyping("2580");
    time.runFor(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(defaults().boolForKey(kPasscodeKey));
    EXPECT_EQ(settings().getPasscodeString(), "2580");
    EXPECT_FALSE(defaults().hasValueForKey(kPasscodeVKey));

    // Turning it off and cancelling leaves it on.
    announce(kPasscodeKey, false);
    passcode = presentedPasscodeScreen();
    ASSERT_TRUE(passcode);
    EXPECT_EQ(passcode->mode(), PassCodeViewController::kModeTurnOff);
    EXPECT_EQ(passcode->passCodeForCompareString(), "2580");
    EXPECT_TRUE(passcode->isShowing());
    passcode->navigationItem()->rightBarButtonItem()->simulateTap();
    time.runFor(1);
    EXPECT_TRUE(defaults().boolForKey(kPasscodeKey));

    announce(kPasscodeKey, false);
    passcode = presentedPasscodeScreen();
    ASSERT_TRUE(passcode);
    // Typing the stored code once turns the switch off and clears the code the manager reports.
    passcode->inputTextField()->simulateTyping("2580");
    time.runFor(1);
    EXPECT_FALSE(defaults().boolForKey(kPasscodeKey));
    EXPECT_EQ(settings().getPasscodeString(), "");
}

// Identities and screens.

TEST_F(SettingsManagerTest, BrowserIdentitiesByKind) {
    // Kind 0 is a phone and kind 1 a tablet. Kinds 2 and 3 share one desktop string, and -1 gives
    // no value.
    EXPECT_EQ(SettingsManager::getUserAgent(0),
              "Mozilla/5.0 (iPhone; CPU iPhone OS 9_0 like Mac OS X) AppleWebKit/536.26 (KHTML, "
              "like Gecko) Version/6.0 Mobile/10B141 Safari/8536.25");
    EXPECT_EQ(SettingsManager::getUserAgent(1),
              "Mozilla/5.0 (iPad; CPU OS 9_0 like Mac OS X) AppleWebKit/536.26 (KHTML, like "
              "Gecko) Version/6.0 Mobile/10B141 Safari/8536.25");
    const std::string desktop =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.8; rv:21.0) Gecko/20100101 Firefox/21.0";
    EXPECT_EQ(SettingsManager::getUserAgent(2), desktop);
    EXPECT_EQ(SettingsManager::getUserAgent(3), desktop);
    EXPECT_FALSE(SettingsManager::getUserAgent(-1));
}

TEST_F(SettingsManagerTest, ChildPanesNamingTheHelpOrDiskSpaceScreenGetThem) {
    // A child row's OPTNViewControllerClass picks the screen. Help comes back in help mode, titled
    // Help.
    const auto help =
        std::dynamic_pointer_cast<HelpViewController>(settings().viewControllerForForSpecifier(
            OPTNSchemaRow(Dict{{"OPTNViewControllerClass", "HelpViewController"}})));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->mode(), HelpViewController::kModeHelp);
    EXPECT_EQ(help->title(), "Help");
    const auto disk = settings().viewControllerForForSpecifier(
        OPTNSchemaRow(Dict{{"OPTNViewControllerClass", "DiskSpaceViewController"}}));
    ASSERT_TRUE(std::dynamic_pointer_cast<DiskSpaceViewController>(disk));
    // The disk-space screen hides the bottom bar when pushed, and a passcode class yields nothing.
    EXPECT_TRUE(disk->hidesBottomBarWhenPushed());
    EXPECT_FALSE(settings().viewControllerForForSpecifier(
        OPTNSchemaRow(Dict{{"OPTNViewControllerClass", "PassCodeViewController"}})));
}

TEST_F(SettingsManagerTest, TheHelpScreenOpensAboveTheSettingsRootInTheSettingsTab) {
    screen = std::make_shared<OPTNAppSettingsViewController>();
    navigation = std::make_shared<ui::NavigationController>(screen);
    // The settings tab carries tag 6 and sits at index 1 behind the browser tab with tag 0.
    navigation->setTabBarItem(std::make_shared<ui::TabBarItem>("Settings", "", 6));
    auto browser = std::make_shared<ui::ViewController>();
    browser->setTabBarItem(std::make_shared<ui::TabBarItem>("Browser", "", 0));
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({browser, navigation});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    settings().setTabBarController(tabs);
    settings().setSettingsViewController(screen);
    // The extra pushed controller shows that help replaces everything above the settings root.
    navigation->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);

    settings().showHelpViewControllerWithMode(HelpViewController::kModeTutorials);
    // The tab switches at once, while the help screen only appears after the delay, as the second
    // entry on the stack.
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    time.runFor(1);
    const auto help =
        std::dynamic_pointer_cast<HelpViewController>(navigation->topViewController());
    ASSERT_TRUE(help);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(help->mode(), HelpViewController::kModeTutorials);
    EXPECT_EQ(help->title(), "Tutorials");
    // The tab controller belongs to this test, so the shared manager drops it here.
    settings().setTabBarController(nullptr);
}

}  // namespace
}  // namespace corvanella::test
