#pragma once
// The settings service: the one object that turns each changed setting into its effect
// elsewhere (a notification to the file list, the browser or the download queue, the mini
// player bar, the passcode screen, the private-browsing preference), answers the settings
// screen's action rows and child panes, seeds the user defaults from the settings schema on the
// first start, and holds the remote options. It also offers the browser identities, tab
// selection by tag, the stored passcode and the help screen in the settings tab.
//
// Made on first use from any thread and kept to the end of the process (tests may have it made
// anew, as at another start of the program, in the home then in place); its operations belong
// to the main thread, except logevent (any thread) and the sharing-address notification.
// Sharing: until the Wi-Fi server is wired in, no server runs; sharing returns to off at every
// start and when the background time ran out.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/hooks/WifiSharing.h"
#include "core/passcode/PassCodeViewController.h"
#include "core/settings/OPTNAppSettingsViewController.h"
#include "core/settings/RemoteOptions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/AlertView.h"

namespace platform::ui {
class TabBarController;
class ViewController;
}  // namespace platform::ui

namespace corvanella {

// The server-error alert's tag.
inline constexpr long kWifiServerErrorAlertTag = 1;

class SettingsManager : public OPTNSettingsDelegate,
                        public platform::ui::AlertViewDelegate,
                        public platform::ui::ActionSheetDelegate,
                        public PassCodeViewControllerDelegate {
  public:
    static SettingsManager& sharedManager();
    // Tests: the next sharedManager() makes a new manager, which seeds and sets up from the home
    // and defaults then in place. No screen, server or other thread may still use the old one.
    static void resetForTesting();

    // The remote option test: see RemoteOptions. Any thread.
    static bool logevent(std::int64_t bit);
    // Diagnostic hooks; they do nothing.
    static void logEvent(std::string_view) {}
    static void logEventWithParameters(std::string_view, const platform::fnd::Value::Dictionary&) {}
    static void logErrorMessageException(std::string_view, std::string_view, std::string_view) {}

    // Handed over at launch; the settings screen's delegate becomes this object.
    const std::shared_ptr<platform::ui::TabBarController>& tabBarController() const {
        return tabBarController_;
    }
    void setTabBarController(std::shared_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    const std::shared_ptr<OPTNAppSettingsViewController>& settingsViewController() const {
        return settingsViewController_;
    }
    void setSettingsViewController(std::shared_ptr<OPTNAppSettingsViewController> controller);

    // The browser identity for a kind (0 phone, 1 tablet, 2 and up desktop); none below 0.
    static std::optional<std::string> getUserAgent(long kind);

    // Selects the first tab whose item carries `tag` (0 browser, 1 downloads, 2 files,
    // 6 settings); no such tab changes nothing.
    void gotoTabBarItemWithTabBarController(long tag,
                                            platform::ui::TabBarController& tabBarController);

    // The stored passcode, or "" when none is stored or the settings screen has not been handed
    // over yet.
    std::string getPasscodeString() const;

    // The help screen in the settings tab, above the settings' root.
    void showHelpViewControllerWithMode(int mode);
    // Posts "OpenExternalURL": the browser opens the address in a tab.
    static void openURLStringInBrowser(const std::string& url);

    // Wi-Fi sharing (SettingsManagerWifi.cpp). The server object, made once and configured
    // (port 8080, the Documents folder as root) but not started.
    void startUp_Wifi();
    // Sharing returns to off: a running server stops, and a sharing mode above 0 becomes "0"
    // with an empty connection hint.
    void stopWifiServer();
    // Any thread.
    bool isWifiServerRunningFlag() const;
    // The port to serve on (before sharing is turned on); 0 takes a free port.
    void setWifiServerPort(std::uint16_t port) { wifiServerPort_ = port; }
    // The IPv4 address to listen on; empty (the default) for every interface.
    void setWifiServerInterface(std::string address) { wifiServerInterface_ = std::move(address); }
    // The port the running server listens on, 0 when none runs.
    std::uint16_t wifiServerListeningPort() const;
    // Observer of "LocalhostAdressesResolved", on the lookup's background thread.
    void localhostAdressesResolvedNotification(const platform::fnd::Notification& notification);

    // Remote options, as the update service hands them over (main thread).
    void setWiFiMode(std::int64_t mask);
    void setOtherPromotionsMode(std::int64_t mode);
    std::int64_t wifiMode() const { return remoteOptions_.wifiMode(); }
    std::int64_t otherPromtionsMode() const { return remoteOptions_.otherPromtionsMode(); }
    // Includes the Documents folder in backups exactly when option 0x8000 answers YES.
    void checkAndSetDataBackupStatus();

    // The first-start seeding from a schema file of the settings bundle.
    void loadDefaulValuesForSettingsFile(const std::string& file);
    // 1.0 s after creation: sharing back to off, the backup setting applied.
    void lazySetup();

    // Observer of "kAppSettingChanged".
    void settingChangedNotification(const platform::fnd::Notification& notification);

    // The settings screen's delegate.
    void settingsViewControllerDidEnd(OPTNAppSettingsViewController&) override {}
    void settingsViewControllerButtonTappedForKey(OPTNAppSettingsViewController& sender,
                                                  const std::string& key) override;
    std::shared_ptr<platform::ui::ViewController> viewControllerForForSpecifier(
        const OPTNSchemaRow& specifier) override;

    // Answers of its sheets and alerts.
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet,
                                              long index) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

    // The passcode screen's results.
    void passCodeViewControllerCancelled(PassCodeViewController& controller) override;
    void passCodeViewControllerDissmissedWithPasscode(PassCodeViewController& controller,
                                                      const std::string& passcode) override;

    // The tell-a-friend share sheet, and its HTML body for a store link.
    void showTellAFriendShareActionSheet();
    static std::string tellAFriendHTMLBody(const std::string& storeLink);

  private:
    SettingsManager() = default;
    ~SettingsManager() override;
    void setup();
    // The settings screen's store (also before the screen is handed over).
    OPTNSettingsStore& settingsStore() const;
    void presentPassCodeViewControllerForSwitch(bool on);
    void reloadSettingsScreen();
    void showSheet(platform::ui::ActionSheet& sheet, OPTNAppSettingsViewController& sender);

    void sharingModeChanged(std::int64_t mode);
    void wifiServerErrorAnswered();

    std::shared_ptr<platform::ui::TabBarController> tabBarController_;
    std::shared_ptr<OPTNAppSettingsViewController> settingsViewController_;
    RemoteOptions remoteOptions_;
    // Made on the main thread once; read from any thread after the flag is set.
    std::unique_ptr<FileServer> httpServer_;
    std::atomic<bool> httpServerStartedFlag_{false};
    std::uint16_t wifiServerPort_ = FileServer::kDefaultPort;
    std::string wifiServerInterface_;
};

}  // namespace corvanella
