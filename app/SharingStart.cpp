/*
 * Turns a sharing mode on after start-up: an optional port is stored at once, then the main run
 * loop, 1.5 s later, stores the mode and posts the setting-changed notification with it, and 0.1 s
 * after that prints the port the server listens on.
 */
#include "app/SharingStart.h"

#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNSettingsStore.h"
#include "core/settings/SettingsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

// After the settings service's own set-up, 1.0 s after its creation at launch.
constexpr double kAfterStartUp = 1.5;
constexpr double kListenCheckDelay = 0.1;

}  // namespace

void turnOnSharingAfterStartUp(const std::string& mode, std::optional<std::uint16_t> port,
                               std::ostream& out) {
    if (port) SettingsManager::sharedManager().setWifiServerPort(*port);
    // The mode is captured as a copy, but out is captured by reference, so the stream must outlive
    // both delayed blocks.
    fnd::RunLoop::main().performBlockAfterDelay(kAfterStartUp, [mode, &out] {
        OPTNSettingsStore().setObjectForKey(mode, kFileSharingKey);
        fnd::NotificationCenter::defaultCenter().postNotificationName(
            kAppSettingChangedNotification, kFileSharingKey, {{kFileSharingKey, mode}});
        fnd::RunLoop::main().performBlockAfterDelay(kListenCheckDelay, [&out] {
            const auto listening = SettingsManager::sharedManager().wifiServerListeningPort();
            // A zero port prints nothing, and nothing checks again later.
            if (listening) out << "sharing on port " << listening << "\n" << std::flush;
        });
    });
}

}  // namespace corvanella
