// The settings service's action rows and the answers of the sheets and alerts they show.

#include "core/hooks/BrowserHistory.h"
#include "core/hooks/Hook.h"
#include "core/hooks/SharingKit.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "core/updates/UpdateService.h"
#include "platform/foundation/CookieStorage.h"
#include "platform/foundation/CredentialStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using ui::localizedString;

// Half a second passes between the sheet's answer and the opening of the chosen page in the
// browser.
constexpr double kFollowUsDelay = 0.5;
// The service under which the cloud client keeps the DropBox logins.
constexpr const char* kDropBoxCredentialService = "DropBox";
// This path is appended to the configured maker site, followed by "?" and the query below, to form
// the address opened when the user confirms the install.
constexpr const char* kBookmarkletPath = "corvanellaplus/bookmarklet.htm";
constexpr const char* kBookmarkletQuery =
    "javascript:window.location='Corvanella://'+escape(window.location)";

// A one-button alert with no delegate, so its dismissal reaches neither of the answer handlers
// below.
void showInfo(const std::string& message) {
    std::make_shared<ui::AlertView>("Info", message, nullptr, "Ok")->show();
}

// An empty page means the page is not configured, so nothing is scheduled. Otherwise the page is
// copied into the block and opened on the main loop after kFollowUsDelay.
void openLaterInBrowser(const std::string& page) {
    if (page.empty()) return;
    fnd::RunLoop::main().performBlockAfterDelay(
        kFollowUsDelay, [page] { SettingsManager::openURLStringInBrowser(page); });
}

}  // namespace

// Anchors the sheet on the tab bar when the sender sits inside a tab bar controller, and in the
// sender's own view otherwise.
void SettingsManager::showSheet(ui::ActionSheet& sheet, OPTNAppSettingsViewController& sender) {
    if (auto* tabs = sender.tabBarController())
        sheet.showFromTabBar(tabs->tabBar());
    else
        sheet.showInView(sender.view());
}

// Each prompt shown here names this manager as its delegate, so its answer comes back to the two
// dismiss handlers below. Those handlers tell the prompts apart by their localized titles, so a
// title changed here must change there too. A key that matches no branch does nothing.
void SettingsManager::settingsViewControllerButtonTappedForKey(
    OPTNAppSettingsViewController& sender, const std::string& key) {
    if (key == kBookmarkletKey) {
        std::make_shared<ui::AlertView>(
            localizedString("Install Bookmarklet"),
            fnd::formatString(
                "This will install a very useful bookmarklet in Mobile Safari that will allow you "
                "open any URL directly in \"%@\". For this you will be redirected to Safari to "
                "complete the installation of bookmarklet.",
                {kProductName}),
            this, localizedString("Cancel"), std::vector<std::string>{localizedString("Install")})
            ->show();
    } else if (key == kClearCookiesKey) {
        auto sheet = std::make_shared<ui::ActionSheet>(
            localizedString("Are you sure you want to clear all cookies and data?"), this,
            localizedString("Cancel"), localizedString("Clear Cookies"));
        showSheet(*sheet, sender);
    } else if (key == kClearHistoryKey) {
        auto sheet = std::make_shared<ui::ActionSheet>(
            localizedString("Are you sure you want to clear history?"), this,
            localizedString("Cancel"), localizedString("Clear History"));
        showSheet(*sheet, sender);
    } else if (key == kTellFriendKey) {
        showTellAFriendShareActionSheet();
    } else if (key == kFollowUs) {
        // Built with no destructive button and two plain buttons; the sheet handler compares
        // against their unlocalized titles.
        auto sheet = std::make_shared<ui::ActionSheet>(
            "Follow Us on", this, localizedString("Cancel"), std::nullopt,
            std::vector<std::string>{"Facebook", "Twitter"});
        showSheet(*sheet, sender);
    } else if (key == kFeedbackKey) {
        // The feedback form is a mail form; the headless screen cannot send mail.
        OPTNAppSettingsViewController::showMailNotConfiguredAlert();
    } else if (key == kDropBoxKey) {
        // The number of accounts removed decides the message. Any removal reports a logout, and no
        // removal reports that no login existed.
        const bool loggedIn = fnd::CredentialStore::sharedStore().removeAllAccountsForService(
                                  kDropBoxCredentialService) > 0;
        showInfo(loggedIn ? "You have logged out of DropBox successfully."
                          : "You are not logged in to DropBox.");
    } else if (key == kShareKey) {
        std::make_shared<ui::AlertView>(
            localizedString("Logout"),
            localizedString("Are you sure you want to logout of all share services?"), this,
            localizedString("Cancel"), std::vector<std::string>{localizedString("Logout")})
            ->show();
    }
}

// A negative index means the sheet went away without a button press, so nothing is done. Buttons
// are recognized by their titles, and the cancel title matches no branch.
void SettingsManager::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, long index) {
    if (index < 0) return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    if (title == localizedString("Clear Cookies")) {
        // The cookies' contents are private: they are deleted without being written anywhere.
        fnd::CookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
    } else if (title == localizedString("Clear History")) {
        // Without an installed history hook, clearing history does nothing.
        if (auto* history = Hook<BrowserHistory>::installed()) history->deleteHistory();
    } else if (title == "Facebook") {
        openLaterInBrowser(MakerSite::facebookPageURL());
    } else if (title == "Twitter") {
        openLaterInBrowser(MakerSite::twitterPageURL());
    }
}

// The Wi-Fi error alert is recognized by its tag before any title is read, so any button that
// closes it resets file sharing.
void SettingsManager::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) {
    if (index < 0) return;
    if (alert.tag() == kWifiServerErrorAlertTag) return wifiServerErrorAnswered();
    const std::string button = alert.buttonTitleAtIndex(index);
    if (alert.title() == localizedString("Install Bookmarklet")) {
        if (button != localizedString("Install")) return;
        if (const auto page = MakerSite::addressForPath(kBookmarkletPath))
            ui::Application::sharedApplication().openURL(*page + "?" + kBookmarkletQuery);
    } else if (button == localizedString("Logout")) {
        // Any alert answered with a button titled Logout reaches this branch. Without an installed
        // sharing kit nothing happens; otherwise the kit is initialized before it logs out.
        if (auto* kit = Hook<SharingKit>::installed()) {
            kit->initSelf();
            kit->logoutOfAllServices();
        }
    }
}

// The store link is HTML-escaped because it lands inside the href attribute; the other pieces are
// localized texts and the product name.
std::string SettingsManager::tellAFriendHTMLBody(const std::string& storeLink) {
    return "<div>" + localizedString("Hey there!") + "<p>" +
           localizedString("Take a minute and check out") + " " +
           "<a rel=\"nofollow\" target=\"_blank\" href=\"" + fnd::stringByEscapingHTML(storeLink) +
           "\">" + kProductName + "</a> " + localizedString("in the iTunes AppStore.") +
           "<br><br>" + localizedString("I am sure you will like it!") + "</p>";
}

// Shows nothing without an installed sharing kit. The store link is empty when the application has
// no delegate. The sheet is presented from the settings screen's navigation controller, or from
// none when no settings screen is held.
void SettingsManager::showTellAFriendShareActionSheet() {
    auto* kit = Hook<SharingKit>::installed();
    if (!kit) return;
    const std::string storeLink = UpdateService::delegateAppItunesAppStoreLink();
    TellAFriendMessage message{
        fnd::formatString("Hey there!\n\nTake a minute and check out %@ in the iTunes "
                          "AppStore.\n\nI am sure you will like it!",
                          {kProductName}),
        storeLink,
        fnd::formatString("Try %@ App for iPhone/iPod Touch/iPad for Free", {kProductName}),
        tellAFriendHTMLBody(storeLink)};
    kit->showTellAFriendSheet(
        std::move(message),
        settingsViewController_ ? settingsViewController_->navigationController() : nullptr);
}

}  // namespace corvanella
