/*
 * Gives each settings-screen test a fresh defaults store and settings manager, a temporary home
 * holding the settings bundle, and the notifications posted while it runs. A test writes its
 * schema files with writeSchema, then calls show, which puts a new screen inside a navigation
 * controller as the window's root and runs zero virtual seconds. cell and tapRow scroll a row into
 * view and lay the window out before reading or tapping it. The destructor closes overlays,
 * removes the observer and restores the main bundle's resource path.
 */
#pragma once
// A settings screen on a window, inside its navigation controller, with the main bundle pointed
// at a settings bundle that a test writes, and every "kAppSettingChanged" written down.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNAppSettingsViewController.h"
#include "core/settings/SettingsManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "tests/support/ShownOnScreen.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace corvanella::test {

using Specifiers = platform::fnd::Value::Array;
using Dict = platform::fnd::Value::Dictionary;

// Builds one group entry for a schema's specifier list; FooterText is added only for a non-empty
// footer, so group("A") holds just Type and Title.
inline platform::fnd::Value group(std::string title, std::string footer = {}) {
    Dict d{{"Type", "PSGroupSpecifier"}, {"Title", std::move(title)}};
    if (!footer.empty()) d["FooterText"] = std::move(footer);
    return d;
}

class SettingsScreenFixture : public ::testing::Test {
  protected:
    // The resource path is read here, before any writeSchema can change it, so the destructor can
    // put it back.
    SettingsScreenFixture()
        : originalResources_(platform::fnd::Bundle::mainBundle().resourcePath()) {
        platform::fnd::UserDefaults::resetStandardUserDefaults();
        // Made once per process: made again, when first asked for, in this case's home.
        SettingsManager::resetForTesting();
        // The observer is keyed by this fixture's address, which is what the destructor passes to
        // removeObserver; each notification is copied into changes in the order posted.
        platform::fnd::NotificationCenter::defaultCenter().addObserver(
            this, kAppSettingChangedNotification,
            [this](const platform::fnd::Notification& n) { changes.push_back(n); });
    }
    ~SettingsScreenFixture() override {
        // Runs in the destructor body, so the window and screen members, destroyed only after it,
        // still exist while overlays close.
        closeShownOverlays();
        platform::fnd::NotificationCenter::defaultCenter().removeObserver(this);
        // Without this, later tests would read a bundle folder inside this test's temporary home.
        platform::fnd::Bundle::mainBundle().setResourcePath(originalResources_);
    }

    // Writes a schema file into the test's settings bundle.
    void writeSchema(const std::string& file, Specifiers specifiers) {
        const auto folder = home.path() / "resources" / "Settings.bundle";
        std::filesystem::create_directories(folder);
        // A false result counts as success here; on failure the fatal assertion returns from this
        // method before the resource path changes.
        ASSERT_FALSE(platform::fnd::writePropertyListToFile(
            (folder / (file + ".plist")).string(),
            Dict{{"PreferenceSpecifiers", std::move(specifiers)}}));
        // Every call sets the same folder, so several schema files written in a row end up in one
        // bundle.
        platform::fnd::Bundle::mainBundle().setResourcePath((home.path() / "resources").string());
    }

    void show() {
        // Each call makes a new screen and navigation controller, replacing any earlier pair as
        // the window's root.
        screen = std::make_shared<OPTNAppSettingsViewController>();
        navigation = std::make_shared<platform::ui::NavigationController>(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Zero virtual seconds lets work queued while the window appeared run before the test
        // looks at the screen.
        time.runFor(0);
    }

    // Only valid after show; screen is null until then.
    platform::ui::TableView& table() { return *screen->mainTableView(); }

    // The cell of a row, scrolled into view and laid out.
    template <class Cell = platform::ui::TableViewCell>
    std::shared_ptr<Cell> cell(std::size_t section, std::size_t row) {
        const platform::ui::IndexPath path{section, row};
        // Scrolling without animation and laying out the window lets the row's cell exist and be
        // sized before it is read; the cast gives null when the cell is not a Cell.
        table().scrollToRowAtIndexPathAtScrollPositionAnimated(
            path, platform::ui::TableViewScrollPosition::Top, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(table().cellForRowAtIndexPath(path));
    }

    bool tapRow(std::size_t section, std::size_t row) {
        // Called only for its scroll and layout, so the tap lands on a row that is on screen.
        cell(section, row);
        return table().simulateTapOnRowAtIndexPath({section, row});
    }

    TempHome home;
    VirtualTime time;
    std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::shared_ptr<OPTNAppSettingsViewController> screen;
    // Starts empty in each test.
    std::vector<platform::fnd::Notification> changes;

  private:
    std::string originalResources_;
};

}  // namespace corvanella::test
