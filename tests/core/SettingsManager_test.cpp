/*
 * Checks three behaviours of the shared settings manager: picking a tab by its bar item's tag,
 * reading the passcode from user defaults, and resetting the file-sharing keys when the server
 * stops. The fixture holds a temporary home and virtual time beside references to the process-wide
 * manager and defaults, so every test works against the same shared objects while its files live
 * under that home.
 */
#include "core/SettingsManager.h"

#include <gtest/gtest.h>

#include "core/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {
namespace {

namespace ui = platform::ui;
using platform::fnd::UserDefaults;

class SettingsManagerTest : public ::testing::Test {
  protected:
    TempHome home;
    VirtualTime time;
    SettingsManager& settings = SettingsManager::sharedManager();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
};

TEST_F(SettingsManagerTest, ATagSelectsItsTabWhereverItStands) {
    ui::TabBarController tabs;
    settings.gotoTabBarItemWithTabBarController(6, tabs);  // no tabs: nothing to select
    EXPECT_EQ(tabs.selectedIndex(), ui::TabBarController::kNotFound);
    ui::TabBarController::Controllers controllers;
    // The tags 6, 0, 2, 1 sit at indices 0 to 3, so no tag equals its index: tag 1 is at index 3.
    for (const long tag : {6, 0, 2, 1}) {
        auto screen = std::make_shared<ui::ViewController>();
        screen->setTabBarItem(std::make_shared<ui::TabBarItem>("", "", tag));
        controllers.push_back(screen);
    }
    tabs.setViewControllers(controllers);
    struct Case {
        long tag;
        std::size_t selected;
    };
    // Each case starts from the previous selection: tags 5 and -1 match no item, so the selection
    // stays where the case before left it (3 after tag 1, 2 after tag 2).
    for (const Case c : {Case{6, 0}, Case{1, 3}, Case{5, 3}, Case{2, 2}, Case{-1, 2}}) {
        settings.gotoTabBarItemWithTabBarController(c.tag, tabs);
        EXPECT_EQ(tabs.selectedIndex(), c.selected) << "tag " << c.tag;
    }
}

TEST_F(SettingsManagerTest, ThePasscodeIsReadOnceTheSettingsScreenIsHandedOver) {
    // The key is set, but getPasscodeString stays empty until setSettingsViewController is called;
    // after that, removing the key empties the answer again.
    defaults.setStringForKey("1234", kPasscodeVKey);
    EXPECT_EQ(settings.getPasscodeString(), "");
    settings.setSettingsViewController(std::make_shared<ui::ViewController>());
    EXPECT_EQ(settings.getPasscodeString(), "1234");
    defaults.removeObjectForKey(kPasscodeVKey);
    EXPECT_EQ(settings.getPasscodeString(), "");
}

TEST_F(SettingsManagerTest, StoppingTheServerTurnsSharingOffOnlyWhenItWasOn) {
    struct Case {
        const char* mode;
        const char* modeAfter;
        const char* hintAfter;
    };
    // Modes "2" and "1" count as on: stopping sets the mode to "0" and clears the hint. With mode
    // "0" already off, the hint is left as it was.
    for (const Case c : {Case{"2", "0", ""}, Case{"1", "0", ""}, Case{"0", "0", "hint"}}) {
        defaults.setStringForKey(c.mode, kFileSharingKey);
        defaults.setStringForKey("hint", kFileSharingValueKey);
        settings.stopWifiServer();
        EXPECT_EQ(defaults.stringForKey(kFileSharingKey), c.modeAfter) << c.mode;
        EXPECT_EQ(defaults.stringForKey(kFileSharingValueKey), c.hintAfter) << c.mode;
    }
}

}  // namespace
}  // namespace corvanella::test
