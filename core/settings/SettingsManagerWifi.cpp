// Wi-Fi sharing: the one file server, started, stopped and restarted as the sharing mode
// changes, and the connection hint the settings show once the device's address is known.

#include <cstdio>

#include "core/hooks/Hook.h"
#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNAppSettingsViewController.h"
#include "core/settings/SettingsManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// A restart gives the old connections a moment before the new server takes the port.
constexpr double kRestartDelay = 1.0;
// The pause between a successful start and the address lookup on a detached thread.
constexpr double kAddressLookupDelay = 0.5;

// Mode 2 runs the WebDAV server and gets the file-browser wording; every other mode gets the
// web-browser wording. The address replaces %@.
std::string connectionHint(std::int64_t mode, const std::string& address) {
    const char* pattern =
        mode == 2 ? "You may connect to this device using Finder(Mac) or Explorer Window(PC) by "
                    "entering:\n%@"
                  : "You may connect to this device using a web browser by entering:\n%@";
    return fnd::formatString(pattern, {address});
}

}  // namespace

// Creates the file server once, and the started flag makes later calls do nothing. When no Wi-Fi
// sharing hook is installed, neither the server nor the flag is set, so every use of httpServer_
// is guarded by that flag.
void SettingsManager::startUp_Wifi() {
    if (httpServerStartedFlag_) return;
    auto* sharing = Hook<WifiSharing>::installed();
    if (!sharing) return;
    httpServer_ = sharing->makeFileServer();
    httpServer_->setPort(wifiServerPort_);
    httpServerStartedFlag_ = true;
}

// The flag is tested first, so the server is never asked anything before it exists.
bool SettingsManager::isWifiServerRunningFlag() const {
    return httpServerStartedFlag_ && httpServer_->isRunning();
}

std::uint16_t SettingsManager::wifiServerListeningPort() const {
    return isWifiServerRunningFlag() ? httpServer_->listeningPort() : 0;
}

// Mode 0 turns sharing off, mode 2 starts the WebDAV server and any other mode of 1 or more starts
// the web page server. A running server is stopped and its hint cleared first. A restart then
// waits kRestartDelay with the settings screen locked, while turning sharing off or starting from
// idle runs the block at once. When a settings screen is held, the block unlocks it and pops its
// navigation stack.
void SettingsManager::sharingModeChanged(std::int64_t mode) {
    startUp_Wifi();
    double delay = 0;
    if (httpServerStartedFlag_ && httpServer_->isRunning()) {
        httpServer_->stop();
        settingsStore().setObjectForKey(std::string(), kFileSharingValueKey);
        if (mode >= 1) {
            if (settingsViewController_)
                settingsViewController_->view()->setUserInteractionEnabled(false);
            delay = kRestartDelay;
        }
    }
    fnd::RunLoop::main().performBlockAfterDelay(delay, [this, mode] {
        if (mode >= 1) {
            // When no server exists, this error is left untouched, so its text is what the error
            // alert shows in that case.
            fnd::Error error{"", 0, "File sharing is not part of this program", ""};
            const auto serverMode =
                mode == 2 ? FileServer::Mode::WebDAV : FileServer::Mode::WebPage;
            // Port and interface are set again right before each start, so the latest configured
            // values are used.
            if (httpServerStartedFlag_) {
                httpServer_->setPort(wifiServerPort_);
                httpServer_->setInterface(wifiServerInterface_);
            }
            if (httpServerStartedFlag_ && httpServer_->start(serverMode, &error)) {
                fnd::logLine(fnd::formatString("Started HTTP Server on port %d",
                                               {std::int64_t{httpServer_->listeningPort()}}));
                // The lookup runs off the main loop. Only localhostAdressesResolvedNotification
                // writes a hint that contains the address.
                fnd::RunLoop::main().performBlockAfterDelay(kAddressLookupDelay, [] {
                    fnd::Thread::detach(
                        [] {
                            if (auto* sharing = Hook<WifiSharing>::installed())
                                sharing->listLocalhostAddresses();
                        },
                        "address lookup");
                });
            } else {
                const auto alert = std::make_shared<ui::AlertView>(
                    ui::localizedString("Error"),
                    fnd::formatString("Error starting HTTP Server: %@",
                                      {error.localizedDescription}),
                    this, ui::localizedString("Ok"));
                // The tag sends this alert's answer to wifiServerErrorAnswered instead of the
                // title checks.
                alert->setTag(kWifiServerErrorAlertTag);
                alert->show();
            }
        }
        if (!settingsViewController_) return;
        settingsViewController_->view()->setUserInteractionEnabled(true);
        if (auto* navigation = settingsViewController_->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

void SettingsManager::localhostAdressesResolvedNotification(const fnd::Notification& notification) {
    fnd::logLine("localhostAdressesResolvedNotification:");
    const auto* addresses = notification.object.dictionary();
    if (!addresses) return;
    std::string address = notification.object["en0"].stringValue();
    if (address.empty()) address = notification.object["en1"].stringValue();
    std::string hint = "<no wifi>";
    if (!address.empty() && httpServerStartedFlag_) {
        // The configured port, or the one taken when the configuration asked for any.
        const std::int64_t port =
            httpServer_->port() ? httpServer_->port() : httpServer_->listeningPort();
        const std::string url = fnd::formatString("http://%@:%d", {address, port});
        hint = connectionHint(settingsStore().objectForKey(kFileSharingKey).integerValue(), url);
        // Printed and flushed at once as a "$info = ...$" line on standard output.
        std::printf("\n$info = %s$\n", hint.c_str());
        std::fflush(stdout);
    }
    settingsStore().setObjectForKey(hint, kFileSharingValueKey);
    // The section reload is posted to the main loop, and it is skipped if the settings screen is
    // gone by the time it runs.
    fnd::RunLoop::main().post([this] {
        if (settingsViewController_) settingsViewController_->reloadShareWifiSection();
    });
}

// A running server is stopped. The stored mode and hint are reset and synchronized only when a
// positive mode was saved, so a setting that is already off is left alone.
void SettingsManager::stopWifiServer() {
    if (isWifiServerRunningFlag()) httpServer_->stop();
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    if (defaults.integerForKey(kFileSharingKey) <= 0) return;
    defaults.setStringForKey("0", kFileSharingKey);
    defaults.setStringForKey("", kFileSharingValueKey);
    defaults.synchronize();
}

// Called for any answer to the server error alert: sharing is switched off in the settings, and
// the screen reloads to show it.
void SettingsManager::wifiServerErrorAnswered() {
    settingsStore().setObjectForKey(std::string("0"), kFileSharingKey);
    settingsStore().setObjectForKey(std::string(), kFileSharingValueKey);
    if (settingsViewController_) settingsViewController_->reload();
}

}  // namespace corvanella
