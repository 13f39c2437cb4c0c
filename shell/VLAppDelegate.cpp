// The application delegate: launch, first run and upgrade, the delayed start-up steps, the
// passcode lock and tab selection. The rest of the life cycle is in VLAppDelegateLifeCycle.cpp,
// hand-overs and notifications in VLAppDelegateHandOver.cpp.

#include "shell/VLAppDelegate.h"

#include <exception>

#include "browser/BrowserViewController.h"
#include "core/filestore/FileManager.h"
#include "core/hooks/DownloadEngine.h"
#include "core/hooks/FilesTab.h"
#include "core/hooks/Hook.h"
#include "core/hooks/MusicBar.h"
#include "core/names/AppDefaultsKeys.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/FoundationAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "filemanager/FileUtilsManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/Utf8.h"
#include "shell/RootViewController.h"
#include "shell/ShellHooks.h"
#include "shell/VLTabBarController.h"
#include "shell/VLWindow.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

constexpr double kExtraInitializationDelay = 0.1;
constexpr double kMoreExtraInitializationDelay = 1.0;
constexpr double kPassCodeDelay = 0.1;

// The seed lists copied into the settings folder at the first start, in this order.
constexpr const char* kSeedLists[] = {"bookmarks", "downloads", "history"};

// Keys that an upgrade turns on when they were never stored.
constexpr const char* kUpgradeDefaultsOn[] = {kMovieSwipeKey, kBlockAdsKey, kAudioCtrlSeekKey,
                                              kDownloadErroNotfKey};

}  // namespace

// Cancels every delayed call still aimed at this delegate, so none runs on a destroyed object. The
// MusicBar and FilesTab hooks are cleared only while they still point at this delegate's objects;
// a hook installed by other code stays.
VLAppDelegate::~VLAppDelegate() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (globalMusicPlayer_ && Hook<MusicBar>::installed() == globalMusicPlayer_.get())
        Hook<MusicBar>::install(nullptr);
    // The Files screen is held as a plain view controller; it is compared with the hook only when
    // it implements FilesTab.
    if (auto* files = dynamic_cast<FilesTab*>(filesViewController_.get());
        files && Hook<FilesTab>::installed() == files)
        Hook<FilesTab>::install(nullptr);
}

bool VLAppDelegate::applicationDidFinishLaunchingWithOptions(
    ui::Application& application, const fnd::Value::Dictionary& launchOptions) {
    // Both flags are set before anything else, so the handlers that run after launch see this
    // start as a fresh launch.
    appJustStartedFlag_ = true;
    appWasInBackGroundFlag_ = true;
    // What a job left half-written when the last run ended goes before any job can start.
    fnd::removeJobTemporariesBelow(FileManager::getDocumentsFolderPath());
    // Only when not on iPad does the More list's navigation controller report to this delegate.
    if (!UtilitiesManager::sharedInstance().is_iPad())
        tabBarController_->moreNavigationController()->setDelegate(this);
    // Runs before the window and tab bar are assembled below, so the seed lists and the version
    // defaults are in place first.
    checkIfApplicationIsRunningForFirstTime();

    // The platform lets the tab bar controller appear only after launch, when it takes the mini
    // player bar from the job manager; here it appears at once, so the bar goes there first.
    FileUtilsManager::sharedInstance().setGlobalMusicPlayer(globalMusicPlayer_);
    Hook<MusicBar>::install(globalMusicPlayer_.get());
    // Touching view() loads the root screen's view before it becomes the base of the navigation
    // stack.
    rootViewController_->view();
    window_->setRootViewController(rootNavigationController_);
    window_->makeKeyAndVisible();
    // Pushed without animation right after the window shows, so the empty root screen is not seen.
    rootNavigationController_->pushViewControllerAnimated(tabBarController_, false);

    auto& settings = SettingsManager::sharedManager();
    settings.setTabBarController(tabBarController_);
    settings.setSettingsViewController(settingsViewController_);

    // Both steps go through rescheduleAfterDelay, so a second launch call replaces the pending
    // ones rather than adding more.
    rescheduleAfterDelay("doExtraInitializationAfterDelay", kExtraInitializationDelay,
                         &VLAppDelegate::doExtraInitializationAfterDelay);
    rescheduleAfterDelay("doSomeMoreExtraInitializationAfterDelay", kMoreExtraInitializationDelay,
                         &VLAppDelegate::doSomeMoreExtraInitializationAfterDelay);

    // When the launch came from a remote notification whose value is a dictionary, it is handled
    // at once as a received notification; any other value is ignored.
    const auto remote = launchOptions.find(ui::kApplicationLaunchOptionsRemoteNotificationKey);
    if (remote != launchOptions.end() && remote->second.dictionary())
        applicationDidReceiveRemoteNotification(application, *remote->second.dictionary());
    return true;
}

// Cancels by target and name, then schedules a lambda that calls the member pointer. Two calls
// 0.05 s apart with a 0.1 s delay leave one run, 0.1 s after the second call.
void VLAppDelegate::rescheduleAfterDelay(const char* name, double seconds,
                                         void (VLAppDelegate::*step)()) {
    auto& loop = fnd::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, name);
    loop.performAfterDelay(this, name, seconds, [this, step] { (this->*step)(); });
}

// The settings folder decides: missing means a first run (isNewUser creates it), present means a
// version check.
void VLAppDelegate::checkIfApplicationIsRunningForFirstTime() {
    if (fnd::FileManager::fileExistsAtPath(FileManager::getSettingsFolderPath()))
        checkApplicationVersion();
    else
        isNewUser();
}

void VLAppDelegate::isNewUser() {
    const std::string folder = FileManager::getSettingsFolderPath();
    fnd::FileManager::createDirectoryAtPath(folder, false);
    // Each list is copied to <settings folder>/<name>.plist, e.g. "bookmarks" becomes
    // bookmarks.plist. A list missing from the bundle is skipped silently; a failed copy is logged
    // and the loop goes on.
    for (const char* name : kSeedLists) {
        const auto resource = fnd::Bundle::mainBundle().pathForResource(name, "plist");
        if (!resource) continue;
        if (!fnd::FileManager::copyItemAtPath(*resource,
                                              fnd::formatString("%@/%@.plist", {folder, name})))
            fnd::logLine(
                fnd::formatString("plist (%@.xml) NOT Copied to Documents directory\n", {name}));
    }
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // Storing the running version means the next start takes the version check and finds no
    // upgrade.
    defaults.setStringForKey(UtilitiesManager::currentAppVersionString(), kAppVersionKey);
    defaults.synchronize();
}

void VLAppDelegate::checkApplicationVersion() {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    const auto stored = defaults.stringForKey(kAppVersionKey);
    const std::string running = UtilitiesManager::currentAppVersionString();
    // Nothing changes when no version was stored, it is empty, or isOlderVersionThan(stored,
    // running) does not hold.
    if (!stored || stored->empty() || !isOlderVersionThan(*stored, running)) return;
    defaults.setStringForKey(running, kAppVersionKey);
    defaults.setBoolForKey(false, kSkipAppUpdateKey);
    // Only keys never stored are turned on, so a setting the user turned off stays off.
    for (const char* key : kUpgradeDefaultsOn)
        if (!defaults.hasValueForKey(key)) defaults.setBoolForKey(true, key);
    if (defaults.boolForKey(kShouldUpdateKey)) defaults.setBoolForKey(false, kShouldUpdateKey);
    defaults.synchronize();
}

void VLAppDelegate::doExtraInitializationAfterDelay() {
    downloadEngine().setDownloadsViewController(downloadsViewController_);
    downloadEngine().setTabBarController(tabBarController_);
    // The lock is asked for only after the engine has the Downloads screen and the tab bar.
    if (passcodeIsSet()) presentPassCodeViewController();
}

void VLAppDelegate::doSomeMoreExtraInitializationAfterDelay() {
    // The flag is cleared once read. Only a saved index above 0 and below the tab count is
    // selected: with 5 tabs, 3 selects the fourth tab, while 0, -1 and 7 leave the current tab.
    if (skipTabBarIndexSelectionFlag_) {
        skipTabBarIndexSelectionFlag_ = false;
    } else {
        const auto index =
            fnd::UserDefaults::standardUserDefaults().integerForKey(kSelectedIndexKey);
        if (index > 0 &&
            static_cast<std::uint64_t>(index) < tabBarController_->viewControllers().size())
            tabBarController_->setSelectedIndex(static_cast<std::size_t>(index));
    }
    ui::Application::sharedApplication().registerUserNotificationSettings(
        {ui::kUserNotificationTypeBadge | ui::kUserNotificationTypeSound |
         ui::kUserNotificationTypeAlert});
}

// The passcode counts as set only when its length in code points equals kPasscodeLength; a shorter
// or longer stored string means no lock.
bool VLAppDelegate::passcodeIsSet() const {
    return ui::utf8::codePointCount(SettingsManager::sharedManager().getPasscodeString()) ==
           PassCodeViewController::kPasscodeLength;
}

// Unlike rescheduleAfterDelay, earlier requests are not cancelled, so two calls within 0.1 s run
// the delayed method twice; its mode check keeps the second from stacking a lock.
void VLAppDelegate::presentPassCodeViewController() {
    fnd::RunLoop::main().performAfterDelay(this, "presentPassCodeViewControllerAfterDelay",
                                           kPassCodeDelay,
                                           [this] { presentPassCodeViewControllerAfterDelay(); });
}

void VLAppDelegate::presentPassCodeViewControllerAfterDelay() {
    try {
        // Falls back to the tab bar controller when the window has no root; with neither, nothing
        // is shown.
        std::shared_ptr<ui::ViewController> host =
            window_ ? window_->rootViewController() : nullptr;
        if (!host) host = tabBarController_;
        if (!host) return;
        // The lock goes on top of whatever shows. The passcode screens of the settings (set,
        // turn off) are no lock: their Cancel would open the application without the code.
        while (auto presented = host->presentedViewController()) host = std::move(presented);
        // Only a navigation controller whose top screen is a PassCodeViewController in enter mode
        // counts as a lock already showing.
        auto* shown = dynamic_cast<ui::NavigationController*>(host.get());
        const auto* top =
            shown ? dynamic_cast<PassCodeViewController*>(shown->topViewController().get())
                  : nullptr;
        if (top && top->mode() == PassCodeViewController::kModeEnter) return;
        const auto lock = std::make_shared<PassCodeViewController>();
        const auto navigation = std::make_shared<ui::NavigationController>(lock);
        navigation->view();
        lock->view();
        lock->setDelegate(this);
        lock->setPassCodeForCompareString(SettingsManager::sharedManager().getPasscodeString());
        lock->setMode(PassCodeViewController::kModeEnter);
        if (UtilitiesManager::sharedInstance().is_iPad())
            lock->view()->setBackgroundColor(ui::Color::lightGrayColor());
        _presentModalViewControllerAnimated(*host, navigation, false);
    } catch (const std::exception& failure) {
        // Any std::exception thrown while building or presenting the lock becomes an alert with
        // its message instead of leaving this method.
        std::make_shared<ui::AlertView>(
            ui::localizedString("Error"),
            fnd::formatString("%@:\n%@",
                              {ui::localizedString("An error occurred"), failure.what()}),
            nullptr, ui::localizedString("Ok"))
            ->show();
    }
}

void VLAppDelegate::passCodeViewControllerDissmissedWithPasscode(PassCodeViewController& controller,
                                                                 const std::string& passcode) {
    // The lock closes only for a non-empty code equal to the stored one; with "1234" stored,
    // "1243" leaves it up.
    if (passcode.empty() || passcode != SettingsManager::sharedManager().getPasscodeString())
        return;
    _dismissModalViewControllerAnimated(controller, true);
}

// Tags 0, 1, 2 and 6 load the browser, Downloads, Files and settings screens; any other tag loads
// nothing but is still passed on to select the tab.
void VLAppDelegate::selectTabWithTag(long tag) {
    std::shared_ptr<ui::ViewController> screen;
    switch (tag) {
        case 0:
            screen = browserViewController_;
            break;
        case 1:
            screen = downloadsViewController_;
            break;
        case 2:
            screen = filesViewController_;
            break;
        case 6:
            screen = settingsViewController_;
            break;
        default:
            break;
    }
    if (screen) screen->view();
    SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(tag, *tabBarController_);
}

void VLAppDelegate::saveSelectedTabIndex() {
    const std::size_t index = tabBarController_->selectedIndex();
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // No selection is saved as -1, which the delayed start-up step ignores because it needs an
    // index above 0.
    defaults.setIntegerForKey(
        index == ui::TabBarController::kNotFound ? -1 : static_cast<std::int64_t>(index),
        kSelectedIndexKey);
    defaults.synchronize();
}

void VLAppDelegate::revealInFilesTabAfterDelay(const std::shared_ptr<FileItem>& item) {
    // Does nothing while no FilesTab hook is installed.
    if (auto* files = Hook<FilesTab>::installed()) files->revealItemShouldPopOut(item, true);
}

void VLAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application&, const fnd::Value::Data& token) {
    updateService_->didRegisterForRemoteNotificationsWithDeviceToken(token);
}

}  // namespace corvanella
