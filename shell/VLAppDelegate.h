#pragma once
// The application delegate. The main interface file makes it with the window and the top-level
// screens; it then drives the system at fixed points of the process life:
//
//   launch        seed a first run (or adjust settings after an upgrade), assemble the window,
//                 root navigation and tab bar, hand the shared objects to the managers
//   0.1 s later   hand the Downloads screen and the tab bar to the download engine; the passcode
//                 lock follows 0.1 s after that when a passcode is set
//   1.0 s later   restore the tab saved at the last stay in the background (unless a hand-over
//                 or a tapped notification already chose one); register for notifications
//   activation    after launch or a stay in the background only: remote-control events, the
//                 free-space check 10 s later, badges 0.5 s later, the update check, the lock
//   resign        save the browser's and the engine's lists; the lock goes up at once
//   background    save the selected tab; "AppWillEnterBackground"
//   foreground    end the background task; sharing goes off when the background time ran out
//   terminate     save the selected tab and the open tabs, pause the downloads, save the lists
//
// It also routes URLs and files handed over by other applications and tapped notifications,
// answers the allowed orientations, and warns when the disk is almost full. The update service
// (UpdateService) and the background keep-alive (BackgroundKeepAlive) do their work in classes of
// their own. Main thread only, except the free-space reading, which runs on a worker of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/passcode/PassCodeViewController.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/UpdateService.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "shell/BackgroundKeepAlive.h"

namespace corvanella {

class BrowserViewController;
class FileItem;
class OPTNAppSettingsViewController;
class GlobalMusicPlayer;
class RootViewController;
class VLTabBarController;
class VLWindow;

// Bytes below which the disk counts as almost full (100 MiB).
inline constexpr std::int64_t kLowDiskSpaceBytes = 104'857'600;

class VLAppDelegate : public platform::fnd::Object,
                      public platform::ui::ApplicationDelegate,
                      public platform::ui::TabBarControllerDelegate,
                      public platform::ui::NavigationControllerDelegate,
                      public PassCodeViewControllerDelegate {
  public:
    ~VLAppDelegate() override;

    // Connected by the main interface file.
    const std::shared_ptr<VLWindow>& window() const { return window_; }
    void setWindow(std::shared_ptr<VLWindow> window) { window_ = std::move(window); }
    const std::shared_ptr<VLTabBarController>& tabBarController() const {
        return tabBarController_;
    }
    void setTabBarController(std::shared_ptr<VLTabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    const std::shared_ptr<platform::ui::NavigationController>& rootNavigationController() const {
        return rootNavigationController_;
    }
    void setRootNavigationController(std::shared_ptr<platform::ui::NavigationController> c) {
        rootNavigationController_ = std::move(c);
    }
    const std::shared_ptr<RootViewController>& rootViewController() const {
        return rootViewController_;
    }
    void setRootViewController(std::shared_ptr<RootViewController> controller) {
        rootViewController_ = std::move(controller);
    }
    const std::shared_ptr<BrowserViewController>& browserViewController() const {
        return browserViewController_;
    }
    void setBrowserViewController(std::shared_ptr<BrowserViewController> controller) {
        browserViewController_ = std::move(controller);
    }
    const std::shared_ptr<platform::ui::ViewController>& downloadsViewController() const {
        return downloadsViewController_;
    }
    void setDownloadsViewController(std::shared_ptr<platform::ui::ViewController> controller) {
        downloadsViewController_ = std::move(controller);
    }
    const std::shared_ptr<platform::ui::ViewController>& filesViewController() const {
        return filesViewController_;
    }
    void setFilesViewController(std::shared_ptr<platform::ui::ViewController> controller) {
        filesViewController_ = std::move(controller);
    }
    const std::shared_ptr<OPTNAppSettingsViewController>& settingsViewController() const {
        return settingsViewController_;
    }
    void setSettingsViewController(std::shared_ptr<OPTNAppSettingsViewController> controller) {
        settingsViewController_ = std::move(controller);
    }
    const std::shared_ptr<GlobalMusicPlayer>& globalMusicPlayer() const {
        return globalMusicPlayer_;
    }
    void setGlobalMusicPlayer(std::shared_ptr<GlobalMusicPlayer> player) {
        globalMusicPlayer_ = std::move(player);
    }

    // Shared with the background keep-alive (any thread).
    platform::ui::BackgroundTaskIdentifier backgroundTask() const {
        return keepAlive_.backgroundTask();
    }
    bool backgroundTimerExpiredFlag() const { return keepAlive_.backgroundTimerExpiredFlag(); }
    bool didSendResumeLocalNotificationFlag() const {
        return keepAlive_.didSendResumeLocalNotificationFlag();
    }
    void setDidSendResumeLocalNotificationFlag(bool flag) {
        keepAlive_.setDidSendResumeLocalNotificationFlag(flag);
    }
    // Whether a download, a file job, a ringtone encoding or the Wi-Fi server is running (any
    // thread).
    static bool doesAppRequireBackgroundSupport();

    // The update service's client, with the update alert it shows and the notice's "data".
    const std::shared_ptr<UpdateService>& updateService() const { return updateService_; }
    const std::shared_ptr<platform::ui::AlertView>& alertView() const {
        return updateService_->alertView();
    }
    const std::optional<std::string>& versionData() const { return updateService_->versionData(); }
    bool appJustStartedFlag() const { return appJustStartedFlag_; }
    bool appWasInBackGroundFlag() const { return appWasInBackGroundFlag_; }
    bool skipTabBarIndexSelectionFlag() const { return skipTabBarIndexSelectionFlag_; }

    // The platform's entry points.
    bool applicationDidFinishLaunchingWithOptions(
        platform::ui::Application& application,
        const platform::fnd::Value::Dictionary& launchOptions) override;
    void applicationDidBecomeActive(platform::ui::Application& application) override;
    void applicationWillResignActive(platform::ui::Application& application) override;
    void applicationDidEnterBackground(platform::ui::Application& application) override;
    void applicationWillEnterForeground(platform::ui::Application& application) override;
    void applicationWillTerminate(platform::ui::Application& application) override;
    bool applicationOpenURLSourceApplicationAnnotation(
        platform::ui::Application& application, const std::string& url,
        const std::string& sourceApplication, const platform::fnd::Value& annotation) override;
    std::optional<platform::ui::InterfaceOrientationMask>
    applicationSupportedInterfaceOrientationsForWindow(platform::ui::Application& application,
                                                       platform::ui::Window* window) override;
    void applicationDidReceiveLocalNotification(
        platform::ui::Application& application,
        const platform::ui::LocalNotification& notification) override;
    void applicationDidReceiveRemoteNotification(
        platform::ui::Application& application,
        const platform::fnd::Value::Dictionary& userInfo) override;
    void applicationDidRegisterUserNotificationSettings(
        platform::ui::Application& application,
        const platform::ui::UserNotificationSettings& settings) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(
        platform::ui::Application& application, const platform::fnd::Error& error) override;
    void tabBarControllerDidSelectViewController(platform::ui::TabBarController& tabBarController,
                                                 platform::ui::ViewController& selected) override;
    // The More list's navigation controller.
    void navigationControllerWillShowViewControllerAnimated(
        platform::ui::NavigationController& navigationController,
        platform::ui::ViewController& shown, bool animated) override;
    void passCodeViewControllerDissmissedWithPasscode(PassCodeViewController& controller,
                                                      const std::string& passcode) override;

    // First run and upgrade.
    void checkIfApplicationIsRunningForFirstTime();
    void isNewUser();
    void checkApplicationVersion();

    // The delayed start-up steps.
    void doExtraInitializationAfterDelay();
    void doSomeMoreExtraInitializationAfterDelay();

    // The lock: 0.1 s later, or now.
    void presentPassCodeViewController();
    void presentPassCodeViewControllerAfterDelay();

    void revealInFilesTabAfterDelay(const std::shared_ptr<FileItem>& item);

    // Starts the free-space reading on a worker of its own.
    void checkFreeSpace();
    // Worker: reads the free space and warns when the disk is almost full.
    static void _checkFreeSpace();
    // Any thread: below kLowDiskSpaceBytes of `freeBytes` (a reading; negative when the space
    // could not be read), asks the main thread, without waiting, to show the warning.
    static void warnIfDiskAlmostFull(std::int64_t freeBytes);

    // The update service (the work is UpdateService's): a check on a worker of its own, the
    // saved interval, the update alert, the device identifier, the product's store page, and the
    // push token's registration.
    void checkForVersionUpdate() { updateService_->checkForVersionUpdate(); }
    void _updateNotificationDone(const std::string& uTime) {
        updateService_->_updateNotificationDone(uTime);
    }
    void showUpdateAlertViewAfterDelay(const platform::fnd::Value& response) {
        updateService_->showUpdateAlertViewAfterDelay(response);
    }
    static std::string customUdid() { return UpdateService::customUdid(); }
    static std::string appItunesAppStoreLink() { return UpdateService::appItunesAppStoreLink(); }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
        platform::ui::Application& application, const platform::fnd::Value::Data& token) override;

  private:
    // Loads the screen of the tab with `tag`, then selects that tab.
    void selectTabWithTag(long tag);
    bool passcodeIsSet() const;
    void saveSelectedTabIndex();
    // Cancels the pending call of that name and schedules it anew.
    void rescheduleAfterDelay(const char* name, double seconds, void (VLAppDelegate::*step)());
    void handleApplicationURL(const std::string& absoluteString);

    std::shared_ptr<VLWindow> window_;
    std::shared_ptr<VLTabBarController> tabBarController_;
    std::shared_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<RootViewController> rootViewController_;
    std::shared_ptr<BrowserViewController> browserViewController_;
    std::shared_ptr<platform::ui::ViewController> downloadsViewController_;
    std::shared_ptr<platform::ui::ViewController> filesViewController_;
    std::shared_ptr<OPTNAppSettingsViewController> settingsViewController_;
    std::shared_ptr<GlobalMusicPlayer> globalMusicPlayer_;

    bool appJustStartedFlag_ = false;
    bool appWasInBackGroundFlag_ = false;
    bool skipTabBarIndexSelectionFlag_ = false;
    BackgroundKeepAlive keepAlive_{
        &VLAppDelegate::doesAppRequireBackgroundSupport,
        [] { return SettingsManager::sharedManager().isWifiServerRunningFlag(); }};
    std::shared_ptr<UpdateService> updateService_ = std::make_shared<UpdateService>();
};

}  // namespace corvanella
