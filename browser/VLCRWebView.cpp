#include "browser/VLCRWebView.h"

#include "core/names/SettingsKeys.h"
#include "core/settings/SettingsManager.h"
#include "core/util/AlertAdditions.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/TextField.h"

namespace corvanella {

namespace web = platform::web;

namespace {

bool startsWithIgnoringCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           platform::fnd::lowercaseString(text.substr(0, prefix.size())) == prefix;
}

constexpr double kEmptyPopupReloadDelay = 0.5;

// Challenges answered with a user name and a password; any other kind is cancelled.
bool isPasswordChallenge(const std::string& scheme) {
    return scheme == "basic" || scheme == "digest" || scheme == "ntlm";
}

}  // namespace

VLCRWebView::~VLCRWebView() {
    platform::fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLCRWebView::setUp() {
    WebView::setUp();
    if (!SettingsManager::logevent(256))
        platform::fnd::UserDefaults::standardUserDefaults().setBoolForKey(
            false, kWebViewPrivateBrowsingKey);
}

bool VLCRWebView::isShownInPage(const std::optional<std::string>& mimeType) {
    return mimeType && (startsWithIgnoringCase(*mimeType, "text/") ||
                        startsWithIgnoringCase(*mimeType, "image/") ||
                        startsWithIgnoringCase(*mimeType, "application/x-shockwave-flash"));
}

bool VLCRWebView::decidePolicyForMIMEType(const std::optional<std::string>& mimeType,
                                          const platform::fnd::URLRequest& request,
                                          const web::ResponseInfo& response) {
    const bool shown = WebView::decidePolicyForMIMEType(mimeType, request, response);
    if (isShownInPage(mimeType)) return shown;
    // The page view stops the load (a stop here refuses the response) unless it lets it in.
    if (customDelegate_) customDelegate_->webViewWillRefreshWithMIMEType(request, mimeType);
    return shown;
}

bool VLCRWebView::createWebViewWithRequest(const platform::fnd::URLRequest&) {
    // Unwanted, the window is not made: the page's own load is neither stopped nor made again.
    if (customDelegate_ &&
        !customDelegate_->webViewMayOpenWindow(isDecidingWindowWithUserGesture()))
        return false;
    is_redirect_ = true;
    return true;
}

void VLCRWebView::decidePolicyForNewWindowAction(const platform::fnd::URLRequest& request,
                                                 const std::string& frameName) {
    if (frameName == "_blank" || frameName == "blank") is_redirect_ = true;
    WebView::decidePolicyForNewWindowAction(request, frameName);
}

bool VLCRWebView::decidePolicyForNavigationAction(const web::NavigationAction& action) {
    if (!is_redirect_) return WebView::decidePolicyForNavigationAction(action);
    is_redirect_ = false;
    if (action.request.URL() == "about:blank") return false;
    // The browser decides what becomes of the address (block, new tab or question).
    stopLoading();
    if (customDelegate_) customDelegate_->webViewWillReload(action.request.URL());
    return false;
}

void VLCRWebView::didStartProvisionalLoadForFrame(const std::string& frameId, bool) {
    if (!is_redirect_) {
        if (customDelegate_) customDelegate_->webViewDidStartLoad(*this);
        return;
    }
    if (!provisionalURLOfFrame(frameId).empty()) return;
    // The pop-up's window loads nothing into this page: the page is stopped and loaded again.
    // That load is the page's own, no pop-up; a page gone elsewhere meanwhile is not taken back.
    is_redirect_ = false;
    stopLoading();
    const std::weak_ptr<platform::ui::Responder> weak = weak_from_this();
    const auto address = [](const VLCRWebView& view) {
        return view.request() ? view.request()->URL() : std::string();
    };
    platform::fnd::RunLoop::main().performAfterDelay(
        this, "reload", kEmptyPopupReloadDelay, [weak, address, stopped = address(*this)] {
            const auto self = std::static_pointer_cast<VLCRWebView>(weak.lock());
            if (self && address(*self) == stopped) self->reload();
        });
}

void VLCRWebView::didReceiveAuthenticationChallenge(
    const web::AuthenticationChallenge& challenge,
    std::function<void(std::optional<web::Credential>)> answer) {
    // Only a challenge for a user name and password is put to the user; the credential goes
    // back to the request of the host that asked, is kept by nobody and never logged.
    if (!isPasswordChallenge(challenge.scheme)) return answer(std::nullopt);
    auto shared =
        std::make_shared<std::function<void(std::optional<web::Credential>)>>(std::move(answer));
    loginAlertViewWithTitle(
        "Authentication Required", challenge.host, "Cacnel", {"Login"},
        [shared](platform::ui::AlertView& alert, long) {
            const auto user = alert.textFieldAtIndex(0);
            const auto password = alert.textFieldAtIndex(1);
            (*shared)(web::Credential{user ? user->text() : "", password ? password->text() : ""});
        },
        [this, shared](platform::ui::AlertView&) {
            stopLoading();
            (*shared)(std::nullopt);
        });
}

void VLCRWebView::didReceiveTitle(const std::string&) {
    if (customDelegate_) customDelegate_->webViewDidRecivedTitle();
}

void VLCRWebView::progressEstimateChanged(double) {
    if (observingProgress_ && customDelegate_)
        customDelegate_->webViewDidMakeProgress(getProgressEstimation());
}

void VLCRWebView::scrollViewDidScroll(platform::ui::ScrollView&) {
    if (customDelegate_) customDelegate_->vlcrWebViewDidScroll(*this);
}

}  // namespace corvanella
