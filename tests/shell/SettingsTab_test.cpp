// The settings tab of the started application: the schema's panes on screen, and a switch that
// stores and announces its change.

#include <gtest/gtest.h>

#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNAppSettingsViewController.h"
#include "core/settings/OPTNSettingsCells.h"
#include "core/settings/SettingsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActionSheet.h"
#include "shell/VLWindow.h"
#include "tests/shell/ShellFixture.h"
#include "transfer/share/ShareActionSheet.h"

namespace corvanella::test {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// With no settings folder the home looks like a first installation: the fixture seeds nothing, and
// the start seeds the schema's defaults.
class SettingsTabTest : public ShellTest {
  protected:
    SettingsTabTest() : ShellTest(TempHome::Settings::Absent) {}
};

TEST_F(SettingsTabTest, TheTabShowsTheSchemaAndASwitchIsStoredAndAnnounced) {
    launch();
    time.runFor(1);
    const auto screen = delegate->settingsViewController();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->delegate(), &SettingsManager::sharedManager());
    EXPECT_FALSE(screen->showDoneButton());  // made by the main interface file

    const auto& controllers = tabs->viewControllers();
    // Starts at size() as a "not found" mark; the loop keeps the last tab whose item has tag 6,
    // and ASSERT_LT stops the case if none matched.
    std::size_t settingsTab = controllers.size();
    for (std::size_t i = 0; i < controllers.size(); ++i)
        if (controllers[i]->tabBarItem()->tag() == 6) settingsTab = i;
    ASSERT_LT(settingsTab, controllers.size());
    // Goes through the tab bar's tap path rather than setting the index.
    ASSERT_TRUE(tabs->simulateTabTap(settingsTab));
    time.runFor(1);
    auto& table = *screen->mainTableView();
    EXPECT_EQ(table.titleForHeaderInSection(0), "Browser");
    EXPECT_EQ(table.titleForHeaderInSection(OPTNAppSettingsViewController::kShareWifiSection),
              "Wi-Fi Sharing");
    const auto last = table.numberOfSections() - 1;
    // The last section's footer carries the free disk space text.
    EXPECT_NE(table.titleForFooterInSection(last)->find("Free Disk Space: "), std::string::npos);

    std::vector<fnd::Notification> changes;
    // The lambda holds changes by reference, so the observer is removed before changes goes out of
    // scope.
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kAppSettingChangedNotification,
        [&changes](const fnd::Notification& n) { changes.push_back(n); });
    // The settings reader maps the key to its row; a null result ends the case.
    const auto path = screen->settingsReader().indexPathForKey(kBlockAdsKey);
    ASSERT_TRUE(path);
    // Scrolls the row to the top, then forces layout so the table has a cell for it.
    table.scrollToRowAtIndexPathAtScrollPositionAnimated(*path, ui::TableViewScrollPosition::Top,
                                                         false);
    delegate->window()->layoutIfNeeded();
    const auto row = std::dynamic_pointer_cast<OPTNPSToggleSwitchSpecifierViewCell>(
        table.cellForRowAtIndexPath(*path));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->toggle()->on());  // seeded at the first start
    // One tap turns the switch off. It stores false under the key and posts exactly one change,
    // with the key as its object and the new value in userInfo under that key.
    ASSERT_TRUE(row->toggle()->simulateTap());
    EXPECT_FALSE(defaults().boolForKey(kBlockAdsKey));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].object, fnd::Value(kBlockAdsKey));
    EXPECT_EQ(changes[0].userInfo.at(kBlockAdsKey), fnd::Value(false));
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(SettingsTabTest, TellAFriendCarriesTheProductsOwnStoreLink) {
    launch();
    time.runFor(1);
    const auto screen = delegate->settingsViewController();
    // The manager selects the tab tagged 6, the settings tab, on the fixture's tab bar controller.
    SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(6, *tabs);
    time.runFor(1);
    // Tapping the tell-a-friend button presents the share sheet this case reads back.
    SettingsManager::sharedManager().settingsViewControllerButtonTappedForKey(*screen,
                                                                              kTellFriendKey);
    const auto sheet = std::dynamic_pointer_cast<ShareActionSheet>(ui::ActionSheet::visibleSheet());
    ASSERT_TRUE(sheet);
    // The same store address has to appear twice: as the shared item's URL and inside the anchor
    // of the HTML body.
    const std::string link = "https://store.corvanella.example/app/id1047118093";
    EXPECT_EQ(sheet->item().url(), link);
    EXPECT_EQ(sheet->item().customValueForKey("body"),
              "<div>Hey there!<p>Take a minute and check out <a rel=\"nofollow\" "
              "target=\"_blank\" href=\"" +
                  link +
                  "\">Corvanella PLUS</a> in the iTunes AppStore.<br><br>I am sure you will like "
                  "it!</p>");
    // The sheet is anchored at the tab bar.
    EXPECT_EQ(sheet->origin()->kind, ui::ActionSheet::Origin::Kind::TabBar);
    // Index -1 names no button, so the sheet is dismissed without choosing an action.
    sheet->dismissWithClickedButtonIndexAnimated(-1, false);
}

}  // namespace
}  // namespace corvanella::test
