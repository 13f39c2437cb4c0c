/*
 * Shows the maker's help pages. pageForMode turns the mode into a title and a path, and reload
 * blanks the web view before asking MakerSite for the full address. The navigation callback keeps
 * the user on that site and posts any other link for the browser. The activity indicator in the
 * navigation bar follows the web view's start, finish and failure callbacks.
 */
#include "core/help/HelpViewController.h"

#include "core/names/NotificationNames.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

// A plain, case-sensitive suffix test: any host whose text ends in the site's domain passes.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

HelpViewController::HelpViewController() : ViewController("HelpViewController") {}

// The delegate is cleared before the load is stopped, so no callback from the web view reaches
// this object while it is destroyed.
HelpViewController::~HelpViewController() {
    if (webView_) {
        webView_->setDelegate(nullptr);
        webView_->stopLoading();
    }
}

HelpViewController::Page HelpViewController::pageForMode(int mode) {
    const std::string device = UtilitiesManager::sharedInstance().is_iPad() ? "iPad" : "iPhone";
    const std::string version = UtilitiesManager::currentAppVersionString();
    const std::string identifier = fnd::Bundle::mainBundle().bundleIdentifier();
    // The device, version and bundle identifier fill the "%@" marks of a pattern in that order.
    // The mode-2 page takes only the device.
    const auto indexPage = [&](const char* pattern) {
        return fnd::formatString(pattern, {device, version, identifier});
    };
    switch (mode) {
        case kModeFAQ:
            return {ui::localizedString("FAQ"),
                    indexPage("CorvanellaPlus/Help/%@/FAQs/index.php?ver=%@&appid=%@")};
        case 2:
            return {ui::localizedString("Tutorials"),
                    fnd::formatString("CorvanellaPlus/Help/%@/Tutorials/faq_34.html", {device})};
        case kModeHelp:
            return {ui::localizedString("Help"),
                    indexPage("CorvanellaPlus/Help/%@/index.php?ver=%@&appid=%@")};
        // When SettingsManager::logevent(RemoteOptions::kTutorialPages) is true, the tutorial mode
        // shows one fixed tutorial page. Otherwise it falls through to the tutorials index, as
        // does every unknown mode such as 3.
        case kModeTutorials:
            if (SettingsManager::logevent(RemoteOptions::kTutorialPages))
                return {
                    ui::localizedString("Tutorials"),
                    fnd::formatString("CorvanellaPlus/Help/%@/Tutorials/faq_32.html", {device})};
            [[fallthrough]];
        default:
            return {ui::localizedString("Tutorials"),
                    indexPage("CorvanellaPlus/Help/%@/Tutorials/index.php?ver=%@&appid=%@")};
    }
}

void HelpViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setHidesBottomBarWhenPushed(true);
    // Sized to the view's bounds and resized with it, so the page fills the screen after a
    // rotation.
    webView_ = platform::web::WebView::make(view()->bounds());
    webView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                  ui::kViewAutoresizingFlexibleHeight);
    webView_->setDelegate(this);
    view()->addSubview(webView_);
    activityIndicatorView_ = std::make_shared<ui::ActivityIndicatorView>();
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withCustomView(activityIndicatorView_));
}

ui::InterfaceOrientationMask HelpViewController::supportedInterfaceOrientations() const {
    return ui::kInterfaceOrientationMaskAll;
}

void HelpViewController::reload() {
    // Touching the view loads it if needed, which runs viewDidLoad and creates webView_ before it
    // is used below.
    view();
    // The blank page replaces any earlier page at once, with the app's resource folder as its
    // base, so nothing old stays on screen while the new page loads or when there is none.
    webView_->loadHTMLStringBaseURL(
        "<HTML> </HTML>",
        fnd::URL::fileURLWithPath(fnd::Bundle::mainBundle().resourcePath() + "/").absoluteString());
    const Page page = pageForMode(mode_);
    setTitle(page.title);
    // Without a configured site there is no page to show; the view stays blank.
    if (const auto address = MakerSite::addressForPath(page.path))
        webView_->loadRequest(fnd::URLRequest(*address));
}

bool HelpViewController::webViewShouldStartLoadWithRequestNavigationType(
    platform::web::WebView&, const fnd::URLRequest& request, platform::web::NavigationType) {
    activityIndicatorView_->startAnimating();
    const std::string& address = request.URL();
    const auto url = fnd::URL::fromString(address);
    // A site address counts only when a domain is configured. With an empty domain, every web link
    // goes to the browser.
    const bool onSite = url && !MakerSite::webSiteDomain().empty() &&
                        endsWith(url->host(), MakerSite::webSiteDomain());
    // The blank page and file addresses load here. Anything else off the site is posted with its
    // address and refused, and the indicator started above is stopped because no load follows.
    if (!onSite && address != "about:blank" && !(url && url->isFileURL())) {
        fnd::NotificationCenter::defaultCenter().postNotificationName(kOpenExternalURLNotification,
                                                                      address);
        activityIndicatorView_->stopAnimating();
        return false;
    }
    return true;
}

void HelpViewController::webViewDidStartLoad(platform::web::WebView&) {
    activityIndicatorView_->startAnimating();
}

void HelpViewController::webViewDidFinishLoad(platform::web::WebView&) {
    activityIndicatorView_->stopAnimating();
}

void HelpViewController::webViewDidFailLoadWithError(platform::web::WebView&,
                                                     const platform::web::WebError&) {
    activityIndicatorView_->stopAnimating();
}

}  // namespace corvanella
