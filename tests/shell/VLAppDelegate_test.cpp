// Launch, first run and upgrade, and the delayed start-up steps.

#include "shell/VLAppDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/hooks/Hook.h"
#include "core/hooks/MusicBar.h"
#include "core/names/AppDefaultsKeys.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "filemanager/FileUtilsManager.h"
#include "media/audio/GlobalMusicPlayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/uikit/NavigationController.h"
#include "shell/RootViewController.h"
#include "shell/VLWindow.h"
#include "tests/shell/ShellFixture.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using platform::fnd::Bundle;

// Read once from the bundle that runs the tests; the launch is expected to store exactly this
// string as the app version.
const std::string kRunningVersion = Bundle::mainBundle().version();

// Starts each case from a home with no settings folder, so the launch takes the first-start path:
// seed lists are copied, the version is stored and none of the new settings gets a value.
class FirstStartTest : public ShellTest {
  protected:
    FirstStartTest() : ShellTest(TempHome::Settings::Absent) {}
    // The cases that ship resources of their own give the shipped ones back.
    ~FirstStartTest() override { Bundle::mainBundle().setResourcePath(shippedResources_); }

  private:
    // Captured when the fixture is built, before a case points the bundle elsewhere, so the
    // destructor can put back the real resource folder.
    std::string shippedResources_ = Bundle::mainBundle().resourcePath();
};

TEST_F(FirstStartTest, SeedsTheSettingsFolderAndStoresTheVersion) {
    // The seed lists without a settings schema, so that the settings keep no value but what
    // this step gives them.
    const auto resources = home.path() / "resources";
    // Builds a private resource folder holding copies of the three shipped seed lists and points
    // the bundle at it, so the seeds the launch copies are exactly these files.
    fs::create_directories(resources);
    for (const char* name : {"bookmarks", "downloads", "history"})
        fs::copy_file(*Bundle::mainBundle().pathForResource(name, "plist"),
                      resources / (std::string(name) + ".plist"));
    Bundle::mainBundle().setResourcePath(resources.string());
    launch();
    for (const char* name : {"bookmarks", "downloads", "history"}) {
        // Resolved after the launch, this finds the copy in the private folder, which is the same
        // file the launch read.
        const auto seed = Bundle::mainBundle().pathForResource(name, "plist");
        ASSERT_TRUE(seed);
        const auto copy = home.settings() / (std::string(name) + ".plist");
        ASSERT_TRUE(fs::is_regular_file(copy)) << name;
        EXPECT_EQ(TempHome::readFile(copy), TempHome::readFile(*seed)) << name;
    }
    // The running version is stored after the copy, while the settings that an upgrade turns on
    // get no value here, unlike in the upgrade cases below.
    EXPECT_EQ(defaults().stringForKey(kAppVersionKey), kRunningVersion);
    for (const char* key : {kMovieSwipeKey, kBlockAdsKey, kAudioCtrlSeekKey, kDownloadErroNotfKey})
        EXPECT_FALSE(defaults().hasValueForKey(key)) << key;
}

// Only the history seed is present; the launch copies it, skips the two missing ones without
// creating files for them, and still stores the version.
TEST_F(FirstStartTest, MissingSeedsAreSkippedAndTheOthersCopied) {
    const auto resources = home.path() / "resources";
    fs::create_directories(resources);
    fs::copy_file(*Bundle::mainBundle().pathForResource("history", "plist"),
                  resources / "history.plist");
    Bundle::mainBundle().setResourcePath(resources.string());
    launch();
    EXPECT_FALSE(fs::exists(home.settings() / "bookmarks.plist"));
    EXPECT_FALSE(fs::exists(home.settings() / "downloads.plist"));
    EXPECT_TRUE(fs::exists(home.settings() / "history.plist"));
    EXPECT_EQ(defaults().stringForKey(kAppVersionKey), kRunningVersion);
}

TEST_F(FirstStartTest, AFailedCopyIsOnlyLoggedAndTheVersionStillStored) {
    // A settings folder that cannot be made: a link to nowhere stands in its place.
    fs::create_directory_symlink(home.path() / "nowhere", home.settings());
    ::testing::internal::CaptureStderr();
    // Stderr is captured around the launch only, so the log holds just what this start wrote.
    launch();
    // The comma operator flushes the log before stderr is read, so buffered lines end up in the
    // captured text.
    const std::string log = (platform::fnd::flushLog(), testing::internal::GetCapturedStderr());
    // Each of the three seeds must leave its own failure line, in the exact form matched here.
    for (const char* name : {"bookmarks", "downloads", "history"})
        EXPECT_NE(log.find("plist (" + std::string(name) + ".xml) NOT Copied"), std::string::npos)
            << log;
    // The version is stored regardless of the copy failures.
    EXPECT_EQ(defaults().stringForKey(kAppVersionKey), kRunningVersion);
}

// Pairs a stored version string with whether the launch must treat it as older than the running
// version.
struct UpgradeCase {
    const char* stored;
    bool upgrades;
    // Prints the stored string in quotes so a failing case is named by its version, the empty one
    // included.
    friend void PrintTo(const UpgradeCase& c, std::ostream* out) { *out << '"' << c.stored << '"'; }
};

class UpgradeTest : public ShellTest, public ::testing::WithParamInterface<UpgradeCase> {};

// Both update flags are set beforehand so the test can see whether an upgrade clears them; ad
// blocking is stored as false to check that an upgrade keeps a value the user chose.
TEST_P(UpgradeTest, AnOlderStoredVersionTurnsOnTheNewSettingsOnlyWhereNoneIsStored) {
    defaults().setStringForKey(GetParam().stored, kAppVersionKey);
    defaults().setBoolForKey(true, kSkipAppUpdateKey);
    defaults().setBoolForKey(true, kShouldUpdateKey);
    defaults().setBoolForKey(false, kBlockAdsKey);  // the user turned it off
    launch();
    // Not an upgrade: the stored version and flags are left as they were and the new settings get
    // no value.
    if (!GetParam().upgrades) {
        EXPECT_EQ(defaults().stringForKey(kAppVersionKey), GetParam().stored);
        EXPECT_TRUE(defaults().boolForKey(kSkipAppUpdateKey));
        EXPECT_FALSE(defaults().hasValueForKey(kMovieSwipeKey));
        return;
    }
    EXPECT_EQ(defaults().stringForKey(kAppVersionKey), kRunningVersion);
    EXPECT_FALSE(defaults().boolForKey(kSkipAppUpdateKey));
    EXPECT_FALSE(defaults().boolForKey(kShouldUpdateKey));
    // The stored false survives, since the upgrade only sets keys that have no value yet.
    EXPECT_FALSE(defaults().boolForKey(kBlockAdsKey));
    for (const char* key : {kMovieSwipeKey, kAudioCtrlSeekKey, kDownloadErroNotfKey})
        EXPECT_TRUE(defaults().boolForKey(key)) << key;
    // An upgrade does not copy the seed lists into the settings folder.
    EXPECT_FALSE(std::filesystem::exists(home.settings() / "bookmarks.plist"));
}

// 0.0.9 and 0.1 count as older, while 0.1.0, 0.1.00, 0.10.0 and an empty stored version do not;
// the expected result for each comes from the parameter, not from a comparison made here.
INSTANTIATE_TEST_SUITE_P(StoredVersions, UpgradeTest,
                         ::testing::Values(UpgradeCase{"0.0.9", true}, UpgradeCase{"0.1", true},
                                           UpgradeCase{"0.1.0", false},
                                           UpgradeCase{"0.1.00", false},
                                           UpgradeCase{"0.10.0", false}, UpgradeCase{"", false}),
                         [](const auto& info) { return caseName(info.param.stored); });

TEST_F(ShellTest, LaunchAssemblesTheWindowAndHandsTheSharedObjectsOver) {
    launch();
    EXPECT_EQ(application().keyWindow(), delegate->window());
    const auto& root = delegate->rootNavigationController();
    EXPECT_EQ(delegate->window()->rootViewController(), root);
    // The root navigation holds the root screen and then the tab controller, in that order.
    ASSERT_EQ(root->viewControllers().size(), 2u);
    EXPECT_EQ(root->viewControllers()[0], delegate->rootViewController());
    EXPECT_EQ(root->viewControllers()[1], tabs);

    std::vector<long> tags;
    for (const auto& tab : tabs->viewControllers()) tags.push_back(tab->tabBarItem()->tag());
    // Tags follow the tab order but are not the tab indices: the fourth tab carries 6 and the
    // fifth 3.
    EXPECT_EQ(tags, (std::vector<long>{0, 1, 2, 6, 3}));
    EXPECT_EQ(selectedTag(), 0);

    // The launch hands one music player to the file manager, installs it as the music bar hook and
    // adds it to the tab controller's view, so all three refer to the same object.
    EXPECT_EQ(FileUtilsManager::sharedInstance().globalMusicPlayer(),
              delegate->globalMusicPlayer());
    EXPECT_EQ(Hook<MusicBar>::installed(), delegate->globalMusicPlayer().get());
    EXPECT_EQ(delegate->globalMusicPlayer()->superview(), tabs->view());
    EXPECT_EQ(SettingsManager::sharedManager().tabBarController(), tabs);
    EXPECT_EQ(SettingsManager::sharedManager().settingsViewController(),
              delegate->settingsViewController());
    // The delegate answers for both the tab controller and its More navigation.
    EXPECT_EQ(tabs->delegate(), delegate);
    EXPECT_EQ(tabs->moreNavigationController()->delegate(), delegate);
}

TEST_F(ShellTest, TheDownloadEngineGetsItsScreenAndTheTabBarAfterATenthOfASecond) {
    launch();
    // Calls made during the launch itself are cleared so only the delayed ones are counted.
    calls.clear();
    // Halfway there nothing has run; both calls, screen first, come due together at 0.1 seconds.
    time.runFor(0.05);
    EXPECT_TRUE(calls.empty());
    time.runFor(0.05);
    EXPECT_EQ(calls, (Calls{"downloads screen Downloads", "downloads tab bar"}));
}

// A saved tab index and the index expected to be selected after the delayed selection.
struct SavedTabCase {
    std::int64_t saved;
    std::size_t selected;
    friend void PrintTo(const SavedTabCase& c, std::ostream* out) { *out << c.saved; }
};

class SavedTabTest : public ShellTest, public ::testing::WithParamInterface<SavedTabCase> {};

TEST_P(SavedTabTest, TheSavedPositionIsSelectedAfterOneSecondWhenItNamesALaterTab) {
    defaults().setIntegerForKey(GetParam().saved, kSelectedIndexKey);
    launch();
    // Until one second has passed the first tab stays selected, whatever was saved.
    time.runFor(0.99);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    time.runFor(0.01);
    EXPECT_EQ(tabs->selectedIndex(), GetParam().selected);
}

// With five tabs, saved values 2 to 4 are applied, while 0, a negative value and indices past the
// last tab (5, 99) leave tab 0 selected.
INSTANTIATE_TEST_SUITE_P(Positions, SavedTabTest,
                         ::testing::Values(SavedTabCase{2, 2}, SavedTabCase{3, 3},
                                           SavedTabCase{4, 4}, SavedTabCase{0, 0},
                                           SavedTabCase{-1, 0}, SavedTabCase{5, 0},
                                           SavedTabCase{99, 0}),
                         [](const auto& info) {
                             return caseName(std::to_string(info.param.saved));
                         });

TEST_F(ShellTest, TheApplicationRegistersForBadgeSoundAndAlertAfterOneSecond) {
    // A device token is set before launch so the remote registration that follows can succeed.
    application().setRemoteNotificationDeviceToken(platform::fnd::Value::Data{1, 2, 3});
    launch();
    // Nothing is registered at 0.99 seconds; the settings request goes out at the one-second mark.
    time.runFor(0.99);
    EXPECT_FALSE(application().currentUserNotificationSettings());
    time.runFor(0.01);
    ASSERT_TRUE(application().currentUserNotificationSettings());
    // The expected types value is the one the launch requests for the three kinds named in the
    // test.
    EXPECT_EQ(application().currentUserNotificationSettings()->types, 7u);
    time.runFor(0.01);  // the settings answer, then the remote registration's
    EXPECT_TRUE(application().isRegisteredForRemoteNotifications());
}

TEST_F(ShellTest, AFailedRemoteRegistrationIsLogged) {
    launch();
    ::testing::internal::CaptureStderr();
    // No device token is set here, so the registration that starts at one second fails; running to
    // 1.01 seconds includes the answer that follows the settings one.
    time.runFor(1.01);
    EXPECT_NE((platform::fnd::flushLog(), testing::internal::GetCapturedStderr())
                  .find("Error in registration. Error: "),
              std::string::npos);
    EXPECT_FALSE(application().isRegisteredForRemoteNotifications());
}

TEST_F(ShellTest, ALaunchByARemoteNotificationClearsTheBadge) {
    application().setApplicationIconBadgeNumber(5);
    // A launch option carrying a remote notification payload is enough to reset the badge during
    // launch.
    launch({{platform::ui::kApplicationLaunchOptionsRemoteNotificationKey,
             platform::fnd::Value::Dictionary{{"aps", "hello"}}}});
    EXPECT_EQ(application().applicationIconBadgeNumber(), 0);
}

TEST_F(ShellTest, AReceivedRemoteNotificationClearsTheBadge) {
    launch();
    // The badge is set after launch so only the received notification can have cleared it.
    application().setApplicationIconBadgeNumber(3);
    application().simulateRemoteNotification({{"aps", "hello"}});
    EXPECT_EQ(application().applicationIconBadgeNumber(), 0);
}

}  // namespace
}  // namespace corvanella::test
