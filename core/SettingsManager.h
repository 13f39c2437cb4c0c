#pragma once
// The settings service: the one object that turns changed settings into their effects and
// offers tab selection by tag, the stored passcode and the Wi-Fi sharing state to the rest of
// the system. So far it holds what the application shell uses: the tab bar controller and the
// settings screen handed over at launch, tab selection, the passcode and the return of sharing
// to off. Made on first use from any thread and kept to the end of the process; its operations
// belong to the main thread.

#include <memory>
#include <string>

namespace platform::ui {
class TabBarController;
class ViewController;
}  // namespace platform::ui

namespace corvanella {

class VLTabBarController;

class SettingsManager {
  public:
    static SettingsManager& sharedManager();

    const std::shared_ptr<VLTabBarController>& tabBarController() const {
        return tabBarController_;
    }
    void setTabBarController(std::shared_ptr<VLTabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    const std::shared_ptr<platform::ui::ViewController>& settingsViewController() const {
        return settingsViewController_;
    }
    void setSettingsViewController(std::shared_ptr<platform::ui::ViewController> controller) {
        settingsViewController_ = std::move(controller);
    }

    // Selects the first tab whose item carries `tag` (0 browser, 1 downloads, 2 files,
    // 6 settings); no such tab changes nothing.
    void gotoTabBarItemWithTabBarController(long tag,
                                            platform::ui::TabBarController& tabBarController);

    // The stored passcode, or "" when none is stored or the settings screen has not been handed
    // over yet.
    std::string getPasscodeString() const;

    // Sharing returns to off: a running server stops, and a sharing mode above 0 becomes "0"
    // with an empty connection hint.
    void stopWifiServer();

  private:
    SettingsManager() = default;

    std::shared_ptr<VLTabBarController> tabBarController_;
    std::shared_ptr<platform::ui::ViewController> settingsViewController_;
};

}  // namespace corvanella
