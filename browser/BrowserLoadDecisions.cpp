// What the browser lets a page load or open: hosts of the block list load nowhere (pages,
// frames, redirects, pop-ups); links into the application store never load inside a page (the
// program's own store links leave the browser, any other one is dropped or asked about first);
// a page's request for a new window becomes a tab, a question or nothing, as the settings say.

#include "browser/AdBlockManager.h"
#include "browser/BrowserViewController.h"
#include "browser/ShortenedText.h"
#include "core/names/SettingsKeys.h"
#include "core/views/VLActivityIndicator.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Hosts of the application store; any host that contains one of them, in any letter case, counts
// as the store.
constexpr const char* kStoreHosts[] = {"store.corvanella.example", "media.corvanella.example"};
// Seconds before an address opens outside the browser.
constexpr double kLeaveDelay = 0.1;
// Seconds the blocked pop-up notice stays up.
constexpr double kBlockedNoticeSeconds = 2.0;
// The limit and keep counts handed to shortenedText for the address in the pop-up question.
constexpr std::size_t kPopupAddressLimit = 43;
constexpr std::size_t kPopupAddressKeep = 20;

// Matching is by substring, so a longer host with a store host inside it also counts.
bool isStoreHost(const std::string& host) {
    const std::string lower = fnd::lowercaseString(host);
    for (const char* store : kStoreHosts)
        if (lower.find(store) != std::string::npos) return true;
    return false;
}

}  // namespace

bool BrowserViewController::browserWebViewShouldStartLoadWithRequestNavigationType(
    BrowserWebView& page, const fnd::URLRequest& request, platform::web::NavigationType) {
    // Blocked addresses are refused before any other check, for every navigation of every page,
    // front or not.
    if (AdBlockManager::sharedManager().isURLBlockable(request.URL())) return false;
    const auto url = fnd::URL::fromString(request.URL());
    const std::string host = url ? url->host() : "";
    if (!host.empty() && isStoreHost(host)) {
        const std::string query = url->query().value_or("");
        // A page's own link does not pass for one of the program's.
        if (page.isDecidingLoadStartedByProgram() &&
            query.find(kStoreLinkMarker) != std::string::npos) {
            openOutsideAfterDelay(url->absoluteString());
        } else if (!page.flag2()) {
            storeLinkAlert(page, url->absoluteString());
        }
        return false;
    }
    // Only the front page's allowed loads reach takeBackForwardStates.
    if (&page == frontWebView_) takeBackForwardStates(page);
    return true;
}

void BrowserViewController::storeLinkAlert(BrowserWebView& page, const std::string& url) {
    const std::string allow = ui::localizedString("Allow");
    const std::string tabOnly = ui::localizedString("Disable this alert for this tab only");
    const std::string permanently = ui::localizedString("Disable this alert permanently");
    auto alert = std::make_shared<ui::AlertView>(
        ui::localizedString("Info"),
        fnd::formatString(ui::localizedString("This webpage wants to open a link in Appstore?\n%@"),
                          {url}),
        nullptr, permanently,
        std::vector<std::string>{allow, ui::localizedString("Don't"), tabOnly});
    // The handler holds the page and the screen weakly, so the alert keeps neither alive; a choice
    // that needs one that is gone does nothing.
    std::weak_ptr<BrowserWebView> asking = pageViewFor(&page);
    std::weak_ptr<ui::Responder> screen = weak_from_this();
    alert->setDidDismissHandler([=](ui::AlertView& shown, long index) {
        const std::string choice = shown.buttonTitleAtIndex(index);
        const auto self = std::static_pointer_cast<BrowserViewController>(screen.lock());
        if (choice == allow) {
            if (self) self->openOutsideAfterDelay(url);
        } else if (choice == tabOnly) {
            if (const auto held = asking.lock()) held->setFlag2(true);
        } else if (choice == permanently) {
            // The permanent choice is stored and synced, then applied to every page on a later
            // run-loop pass through disableAppstoreAlertNotification.
            auto& defaults = fnd::UserDefaults::standardUserDefaults();
            defaults.setBoolForKey(true, kDisableAppstoreKey);
            defaults.synchronize();
            fnd::RunLoop::main().post([screen] {
                if (auto later = std::static_pointer_cast<BrowserViewController>(screen.lock()))
                    later->disableAppstoreAlertNotification();
            });
        }
    });
    alert->show();
}

// The system opens the address, outside the browser, a moment later.
void BrowserViewController::openOutsideAfterDelay(const std::string& url) {
    after("openURL:", kLeaveDelay,
          [url](BrowserViewController&) { ui::Application::sharedApplication().openURL(url); });
}

void BrowserViewController::browserWebViewWillReloadWithUrl(BrowserWebView& page,
                                                            const std::string& address) {
    if (AdBlockManager::sharedManager().isURLBlockable(address)) {
        const auto indicator = VLActivityIndicator::currentIndicator();
        indicator->setCenterMessage(ui::localizedString("Ad Blocker"));
        indicator->setSubMessage(ui::localizedString("Ad Pop-up was successfully blocked."));
        indicator->setFileIconImage(nullptr);
        indicator->show();
        indicator->hideAfterDelay(kBlockedNoticeSeconds);
        return;
    }
    const auto url = fnd::URL::fromString(address);
    const std::string absolute = url ? url->absoluteString() : address;
    // A nonzero kPopupConfirmKey opens pop-ups as tabs without asking. The new tab is marked when
    // the window was asked for without a user gesture, and the returned index is checked against
    // webViewsArray_ before use.
    if (fnd::UserDefaults::standardUserDefaults().integerForKey(kPopupConfirmKey) != 0) {
        const bool unasked = !page.webview()->isDecidingWindowWithUserGesture();
        const long index = viewStringMode2(absolute);
        if (index >= 0 && index < static_cast<long>(webViewsArray_.size()))
            webViewsArray_[index]->setOpenedByUnaskedPopup(unasked);
        return;
    }
    popupAlert(page, absolute);
}

// One question per page at a time: while it is on screen the page's further windows are dropped.
void BrowserViewController::popupAlert(BrowserWebView& page, const std::string& absolute) {
    // A page that pageViewFor does not find, or one already asking, gets no question, and its
    // window is dropped.
    const auto held = pageViewFor(&page);
    if (!held || std::find(popupAskingPages_.begin(), popupAskingPages_.end(), held.get()) !=
                     popupAskingPages_.end())
        return;
    const auto pageURL = page.url() ? fnd::URL::fromString(*page.url()) : std::nullopt;
    const std::string allow = ui::localizedString("Allow");
    auto alert = std::make_shared<ui::AlertView>(
        pageURL ? pageURL->host() : std::string(),
        fnd::formatString(
            ui::localizedString("This site is attempting to open a pop-up window.\n%@"),
            {shortenedText(absolute, kPopupAddressLimit, kPopupAddressKeep)}),
        nullptr, ui::localizedString("Block"), std::vector<std::string>{allow});
    // The raw pointer only identifies the page in popupAskingPages_, and it is erased on dismissal
    // whatever the choice.
    popupAskingPages_.push_back(held.get());
    std::weak_ptr<BrowserWebView> asking = held;
    std::weak_ptr<ui::Responder> screen = weak_from_this();
    alert->setDidDismissHandler([=, raw = held.get()](ui::AlertView& shown, long index) {
        const auto self = std::static_pointer_cast<BrowserViewController>(screen.lock());
        if (!self) return;
        std::erase(self->popupAskingPages_, raw);
        // Only Allow opens the address in a new tab; Block or a negative index opens nothing.
        if (index >= 0 && shown.buttonTitleAtIndex(index) == allow) self->viewStringMode2(absolute);
    });
    alert->show();
}

void BrowserViewController::disableAppstoreAlertNotification() {
    // Each page's flag2 is set to the stored setting, so a false setting also clears every
    // tab-only choice.
    const bool disabled = fnd::UserDefaults::standardUserDefaults().boolForKey(kDisableAppstoreKey);
    for (const auto& page : webViewsArray_) page->setFlag2(disabled);
}

}  // namespace corvanella
