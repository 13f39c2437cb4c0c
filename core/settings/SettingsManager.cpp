// The settings service: creation and seeding, reactions to changed settings, tabs, the passcode,
// the help screen and the remote options. The action rows are in SettingsManagerActions.cpp.

#include "core/settings/SettingsManager.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "core/diskspace/DiskSpaceViewController.h"
#include "core/filestore/FileManager.h"
#include "core/help/HelpViewController.h"
#include "core/hooks/Hook.h"
#include "core/hooks/MusicBar.h"
#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/OPTNSettingsReader.h"
#include "core/updates/MakerSite.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Seconds between creation and lazySetup.
constexpr double kLazySetupDelay = 1.0;
constexpr long kSettingsTabTag = 6;

// The first of the user's preferred languages, from the locale settings of the environment.
std::string preferredLanguage() {
    // Takes the first non-empty variable in this order and keeps the part before any of ":_.@", so
    // "de_DE.UTF-8" gives "de" and "fr:en" gives "fr". The "C" and "POSIX" locales are passed
    // over, and "en" is the fallback.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of(":_.@"));
        if (!language.empty() && language != "C" && language != "POSIX") return language;
    }
    return "en";
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// --- Creation ---

namespace {

// Double-checked creation: the atomic pointer gives a lock-free path once the manager exists, and
// the mutex lets only one thread build it.
std::mutex sharedManagerMutex;
std::atomic<SettingsManager*> sharedManagerInstance{nullptr};

}  // namespace

SettingsManager& SettingsManager::sharedManager() {
    if (auto* made = sharedManagerInstance.load(std::memory_order_acquire)) return *made;
    const std::lock_guard lock(sharedManagerMutex);
    if (auto* made = sharedManagerInstance.load(std::memory_order_relaxed)) return *made;
    auto* manager = new SettingsManager();
    // setup() runs before the release store publishes the pointer, so a thread that reads it
    // without the lock sees a fully set-up manager. setup() runs under this non-recursive mutex
    // and must not call sharedManager().
    manager->setup();
    sharedManagerInstance.store(manager, std::memory_order_release);
    return *manager;
}

void SettingsManager::resetForTesting() {
    const std::lock_guard lock(sharedManagerMutex);
    // Deleting under the lock keeps a concurrent sharedManager() from handing out the old object;
    // the destructor removes its observers and any lazySetup still pending.
    delete sharedManagerInstance.exchange(nullptr);
}

SettingsManager::~SettingsManager() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

void SettingsManager::setup() {
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kAppSettingChangedNotification, [this](const fnd::Notification& notification) {
            settingChangedNotification(notification);
        });
    // The privacy key serves as the first-start marker: seeding from the Root schema happens only
    // while the defaults hold no value for it.
    if (!fnd::UserDefaults::standardUserDefaults().hasValueForKey(kPrivacyKey))
        loadDefaulValuesForSettingsFile("Root");
    remoteOptions_.loadFromUserDefaults();
    // Scheduled with this object as target and the name "lazySetup", so the destructor's cancel
    // call can withdraw it.
    fnd::RunLoop::main().performAfterDelay(this, "lazySetup", kLazySetupDelay,
                                           [this] { lazySetup(); });
}

void SettingsManager::loadDefaulValuesForSettingsFile(const std::string& file) {
    OPTNSettingsStore store;
    // Only dictionary entries with a key and a non-null default are written; anything else becomes
    // an empty row and is skipped. Writing through OPTNSettingsStore sends the secret keys to the
    // credential store.
    for (const fnd::Value& entry : OPTNSettingsReader::preferenceSpecifiersOfFile(
             file, OPTNSettingsReader::defaultBundlePath())) {
        const OPTNSchemaRow specifier(entry.dictionary() ? *entry.dictionary()
                                                         : fnd::Value::Dictionary{});
        if (specifier.key().empty() || specifier.defaultValue().isNull()) continue;
        store.setObjectForKey(specifier.defaultValue(), specifier.key());
    }
    if (UtilitiesManager::sharedInstance().is_iPad()) store.setObjectForKey("1", kUserAgentKey);

    // A home page on the maker's site learns the version, identifier and language.
    const std::string homePage = store.stringForKey(kHomePageKey);
    const std::string host = MakerSite::webSiteDomain();
    // The query is appended only when the home page lies on the maker's site and ends in
    // "index.php". Seeding first writes the schema default back, and a value that already has the
    // query no longer ends in "index.php", so the query is never added twice.
    if (!host.empty() && homePage.find(host + "/") != std::string::npos &&
        endsWith(homePage, "index.php")) {
        store.setObjectForKey(
            fnd::formatString("%@?ver=%@&appid=%@&lang=%@",
                              {homePage, UtilitiesManager::currentAppVersionString(),
                               fnd::Bundle::mainBundle().bundleIdentifier(), preferredLanguage()}),
            kHomePageKey);
    }
    store.synchronize();
}

void SettingsManager::lazySetup() {
    fnd::NotificationCenter::defaultCenter().addObserver(
        this, kLocalhostAdressesResolvedNotification,
        [this](const fnd::Notification& notification) {
            localhostAdressesResolvedNotification(notification);
        });
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // Sharing left on by an earlier run is reset to "0" with an empty connection hint, since no
    // server runs after a start.
    if (defaults.boolForKey(kFileSharingKey)) {
        defaults.setStringForKey("0", kFileSharingKey);
        defaults.setStringForKey("", kFileSharingValueKey);
        defaults.synchronize();
    }
    checkAndSetDataBackupStatus();
}

void SettingsManager::setSettingsViewController(
    std::shared_ptr<OPTNAppSettingsViewController> controller) {
    settingsViewController_ = std::move(controller);
    if (settingsViewController_) settingsViewController_->setDelegate(this);
}

// Before the screen is handed over, a process-wide detached store is used. It reads and writes the
// same shared defaults and credential store, because OPTNSettingsStore keeps no state of its own.
OPTNSettingsStore& SettingsManager::settingsStore() const {
    static OPTNSettingsStore detached;
    return settingsViewController_ ? *settingsViewController_->settingsStore() : detached;
}

// --- Remote options ---

bool SettingsManager::logevent(std::int64_t bit) {
    // Goes through sharedManager(), so the first call from any thread may create the manager.
    return sharedManager().remoteOptions_.test(bit);
}

void SettingsManager::setWiFiMode(std::int64_t mask) {
    remoteOptions_.setWiFiMode(mask);
    // A new mask can change the answer for kDocumentsBackup, so the backup attribute is applied
    // again.
    checkAndSetDataBackupStatus();
}

void SettingsManager::setOtherPromotionsMode(std::int64_t mode) {
    remoteOptions_.setOtherPromotionsMode(mode);
}

void SettingsManager::checkAndSetDataBackupStatus() {
    // Re-evaluated at lazySetup and after each mask change, so a reply whose mask drops bit 0x8000
    // takes the Documents folder out of backups.
    UtilitiesManager::setBackupAttributeToItemAtURLBackup(
        fnd::URL::fileURLWithPath(FileManager::getDocumentsFolderPath() + "/"),
        logevent(RemoteOptions::kDocumentsBackup));
}

// --- Reactions to changed settings ---

void SettingsManager::settingChangedNotification(const fnd::Notification& notification) {
    // The object carries the changed key, and the user info maps that key to the new value, as the
    // value list posts it; a missing entry leaves the value null.
    const std::string key = notification.object.stringValue();
    const auto entry = notification.userInfo.find(key);
    const fnd::Value value = entry == notification.userInfo.end() ? fnd::Value() : entry->second;
    auto& center = fnd::NotificationCenter::defaultCenter();

    // Only the keys listed in this chain have an effect; any other key is ignored.
    if (key == kPasscodeKey) {
        presentPassCodeViewControllerForSwitch(value.boolValue());
    } else if (key == kSortKey) {
        center.postNotificationName(kSortFilesViewControllerNotification);
    } else if (key == kMusicBarKey) {
        // Acts only when a MusicBar hook is installed.
        if (auto* bar = Hook<MusicBar>::installed()) bar->setMusicBarShown(value.boolValue());
    } else if (key == kUserAgentKey) {
        center.postNotificationName(kUpdateUserAgentNotification);
    } else if (key == kDisableAppstoreKey) {
        center.postNotificationName(kDisableAppStoreAlertNotification);
    } else if (key == kFileSharingKey) {
        sharingModeChanged(value.integerValue());
    } else if (key == kSimDownloadsKey) {
        center.postNotificationName(kUpdateSimDownloadsNotification);
    } else if (key == kOrientationLockKey) {
        // A screen that comes and goes makes the platform ask the allowed orientations again.
        if (!settingsViewController_) return;
        settingsViewController_->presentViewControllerAnimatedCompletion(
            std::make_shared<ui::ViewController>(), false);
        settingsViewController_->dismissViewControllerAnimatedCompletion(false);
    } else if (key == kPrivacyKey) {
        auto& defaults = fnd::UserDefaults::standardUserDefaults();
        // Private browsing is stored as on only when both the setting is on and bit 256 passes;
        // for example, privacy on with a mask lacking 256 stores false.
        defaults.setBoolForKey(
            value.boolValue() && logevent(RemoteOptions::kPrivateBrowsingAllowed),
            kWebViewPrivateBrowsingKey);
    }
}

void SettingsManager::presentPassCodeViewControllerForSwitch(bool on) {
    if (!settingsViewController_) return;
    auto passcode = std::make_shared<PassCodeViewController>();
    // The passcode screen's view is loaded before its mode and comparison passcode are set. Its
    // results come back through the two delegate methods further down.
    passcode->view();
    auto navigation = std::make_shared<ui::NavigationController>(passcode);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    passcode->setDelegate(this);
    if (on) {
        passcode->setMode(PassCodeViewController::kModeSet);
    } else {
        passcode->setMode(PassCodeViewController::kModeTurnOff);
        // Turning off needs the stored passcode to compare the entry against.
        passcode->setPassCodeForCompareString(getPasscodeString());
    }
    settingsViewController_->presentViewControllerAnimatedCompletion(navigation, true);
}

// --- The passcode screen's results ---

void SettingsManager::reloadSettingsScreen() {
    if (settingsViewController_) settingsViewController_->reload();
}

void SettingsManager::passCodeViewControllerCancelled(PassCodeViewController& controller) {
    _dismissModalViewControllerAnimated(controller, true);
    // After a cancel the switch is put back to match what is stored. Turning on and then
    // cancelling leaves no passcode, so the switch goes off again; turning off and then cancelling
    // leaves the passcode, so it goes on.
    settingsStore().setBoolForKey(!getPasscodeString().empty(), kPasscodeKey);
    reloadSettingsScreen();
}

void SettingsManager::passCodeViewControllerDissmissedWithPasscode(
    PassCodeViewController& controller, const std::string& passcode) {
    // The mode is read before the screen is dismissed.
    const int mode = controller.mode();
    _dismissModalViewControllerAnimated(controller, true);
    auto& store = settingsStore();
    // Setting stores the flag and the passcode, which goes to the credential store as a secret
    // key.
    if (mode == PassCodeViewController::kModeSet && !passcode.empty()) {
        store.setBoolForKey(true, kPasscodeKey);
        store.setObjectForKey(passcode, kPasscodeVKey);
    } else if (mode == PassCodeViewController::kModeTurnOff && !passcode.empty() &&
               passcode == getPasscodeString()) {
        // Turning off requires the entry to match the stored passcode; the null value removes the
        // credential.
        store.setBoolForKey(false, kPasscodeKey);
        store.setObjectForKey({}, kPasscodeVKey);
    } else {
        // Any other outcome leaves the store unsynchronized and the screen not reloaded.
        return;
    }
    store.synchronize();
    // On a phone the screen reloads as it comes back from under the full-screen passcode.
    if (UtilitiesManager::sharedInstance().is_iPad()) reloadSettingsScreen();
}

std::string SettingsManager::getPasscodeString() const {
    // Without a handed-over screen this answers "" even when a passcode is stored.
    if (!settingsViewController_) return "";
    return settingsStore().stringForKey(kPasscodeVKey);
}

// --- Identities, tabs and screens ---

std::optional<std::string> SettingsManager::getUserAgent(long kind) {
    if (kind < 0) return std::nullopt;
    std::string version = ui::Device::currentDevice().systemVersion();
    // Dots become underscores, so "7.1.2" is inserted as "7_1_2".
    std::replace(version.begin(), version.end(), '.', '_');
    if (kind == 0)
        return fnd::formatString(
            "Mozilla/5.0 (iPhone; CPU iPhone OS %@ like Mac OS X) AppleWebKit/536.26 (KHTML, like "
            "Gecko) Version/6.0 Mobile/10B141 Safari/8536.25",
            {version});
    if (kind == 1)
        return fnd::formatString(
            "Mozilla/5.0 (iPad; CPU OS %@ like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) "
            "Version/6.0 Mobile/10B141 Safari/8536.25",
            {version});
    // Kind 2 and above share one fixed desktop identity that carries no system version.
    return "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.8; rv:21.0) Gecko/20100101 Firefox/21.0";
}

void SettingsManager::gotoTabBarItemWithTabBarController(long tag,
                                                         ui::TabBarController& tabBarController) {
    const auto& controllers = tabBarController.viewControllers();
    // Stops at the first match, so with duplicate tags the earlier tab wins.
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        if (controllers[i]->tabBarItem()->tag() != tag) continue;
        tabBarController.setSelectedIndex(i);
        return;
    }
}

void SettingsManager::showHelpViewControllerWithMode(int mode) {
    auto help = std::make_shared<HelpViewController>();
    help->view();
    help->setMode(mode);
    help->reload();
    // The settings tab is selected first; without a tab bar controller this step is skipped.
    if (tabBarController_) gotoTabBarItemWithTabBarController(kSettingsTabTag, *tabBarController_);
    auto* navigation =
        settingsViewController_ ? settingsViewController_->navigationController() : nullptr;
    // Without a navigation controller the help screen is dropped, although the tab switch has
    // already happened.
    if (!navigation) return;
    // Popping to the root without animation before the animated push leaves the help screen
    // directly above the settings' root.
    navigation->popToRootViewControllerAnimated(false);
    _pushViewControllerAnimated(*navigation, help, true);
}

void SettingsManager::openURLStringInBrowser(const std::string& url) {
    // The address travels as the notification's object.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kOpenExternalURLNotification,
                                                                  url);
}

std::shared_ptr<ui::ViewController> SettingsManager::viewControllerForForSpecifier(
    const OPTNSchemaRow& specifier) {
    // Only the two names checked here map to controllers; any other class name gives nullptr.
    const std::string name = specifier.viewControllerClass();
    if (name == "HelpViewController") {
        auto help = std::make_shared<HelpViewController>();
        help->view();
        // Opened as a child pane, the help screen always uses kModeHelp.
        help->setMode(HelpViewController::kModeHelp);
        help->reload();
        return help;
    }
    if (name == "DiskSpaceViewController") return std::make_shared<DiskSpaceViewController>();
    return nullptr;
}

// --- Sharing ---

}  // namespace corvanella
