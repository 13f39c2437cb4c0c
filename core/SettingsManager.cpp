#include "core/SettingsManager.h"

#include "core/SettingsKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"

namespace corvanella {

namespace {

using platform::fnd::UserDefaults;

// The one place the passcode is read from.
std::string storedPasscode() {
    return UserDefaults::standardUserDefaults().stringForKey(kPasscodeVKey).value_or("");
}

}  // namespace

SettingsManager& SettingsManager::sharedManager() {
    static SettingsManager* const instance = new SettingsManager();
    return *instance;
}

void SettingsManager::gotoTabBarItemWithTabBarController(
    long tag, platform::ui::TabBarController& tabBarController) {
    const auto& controllers = tabBarController.viewControllers();
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        if (controllers[i]->tabBarItem()->tag() != tag) continue;
        tabBarController.setSelectedIndex(i);
        return;
    }
}

std::string SettingsManager::getPasscodeString() const {
    if (!settingsViewController_) return "";
    return storedPasscode();
}

// The server is started only by a change of the sharing mode, which this manager does not
// handle yet, so no server of its own can be running here.
void SettingsManager::stopWifiServer() {
    auto& defaults = UserDefaults::standardUserDefaults();
    if (defaults.integerForKey(kFileSharingKey) <= 0) return;
    defaults.setStringForKey("0", kFileSharingKey);
    defaults.setStringForKey("", kFileSharingValueKey);
    defaults.synchronize();
}

}  // namespace corvanella
