// The application delegate's hand-overs (URLs and files from other applications, tapped and
// received notifications), its tab bar and More-list delegate calls, and the orientation mask.

#include <algorithm>
#include <cctype>

#include "browser/BrowserViewController.h"
#include "core/filestore/FileItem.h"
#include "core/hooks/FilesTab.h"
#include "core/hooks/Hook.h"
#include "core/names/SettingsKeys.h"
#include "core/util/ControllerAdditions.h"
#include "core/util/FoundationAdditions.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/VLAppDelegate.h"
#include "shell/VLTabBarController.h"
#include "transfer/share/FacebookSharer.h"
#include "transfer/share/ShareActionSheet.h"
#include "transfer/share/ShareConfiguration.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// Tags passed to selectTabWithTag, matching the tab items' tags: 0 browser, 1 downloads, 2 files.
constexpr long kBrowserTabTag = 0;
constexpr long kDownloadsTabTag = 1;
constexpr long kFilesTabTag = 2;
// Delays in seconds: the browser's second appearance call, the hand-over of a link's text to it,
// and the reveal of a notified file after its tab is chosen.
constexpr double kBrowserAppearDelay = 0.1;
constexpr double kOpenInBrowserDelay = 0.5;
constexpr double kRevealDelay = 0.1;

// What every link into the application begins with, in any case.
constexpr std::string_view kApplicationSchemePrefix = "corvanella";
constexpr std::string_view kApplicationURLMarker = "Corvanella://";

// The substring is clamped to the text's length, so a prefix longer than the text never matches;
// an empty prefix always does.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text after the first `marker` (ASCII letters compared without regard to case), or the
// whole text when the marker does not occur.
std::string textAfterMarker(const std::string& text, std::string_view marker) {
    // Cast to unsigned char first, since std::tolower on a negative char value is undefined.
    const auto equalIgnoringCase = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    const auto found =
        std::search(text.begin(), text.end(), marker.begin(), marker.end(), equalIgnoringCase);
    if (found == text.end()) return text;
    return std::string(found + static_cast<std::ptrdiff_t>(marker.size()), text.end());
}

}  // namespace

// Answers whether the address was taken. It is false only for an empty string and true for
// everything else, except a Facebook link, whose answer comes from FacebookSharer.
bool VLAppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&,
                                                                  const std::string& urlString,
                                                                  const std::string&,
                                                                  const fnd::Value&) {
    if (urlString.empty()) return false;
    ShareActionSheet::initSelf();
    // An address without a scheme is taken, like any other address this application does not
    // handle, and ignored.
    const auto url = fnd::URL::fromString(urlString);
    if (!url || url->scheme().empty()) return true;
    const auto facebookAppId =
        ShareConfiguration::sharedInstance().configurationValue("facebookAppId");
    // Matched on the scheme as given, before lowercasing. With an app id of "123", "fb123" and
    // "fb123abc" go to Facebook, but "FB123" does not.
    if (facebookAppId && startsWith(url->scheme(), "fb" + *facebookAppId))
        return FacebookSharer::handleOpenURL(url->absoluteString());
    // Lowercased so that "File:" and "CORVANELLA:" are recognised like their lowercase forms.
    const std::string scheme = fnd::lowercaseString(url->scheme());
    if (scheme == "file") {
        // The Files tab is selected whether or not a FilesTab hook is installed; without one,
        // nothing opens the file.
        skipTabBarIndexSelectionFlag_ = true;
        selectTabWithTag(kFilesTabTag);
        if (auto* files = Hook<FilesTab>::installed()) files->executeFileAtURL(*url);
        return true;
    }
    // Any scheme beginning with "corvanella", "corvanellax" included, counts. Other schemes are
    // accepted and do nothing.
    if (startsWith(scheme, kApplicationSchemePrefix)) handleApplicationURL(url->absoluteString());
    return true;
}

// Brings the browser up, even one that was never shown, and hands it the text after
// "Corvanella://" 0.5 s later.
void VLAppDelegate::handleApplicationURL(const std::string& absoluteString) {
    skipTabBarIndexSelectionFlag_ = true;
    selectTabWithTag(kBrowserTabTag);
    // Copied so the delayed calls keep the browser alive until they run.
    const auto browser = browserViewController_;
    browser->viewWillAppear(false);
    auto& loop = fnd::RunLoop::main();
    // Drops every call still pending for the browser, including an earlier link's text not yet
    // handed over, so a burst of links opens only the latest.
    loop.cancelPreviousPerformRequests(browser.get());
    loop.performAfterDelay(browser.get(), "viewWillAppear:", kBrowserAppearDelay,
                           [browser] { browser->viewWillAppear(false); });
    std::optional<std::string> text = stringByReplacingRFC3875PercentEscapes(absoluteString);
    if (text) {
        text = textAfterMarker(*text, kApplicationURLMarker);
        fnd::logLine(fnd::formatString("urlString = %@\n", {*text}));
    }
    loop.performAfterDelay(browser.get(), "viewStringMode1:", kOpenInBrowserDelay,
                           [browser, text] { browser->viewStringMode1(text); });
}

// The resume flag is reset for any local notification. Only one with user info switches tabs, and
// every notification is cancelled at the end, empty or not.
void VLAppDelegate::applicationDidReceiveLocalNotification(
    ui::Application& application, const ui::LocalNotification& notification) {
    keepAlive_.setDidSendResumeLocalNotificationFlag(false);
    const auto& userInfo = notification.userInfo();
    if (!userInfo.empty()) {
        skipTabBarIndexSelectionFlag_ = true;
        const auto error = userInfo.find("Error");
        // An "Error" entry that is present and not null leads to Downloads; otherwise the "name"
        // and "folderPath" entries describe the file to reveal.
        if (error != userInfo.end() && !error->second.isNull()) {
            selectTabWithTag(kDownloadsTabTag);
        } else {
            selectTabWithTag(kFilesTabTag);
            auto item = std::make_shared<FileItem>();
            const fnd::Value info(userInfo);
            item->setName(info["name"].stringValue());
            item->setFolderPath(info["folderPath"].stringValue());
            // Runs 0.1 s after the Files tab is selected; the lambda keeps the item alive, and the
            // item is also passed as the request's object.
            fnd::RunLoop::main().performAfterDelay(
                this, "revealInFilesTabAfterDelay:", kRevealDelay,
                [this, item] { revealInFilesTabAfterDelay(item); }, item);
        }
    }
    application.cancelLocalNotification(notification);
}

void VLAppDelegate::applicationDidReceiveRemoteNotification(
    ui::Application& application, const fnd::Value::Dictionary& userInfo) {
    fnd::logLine(fnd::formatString("userInfo = %@", {fnd::jsonString(userInfo)}));
    // Every remote notification clears the icon badge; its payload is only logged.
    application.setApplicationIconBadgeNumber(0);
}

void VLAppDelegate::applicationDidRegisterUserNotificationSettings(
    ui::Application& application, const ui::UserNotificationSettings&) {
    // Registers for remote notifications whatever settings were granted.
    application.registerForRemoteNotifications();
}

void VLAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(
    ui::Application&, const fnd::Error& error) {
    fnd::logLine(
        fnd::formatString("Error in registration. Error: %@", {error.localizedDescription}));
}

void VLAppDelegate::tabBarControllerDidSelectViewController(ui::TabBarController&,
                                                            ui::ViewController&) {
    // A tab chosen by the user goes through the same layout path as a tab bar slide.
    tabBarController_->selectedIndexChanged();
}

// The More list's Edit button goes the first time the list shows a screen; the list is left
// alone after that.
void VLAppDelegate::navigationControllerWillShowViewControllerAnimated(
    ui::NavigationController& navigationController, ui::ViewController&, bool) {
    // The top item may be absent; the delegate is cleared either way.
    if (const auto item = navigationController.navigationBar()->topItem())
        item->setRightBarButtonItem(nullptr);
    navigationController.setDelegate(nullptr);
}

// Lock value 1 gives portrait and 2 landscape. Any other value allows all orientations and passes
// on the current status bar orientation.
std::optional<ui::InterfaceOrientationMask>
VLAppDelegate::applicationSupportedInterfaceOrientationsForWindow(ui::Application& application,
                                                                  ui::Window*) {
    // Asking the tab bar controller lets it re-place the mini player bar.
    switch (fnd::UserDefaults::standardUserDefaults().integerForKey(kOrientationLockKey)) {
        case 1:
            _shouldAutorotateToInterfaceOrientation(*tabBarController_,
                                                    ui::InterfaceOrientation::Portrait);
            return ui::kInterfaceOrientationMaskPortrait;
        case 2:
            _shouldAutorotateToInterfaceOrientation(*tabBarController_,
                                                    ui::InterfaceOrientation::LandscapeLeft);
            return ui::kInterfaceOrientationMaskLandscape;
        default:
            _shouldAutorotateToInterfaceOrientation(*tabBarController_,
                                                    application.statusBarOrientation());
            return ui::kInterfaceOrientationMaskAll;
    }
}

}  // namespace corvanella
