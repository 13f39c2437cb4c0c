// The browser screen's entries into a page load: typed text, web searches, addresses from other
// screens, the bar's buttons, and the browser identity that pages and downloads present.

#include "browser/BrowserViewController.h"
#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/FoundationAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Index of the browser's tab in the tab bar, which searchSongInfo and openExternalURL switch to
// before loading.
constexpr long kBrowserTabTag = 0;
// Key under which the chosen identity is registered among the defaults' fallback values.
constexpr const char* kUserAgentRegistrationKey = "UserAgent";

fnd::UserDefaults& defaults() {
    return fnd::UserDefaults::standardUserDefaults();
}

}  // namespace

void BrowserViewController::viewStringMode1(const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    const std::string& typed = *text;
    const auto decoded = stringByReplacingRFC3875PercentEscapes(typed);
    std::string address;
    if (!decoded || decoded->find("://") != std::string::npos) {
        address = typed;
    } else if (decoded->find('.') != std::string::npos) {
        address = (typed.starts_with("//") ? "http:" : "http://") + typed;
    } else {
        return viewStringMode3(typed);
    }
    if (frontWebView_) frontWebView_->loadURLString(address);
}

// view() is touched first so the screen is loaded before a tab is added; the result is what
// makeNewTabAddTabTotheEnd returns, which callers read as the new tab's index.
long BrowserViewController::viewStringMode2(const std::optional<std::string>& url) {
    view();
    return browserTabsController_->makeNewTabAddTabTotheEnd(url, false);
}

// The query must already be escaped for a URL. Engine numbers 0 to 3 each give a fixed address,
// and for engines 1 and 2 the tablet gets a different form; any other number gives none.
std::optional<std::string> BrowserViewController::webSearchAddress(long engine, bool tablet,
                                                                   const std::string& query) {
    switch (engine) {
        case 0:
            return "http://www.google.com/search?q=" + query +
                   "&ie=UTF-8&oe=UTF-8&hl=en&client=safari";
        case 1:
            return tablet ? "http://search.yahoo.com/search?fr=ipad&p=" + query
                          : "http://m.yahoo.com/apple/onesearch?p=" + query + "&pintl=en";
        case 2:
            return tablet ? "http://www.bing.com/search?q=" + query + "&form=APIPA1"
                          : "http://m.bing.com/search/?q=" + query + "&a=results&MID=2500";
        case 3:
            return "http://en.wikipedia.org/?search=" + query;
        default:
            return std::nullopt;
    }
}

void BrowserViewController::viewStringMode3(const std::optional<std::string>& text) {
    if (!text || text->empty()) return;
    const auto address = webSearchAddress(defaults().integerForKey(kSearchEngineKey), isTablet(),
                                          UtilitiesManager::prepareStringForHTTPQuery(*text));
    if (frontWebView_) frontWebView_->loadRequest(fnd::URLRequest(address.value_or("")));
}

// Switches to the browser tab and then searches for the notification's text; a notification whose
// object is not a string only switches.
void BrowserViewController::searchSongInfo(const fnd::Notification& notification) {
    if (auto* tabs = tabBarController())
        SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(kBrowserTabTag, *tabs);
    view();
    if (const auto* text = notification.object.string()) viewStringMode3(*text);
}

void BrowserViewController::openExternalURL(const fnd::Notification& notification) {
    if (auto* tabs = tabBarController())
        SettingsManager::sharedManager().gotoTabBarItemWithTabBarController(kBrowserTabTag, *tabs);
    view();
    const auto* address = notification.object.string();
    if (!address) return;
    // A string that does not parse as a URL is searched for instead; a URL opens in a new tab a
    // tenth of a second later, through after().
    if (!fnd::URL::fromString(*address)) return viewStringMode3(*address);
    after("openExternalURLAfterDelay:", 0.1, [url = *address](BrowserViewController& screen) {
        screen.openExternalURLAfterDelay(url);
    });
}

void BrowserViewController::openExternalURLAfterDelay(const std::string& url) {
    browserTabsController_->makeNewTabAddTabTotheEnd(url, true);
}

// Registers the identity for the chosen setting. If any pages exist, it then saves their
// addresses, removes every page and tab, and sets appJustStartedFlag_ as at launch.
void BrowserViewController::updateUserAgentNotification() {
    const auto identity = SettingsManager::getUserAgent(defaults().integerForKey(kUserAgentKey));
    // An unknown or empty identity leaves the registered one as it was.
    if (identity && !identity->empty())
        defaults().registerDefaults({{kUserAgentRegistrationKey, *identity}});
    if (webViewsArray_.empty()) return;
    // The pages keep the identity they were made with: they are saved and made anew.
    copyTabURLsToUserDefaults();
    for (const auto& page : webViewsArray_) {
        page->removeFromSuperview();
        page->releaseSafely();
    }
    webViewsArray_.clear();
    browserTabsController_->removeAllTabs();
    frontWebView_ = nullptr;
    appJustStartedFlag_ = true;
}

// --- The address and search bar ---

void BrowserViewController::browserNavigationItemGotoUrl(BrowserNavigationItem&,
                                                         const std::string& text) {
    viewStringMode1(text);
}

void BrowserViewController::browserNavigationItemSearchString(BrowserNavigationItem&,
                                                              const std::string& text) {
    viewStringMode3(text);
}

// The tablet stops the page directly; the phone goes through stopLoadingFromBrowser with true, the
// same value a cancelled download dialog passes.
void BrowserViewController::stopLoadingForBrowserNavigationItem(BrowserNavigationItem&) {
    if (!frontWebView_) return;
    if (isTablet()) {
        frontWebView_->stopLoading();
    } else {
        frontWebView_->stopLoadingFromBrowser(true);
    }
}

void BrowserViewController::addressBarStopButtonTappedForBrowserNavigationItem(
    BrowserNavigationItem& bar) {
    stopLoadingForBrowserNavigationItem(bar);
}

// Refresh is a stop followed by a load of the bar's full address through the typed-text path, so
// it follows the same scheme rules as typing.
void BrowserViewController::addressBarRefreshButtonTappedForBrowserNavigationItem(
    BrowserNavigationItem& bar) {
    stopLoadingForBrowserNavigationItem(bar);
    browserNavigationItemGotoUrl(bar, bar.fullUrlString());
}

}  // namespace corvanella
