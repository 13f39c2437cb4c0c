// The application delegate's activation, resign, background, foreground and termination, and
// the free-space check that each handled activation schedules.

#include <cmath>

#include "browser/BrowserViewController.h"
#include "browser/store/BookMarkManager.h"
#include "browser/store/HistoryManager.h"
#include "core/filestore/FileManager.h"
#include "core/hooks/DownloadEngine.h"
#include "core/names/AppDefaultsKeys.h"
#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/UtilitiesManager.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"
#include "shell/RootViewController.h"
#include "shell/ShellHooks.h"
#include "shell/VLAppDelegate.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Seconds after an activation: the free-space check, the update check on the first and on later
// activations, and the badge refresh.
constexpr double kFreeSpaceCheckDelay = 10.0;
constexpr double kFirstUpdateCheckDelay = 0.5;
constexpr double kLaterUpdateCheckDelay = 10.0;
constexpr double kBadgeRefreshDelay = 0.5;

// Names under which the delayed calls are scheduled; cancelling by the same name keeps at most one
// of each pending.
constexpr const char* kCheckFreeSpace = "checkFreeSpace";
constexpr const char* kCheckForVersionUpdate = "checkForVersionUpdate";

// The localized text ends with "(Exact free space", and the format adds " = <size>)", closing the
// bracket around the amount.
void showDiskAlmostFullAlert(std::int64_t freeBytes) {
    const std::string message = fnd::formatString(
        "%@ = %@)",
        {ui::localizedString("There is less than 100 MB space left on your device. Downloading "
                             "any more stuff could freeze/hang up your device.\n (Exact free "
                             "space"),
         FileManager::convertBytesToString(freeBytes)});
    std::make_shared<ui::AlertView>(ui::localizedString("Disk is almost Full"), message, nullptr,
                                    ui::localizedString("Ok"))
        ->show();
}

}  // namespace

// Handles only activations that follow applicationDidEnterBackground, which sets the flag cleared
// here.
void VLAppDelegate::applicationDidBecomeActive(ui::Application& application) {
    // An activation after a mere interruption (a call, a system alert) changes nothing.
    if (!appWasInBackGroundFlag_) return;
    appWasInBackGroundFlag_ = false;
    auto& loop = fnd::RunLoop::main();
    rescheduleAfterDelay(kCheckFreeSpace, kFreeSpaceCheckDelay, &VLAppDelegate::checkFreeSpace);
    application.beginReceivingRemoteControlEvents();
    // A pending update check is dropped before either branch may schedule another, so at most one
    // waits.
    loop.cancelPreviousPerformRequests(this, kCheckForVersionUpdate);

    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // The first handled activation checks 0.5 s later without condition and skips the passcode;
    // later ones check only when due.
    if (appJustStartedFlag_) {
        appJustStartedFlag_ = false;
        loop.performAfterDelay(this, kCheckForVersionUpdate, kFirstUpdateCheckDelay,
                               [this] { checkForVersionUpdate(); });
    } else {
        // Due at last check time plus interval, both in reference-date seconds. Last 1000 and
        // interval 86400 give 87400, so an activation at 90000 schedules a check 10 s later and
        // one at 50000 does not.
        const double due = defaults.doubleForKey(kNextUpdateIntervalKey) +
                           defaults.doubleForKey(kLastUpdateTimeKey);
        // A stored time that is no number is no reason never to check again.
        if (!std::isfinite(due) || due <= fnd::Date::now().timeIntervalSinceReferenceDate)
            loop.performAfterDelay(this, kCheckForVersionUpdate, kLaterUpdateCheckDelay,
                                   [this] { checkForVersionUpdate(); });
        if (passcodeIsSet()) {
            // Unless the movie player setting is 1, open movies are told to close before the
            // passcode screen is presented.
            if (defaults.integerForKey(kMoviePlayerKey) != 1)
                fnd::NotificationCenter::defaultCenter().postNotificationName(
                    kCloseMovieNotification);
            presentPassCodeViewController();
        }
    }

    // Badges are refreshed on every handled activation, first or later.
    loop.performAfterDelay(this, "refreshDownloadTabBadges", kBadgeRefreshDelay,
                           [] { downloadEngine().refreshDownloadTabBadges(); });
    // A set kShouldUpdateKey flag is cleared and written out at once.
    if (defaults.boolForKey(kShouldUpdateKey)) {
        defaults.setBoolForKey(false, kShouldUpdateKey);
        defaults.synchronize();
    }
}

// Runs on every resign, interruptions included. The bookmark, history and download stores are
// saved and badges refreshed before the root controller is told.
void VLAppDelegate::applicationWillResignActive(ui::Application& application) {
    BookMarkManager::sharedManager().savePlistsToDisk();
    HistoryManager::sharedManager().savePlistsToDisk();
    downloadEngine().savePlistsToDisk();
    downloadEngine().refreshDownloadTabBadges();
    rootViewController_->applicationWillResignActive(application);
    if (!passcodeIsSet()) return;
    // With a passcode set, the system is told not to use this session's snapshot at the next
    // launch, and the passcode screen is scheduled.
    application.ignoreSnapshotOnNextApplicationLaunch();
    presentPassCodeViewControllerAfterDelay();
}

void VLAppDelegate::applicationDidEnterBackground(ui::Application& application) {
    // Read by the next applicationDidBecomeActive to tell a return from the background from a mere
    // interruption.
    appWasInBackGroundFlag_ = true;
    auto& loop = fnd::RunLoop::main();
    // Pending free-space and update checks are dropped so they do not fire in the background; the
    // next handled activation schedules them again.
    loop.cancelPreviousPerformRequests(this, kCheckFreeSpace);
    loop.cancelPreviousPerformRequests(this, kCheckForVersionUpdate);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kAppWillEnterBackgroundNotification);
    downloadEngine().refreshDownloadTabBadges();
    browserViewController_->applicationDidEnterBackground(application);
    saveSelectedTabIndex();
    keepAlive_.applicationDidEnterBackground(application);
}

void VLAppDelegate::applicationWillEnterForeground(ui::Application& application) {
    // When keepAlive_ answers true on return, the Wi-Fi server is stopped. Any update alert is
    // dismissed either way.
    if (keepAlive_.applicationWillEnterForeground(application))
        SettingsManager::sharedManager().stopWifiServer();
    updateService_->dismissUpdateAlert();
}

// True while a download, a file operation, a ringtone creation or the Wi-Fi server is running; the
// checks stop at the first true one.
bool VLAppDelegate::doesAppRequireBackgroundSupport() {
    return downloadEngine().isDownloadingInProgress() ||
           FileUtilsManager::sharedInstance().isProcessing() ||
           UtilitiesManager::sharedInstance().isRingtoneCreationInProgress() ||
           SettingsManager::sharedManager().isWifiServerRunningFlag();
}

void VLAppDelegate::applicationWillTerminate(ui::Application&) {
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        kAppWillEnterBackgroundNotification);
    saveSelectedTabIndex();
    // The open tabs come back at the next start, as after a stay in the background.
    if (browserViewController_) browserViewController_->copyTabURLsToUserDefaults();
    downloadEngine().refreshDownloadTabBadges();
    // Downloads are paused before the stores are saved; the background path pauses nothing itself.
    downloadEngine().pauseAllActiveDownloads();
    BookMarkManager::sharedManager().savePlistsToDisk();
    HistoryManager::sharedManager().savePlistsToDisk();
    downloadEngine().savePlistsToDisk();
}

void VLAppDelegate::checkFreeSpace() {
    // Reads the disk on a detached thread, off the main thread; warnIfDiskAlmostFull brings the
    // alert back to the main run loop.
    fnd::Thread::detach([] { _checkFreeSpace(); }, "checkFreeSpace");
}

void VLAppDelegate::_checkFreeSpace() {
    warnIfDiskAlmostFull(FileManager::getTotalFreeDiskSpaceInBytes());
}

void VLAppDelegate::warnIfDiskAlmostFull(std::int64_t freeBytes) {
    // A failed reading warns of nothing.
    if (freeBytes < 0 || freeBytes >= kLowDiskSpaceBytes) return;
    // Reached only for a reading from zero up to just below kLowDiskSpaceBytes; the alert is
    // posted to the main run loop because this runs on the detached thread.
    fnd::RunLoop::main().post([freeBytes] { showDiskAlmostFullAlert(freeBytes); });
}

}  // namespace corvanella
