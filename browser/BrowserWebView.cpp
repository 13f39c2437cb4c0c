/*
 * Wraps an engine web view as one browser tab's page: it starts, stops and retries loads, and
 * mirrors the address, title, progress and loading state into the tab item, and into the
 * navigation bar only while this tab is the active one. The engine's start, finish and fail
 * callbacks count loads in flight in numOfLoadRequest_. When that count drops to zero,
 * webPageWasLoaded runs 0.5s later, ends the progress display and records history. Delayed steps
 * run on the main run loop under names, so they can be cancelled by name or all at once. After a
 * memory warning the page is dropped and reloaded when shown again, and releaseSafely detaches
 * everything and keeps the object alive until the engine stops loading.
 */
#include "browser/BrowserWebView.h"

#include <utility>

#include "browser/BrowserNavigationItem.h"
#include "browser/BrowserTabItem.h"
#include "browser/store/HistoryManager.h"
#include "core/names/SettingsKeys.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace ui = platform::ui;
namespace web = platform::web;
using platform::fnd::RunLoop;

namespace {
// Title used when there is none: setPageTitle uses it only while not loading, and
// getCurrentDocumentTitleString uses it when the engine's title is empty.
constexpr const char* kUntitled = "Untitled";
}  // namespace

// Creation goes through make because initialize calls weak_from_this, which is empty unless a
// shared_ptr already owns the object; delayed steps scheduled then would never run.
std::shared_ptr<BrowserWebView> BrowserWebView::make(const ui::Rect& frame) {
    auto page = std::make_shared<BrowserWebView>(frame);
    page->initialize();
    return page;
}

// Cancels every delayed step aimed at this object and unhooks both delegate links before stopping,
// so the engine cannot call back into a view being destroyed.
BrowserWebView::~BrowserWebView() {
    RunLoop::main().cancelPreviousPerformRequests(this);
    if (webview_) {
        webview_->setDelegate(nullptr);
        webview_->setCustomDelegate(nullptr);
        webview_->stopLoading();
    }
}

bool BrowserWebView::isPhone() const {
    return !UtilitiesManager::sharedInstance().is_iPad();
}

// Runs a member function later under a name, so a caller can cancel it with
// cancelPreviousPerformRequests(this, name); the weak pointer means a pending step neither keeps
// the view alive nor runs once it is gone.
void BrowserWebView::after(const char* name, double seconds, void (BrowserWebView::*step)()) {
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    RunLoop::main().performAfterDelay(this, name, seconds, [weak, step] {
        if (auto self = std::static_pointer_cast<BrowserWebView>(weak.lock())) ((*self).*step)();
    });
}

void BrowserWebView::initialize() {
    webview_ = VLCRWebView::make({{0, 0}, bounds().size});
    if (!isPhone()) webview_->setAutoresizingMask(63);
    webview_->setDataDetection(false);
    // The web view offers its scroll view directly: the scroll-away bar is in use on a phone.
    webScroller_ = webview_->scrollView().get();
    webBrowserView_ = webview_->documentView().get();
    // Decides in initializeLazy whether the bar scrolls with the page (inside the scroller's
    // inset) or sits fixed above it; only phones use the scrolling form.
    isWebscrollerAvailable_ = isPhone();
    urlString_.clear();
    webview_->setDelegate(this);
    webview_->setCustomDelegate(this);
    webview_->setScalesPageToFit(true);
    addSubview(webview_);
    loading_ = false;
    canScroll_ = true;
    // -1.0 is the progress value set wherever loading is reset or stopped.
    loadingProgress_ = -1.0;
    flag2_ = platform::fnd::UserDefaults::standardUserDefaults().boolForKey(kDisableAppstoreKey);
    checkForDict_ = true;
    flag3_ = true;
    // navigationBarItem_ is read only when this step runs, 0.1s later, so a bar assigned after
    // construction is still placed.
    after("initialize_lazy", 0.1, &BrowserWebView::initializeLazy);
    // The page's own long press gives way to the browser's.
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    // Only the Began state reacts, so one press reports once; the point is taken in the web view's
    // coordinates.
    press->addTargetAction(this, [this](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureRecognizerState::Began)
            longPressRecognized(recognizer.locationInView(webview_.get()));
    });
    addGestureRecognizer(press);
}

// With the scrolling bar, a top inset of the bar's height leaves room for it above the page;
// otherwise the bar is pinned at the view's origin as a subview. Nothing happens on a tablet or
// without a bar.
void BrowserWebView::initializeLazy() {
    if (isPhone() && navigationBarItem_) {
        if (isWebscrollerAvailable_) {
            navBarIsAddedToWebViewFlag_ = true;
            webScroller_->setContentInset({barHeight(), 0, 0, 0});
        } else {
            navigationBarItem_->setFrame({{0, 0}, navigationBarItem_->frame().size});
            addSubview(navigationBarItem_);
            navBarIsAddedToWebViewFlag_ = false;
        }
    }
    // With no title this gives "Untitled", unless a load has already begun.
    setPageTitle(std::nullopt);
}

void BrowserWebView::setFrame(const ui::Rect& frame) {
    View::setFrame(frame);
    // Keeps the engine view filling this view's bounds.
    if (webview_) webview_->setFrame({{0, 0}, frame.size});
}

void BrowserWebView::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) {
    if (!isPhone() || !webview_) return;
    const double h = isWebscrollerAvailable_ ? 0 : barHeight();
    // On a phone with a fixed bar the page starts below the bar: for example, bounds height 480
    // and bar height 44 give a frame at y 44 with height 436. With the scrolling bar, y is 0 and
    // the height is the full height.
    webview_->setFrame({{0, h}, {webview_->frame().width(), bounds().height() - h}});
}

// --- Addresses and page information ---

void BrowserWebView::setImageUrlString(const std::optional<std::string>& url) {
    // Both no address and an address the fixer rejects end as an empty string.
    imageUrlString_ =
        url ? UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(*url).value_or("")
            : "";
}

void BrowserWebView::setTempURLString(const std::optional<std::string>& url) {
    tempURLString_ =
        url ? UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(*url).value_or("")
            : "";
}

bool BrowserWebView::isActiveTab() const {
    return browserTabItem_ && browserTabItem_->active();
}

void BrowserWebView::setURL(const std::string& url) {
    // Only the active tab writes to the bar; the stored address is always kept, and setVisible
    // uses it to refill the bar.
    if (isActiveTab() && navigationBarItem_) navigationBarItem_->setURL(url);
    urlString_ = url;
}

// An empty title during a load is ignored, so the old title stays until the page reports one; when
// idle it becomes "Untitled". The tab always gets the title, and the bar only when this tab is
// active.
void BrowserWebView::setPageTitle(const std::optional<std::string>& title) {
    std::string text = title.value_or("");
    if (text.empty()) {
        if (loading_) return;
        text = kUntitled;
    }
    if (browserTabItem_) browserTabItem_->setTitle(text);
    if (isActiveTab() && navigationBarItem_) navigationBarItem_->setPageTitle(text);
}

void BrowserWebView::setLoadingProgess(double progress) {
    loadingProgress_ = progress;
    if (isActiveTab() && navigationBarItem_) navigationBarItem_->setLoadingProgress(progress);
}

void BrowserWebView::setLoadingState(int state) {
    // loading_ follows the state: 2 and 3 mean loading, and any other value means not. The bar
    // mode follows visibility, not the active flag.
    loadingState_ = state;
    if (visible_ && navigationBarItem_) navigationBarItem_->setMode(state);
    loading_ = state == 2 || state == 3;
    if (browserTabItem_) browserTabItem_->setLoading(loading_);
}

// Tries in turn the main frame's address, the request's address, the address field's text and the
// bar's full address; it is empty only when all of these are missing and there is no bar.
std::string BrowserWebView::getCurrentDocumentURLString() {
    if (auto url = webview_->mainFrameURL(); !url.empty()) return url;
    if (const auto& request = webview_->request(); request && !request->URL().empty())
        return request->URL();
    if (navigationBarItem_) {
        if (const auto& text = navigationBarItem_->addressTextField()->text(); !text.empty())
            return text;
        return navigationBarItem_->fullUrlString();
    }
    return {};
}

std::string BrowserWebView::getCurrentDocumentTitleString() {
    const auto title = webview_->mainFrameTitle();
    return title.empty() ? kUntitled : title;
}

std::optional<std::string> BrowserWebView::url() const {
    const auto& request = webview_->request();
    // No request, or a request with an empty address, gives nullopt.
    if (!request || request->URL().empty()) return std::nullopt;
    return request->URL();
}

platform::fnd::Value BrowserWebView::getDict(ui::Point point) {
    return webview_->getDict(point);
}

std::optional<platform::fnd::Value::Data> BrowserWebView::getWebArchiveData() {
    return webview_->webArchiveData();
}

web::BackForwardList BrowserWebView::getBackForwardList() {
    return webview_->backForwardList();
}

bool BrowserWebView::goToWebViewBackForwardItem(const web::BackForwardItem& item) {
    webview_->goToBackForwardItem(item);
    // Always reports success; the engine call returns nothing to check.
    return true;
}

std::string BrowserWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    // After release the engine is not touched and the result is empty.
    if (viewHasBeenReleased_) return {};
    return webview_->stringByEvaluatingJavaScriptFromString(script);
}

// --- Loading ---

void BrowserWebView::loadURLString(const std::string& given) {
    // An empty address is ignored and leaves the current page as it is.
    if (given.empty()) return;
    restoringDroppedPage_ = false;
    // The stop rewrites the page's address, which may be the one given.
    const std::string url = given;
    stopLoading();
    setLoadingProgess(-1.0);
    setURL(url);
    setPageTitle(kUntitled);
    const auto fixed =
        UtilitiesManager::fixAndEscapeURLByReplacingRFC3875PercentEscapes(url).value_or(url);
    // Consumed by the next main-frame decision in webViewShouldStartLoadWithRequestNavigationType,
    // which marks that navigation as started by the program.
    loadStartedByProgramPending_ = true;
    webview_->loadRequest(platform::fnd::URLRequest(fixed));
    // On a tablet, the delegate's progress is reset 6s later.
    if (!isPhone()) reloadPageVariablesAfterDelay();
}

// Same sequence as loadURLString, but the request goes out unchanged and the title is reset after
// the load call.
void BrowserWebView::loadRequest(const platform::fnd::URLRequest& request) {
    restoringDroppedPage_ = false;
    stopLoading();
    setLoadingProgess(-1.0);
    setURL(request.URL());
    loadStartedByProgramPending_ = true;
    webview_->loadRequest(request);
    setPageTitle(kUntitled);
    if (!isPhone()) reloadPageVariablesAfterDelay();
}

void BrowserWebView::stopLoading() {
    loading_ = false;
    // Zeroing the count makes the next engine start count as a new page start (state 2).
    numOfLoadRequest_ = 0;
    webview_->stopLoading();
    testedConnectionLostError_ = false;
    // Read after the engine stops, so the bar shows the document that remains.
    setURL(getCurrentDocumentURLString());
    if (delegate_) delegate_->browserWebViewDidMadeLoadingProgress(*this, -1.0);
    setLoadingState(0);
    setLoadingProgess(-1.0);
    if (delegate_) delegate_->browserWebPageDidStopLoading(*this);
}

// The phone path can move the bar back into the page; unlike the tablet path, it leaves
// numOfLoadRequest_ alone and sends no progress reset. Both paths end with the stop notice.
void BrowserWebView::stopLoadingFromBrowser(bool moveBar) {
    if (!isPhone()) {
        loading_ = false;
        numOfLoadRequest_ = 0;
        webview_->stopLoading();
        if (visible_) setURL(getCurrentDocumentURLString());
        if (delegate_) delegate_->browserWebViewDidMadeLoadingProgress(*this, -1.0);
        setLoadingState(0);
        setLoadingProgess(-1.0);
    } else {
        if (moveBar) addNavigationBarToWebView();
        if (visible_) setURL(getCurrentDocumentURLString());
        loading_ = false;
        webview_->stopLoading();
        setLoadingState(0);
        setLoadingProgess(-1.0);
    }
    if (delegate_) delegate_->browserWebPageDidStopLoading(*this);
}

void BrowserWebView::reload() {
    // Zeroing the count lets the reload's first start count as a new page start.
    numOfLoadRequest_ = 0;
    webview_->reload();
}

void BrowserWebView::goBack() {
    // Scheduled before navigating, on every device, unlike loadURLString.
    reloadPageVariablesAfterDelay();
    webview_->goBack();
}

void BrowserWebView::goForward() {
    reloadPageVariablesAfterDelay();
    webview_->goForward();
}

bool BrowserWebView::canGoBack() {
    return webview_->canGoBack();
}

bool BrowserWebView::canGoForward() {
    return webview_->canGoForward();
}

void BrowserWebView::reloadPageVariables() {
    if (delegate_) delegate_->browserWebViewDidMadeLoadingProgress(*this, -1.0);
}

// Cancel and then schedule, so repeated calls push the step back: going back at t=0 and again at
// t=4 gives one call at t=10.
void BrowserWebView::reloadPageVariablesAfterDelay() {
    if (viewHasBeenReleased_) return;
    RunLoop::main().cancelPreviousPerformRequests(this, "reloadPageVariables");
    after("reloadPageVariables", 6.0, &BrowserWebView::reloadPageVariables);
}

bool BrowserWebView::webViewShouldStartLoadWithRequestNavigationType(
    web::WebView&, const platform::fnd::URLRequest& request, web::NavigationType type) {
    if (viewHasBeenReleased_) return false;
    // The first main-frame navigation after a load the program asked for is that load.
    const bool mainFrame = request.mainDocumentURL() == request.URL();
    // std::exchange clears the pending flag only for a main-frame request, so only the first such
    // decision after loadURLString or loadRequest counts as the program's.
    decidingLoadStartedByProgram_ = mainFrame && std::exchange(loadStartedByProgramPending_, false);
    // A person takes the page elsewhere before its own address came back (a redirect of that
    // address is no other page).
    if (mainFrame && type != web::NavigationType::Other && type != web::NavigationType::Reload)
        restoringDroppedPage_ = false;
    // With no delegate, every request is allowed.
    const bool allow =
        !delegate_ ||
        delegate_->browserWebViewShouldStartLoadWithRequestNavigationType(*this, request, type);
    // An address the person or the program opened lets the page ask for one window again.
    if (allow && decidingLoadStartedByProgram_) unaskedPopupTaken_ = false;
    // Holds only during this decision.
    decidingLoadStartedByProgram_ = false;
    return allow;
}

void BrowserWebView::webViewDidStartLoad(VLCRWebView&) {
    // The first start with nothing in flight begins a new page (state 2); starts while loads are
    // in flight are subloads (state 3). The count rises even after release.
    if (numOfLoadRequest_ < 1) {
        webPageLoadStarted();
        setLoadingState(2);
    } else {
        setLoadingState(3);
    }
    ++numOfLoadRequest_;
    if (viewHasBeenReleased_) return;
    setURL(getCurrentDocumentURLString());
    if (delegate_) delegate_->browserWebViewDidStartLoad(*this);
}

void BrowserWebView::webViewDidFinishLoad(web::WebView&) {
    // Example: main page starts (1), a frame starts (2), the frame finishes (1), the page finishes
    // (0), and only then is the end scheduled.
    --numOfLoadRequest_;
    if (viewHasBeenReleased_) return;
    if (flag3_)
        stringByEvaluatingJavaScriptFromString("document.body.style.webkitTouchCallout='none';");
    testedConnectionLostError_ = false;
    setURL(getCurrentDocumentURLString());
    // Written after every finished load, even when loads remain in flight.
    platform::fnd::UserDefaults::standardUserDefaults().setIntegerForKey(
        0, "WebKitCacheModelPreferenceKey");
    if (delegate_) delegate_->browserWebViewDidFinishLoad(*this);
    if (numOfLoadRequest_ <= 0) {
        RunLoop::main().cancelPreviousPerformRequests(this, "webPageWasLoaded");
        // Waits 0.5s; a new page start in that time cancels this step in webPageLoadStarted, so
        // chained loads read as one load.
        after("webPageWasLoaded", 0.5, &BrowserWebView::webPageWasLoaded);
    }
}

void BrowserWebView::webViewDidFailLoadWithError(web::WebView&, const web::WebError& error) {
    // before holds the count prior to the decrement; a value above 1 means other loads are still
    // in flight, so only the count changes. For example, before 2 leaves 1 and returns.
    const int before = numOfLoadRequest_--;
    if (viewHasBeenReleased_ || before > 1) return;
    using platform::fnd::Error;
    if (error.code == Error::kURLErrorNetworkConnectionLost &&
        error.domain == Error::kURLErrorDomain) {
        // The first lost connection retries once; a second one in a row stops the page and shows
        // an alert.
        if (!testedConnectionLostError_) {
            testedConnectionLostError_ = true;
            // The failing address goes again exactly as it failed.
            if (error.failingURLString) {
                // loadURLString calls stopLoading, which clears the flag; saving and restoring it
                // keeps the retry from looping.
                const bool tested = testedConnectionLostError_;
                loadURLString(*error.failingURLString);
                testedConnectionLostError_ = tested;
            }
        } else {
            stopLoading();
            testedConnectionLostError_ = false;
            auto alert = std::make_shared<ui::AlertView>(ui::localizedString("Error"),
                                                         error.localizedDescription, nullptr, "Ok");
            alert->show();
        }
    } else if ((error.code == Error::kURLErrorCannotFindHost ||
                error.code == Error::kURLErrorNotConnectedToInternet) &&
               error.domain == Error::kURLErrorDomain && navigationBarItem_) {
        // The error page replaces the page only when the failing address equals the bar's full
        // address, so a failing subresource or an older address does not replace it.
        const auto barURL = platform::fnd::URL::fromString(navigationBarItem_->fullUrlString());
        if (error.failingURLString && barURL && *error.failingURLString == barURL->absoluteString())
            webview_->loadHTMLStringBaseURL(errorPageHTML(error.localizedDescription), urlString_);
    }
    if (delegate_) delegate_->browserWebViewDidFailLoadWithError(*this, error);
    if (numOfLoadRequest_ <= 0) {
        RunLoop::main().cancelPreviousPerformRequests(this, "webPageWasLoaded");
        after("webPageWasLoaded", 0.5, &BrowserWebView::webPageWasLoaded);
    }
}

// Every inserted text, the description included, is HTML-escaped.
std::string BrowserWebView::errorPageHTML(const std::string& description) {
    using platform::fnd::stringByEscapingHTML;
    return "<html><head>\n"
           "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
           "<meta name=\"format-detection\" content=\"telephone=no\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, "
           "minimum-scale=1.0, "
           "maximum-scale=1.0, user-scalable=no\">\n"
           "<style>body { -webkit-user-select: none; -webkit-text-size-adjust: none; font-family: "
           "-apple-system-font; font-size: 17px; color: rgb(125, 127, 127); height: 100%; margin: "
           "0; "
           "padding: 0; } p { text-align:center; word-wrap: break-word; margin: 123px 50px 0 50px; "
           "}</style>\n"
           "<title>" +
           stringByEscapingHTML(ui::localizedString("Cannot Open Page")) +
           "</title></head><body class=\"iphone\">\n"
           "<p>" +
           stringByEscapingHTML(ui::localizedString("Browser cannot open the page because")) +
           "<br>\"" + stringByEscapingHTML(description) +
           "\"<p>"
           "</body></html>\n";
}

void BrowserWebView::webPageLoadStarted() {
    // Cancelled first, so an end still pending from the last load cannot fire during this one.
    RunLoop::main().cancelPreviousPerformRequests(this, "webPageWasLoaded");
    if (viewHasBeenReleased_) return;
    // 0.1 is shown at once, so the bar shows a start before the engine reports any progress.
    setLoadingProgess(0.1);
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    loading_ = true;
    if (browserTabItem_) browserTabItem_->setLoading(true);
    if (isPhone()) {
        if (isWebscrollerAvailable_) loadStartBarStep();
        // Phones set state 2 here as well as in webViewDidStartLoad.
        setLoadingState(2);
    }
    if (delegate_) delegate_->browserWebViewLoadStartLoad(*this);
}

void BrowserWebView::webPageWasLoaded() {
    // Clears the count even when the steps below return early.
    numOfLoadRequest_ = 0;
    if (viewHasBeenReleased_) return;
    // While the user edits the address or search bar, the end is skipped, which leaves progress,
    // state and history untouched.
    if (navigationBarItem_ && (navigationBarItem_->isAddressBarActiveFlag() ||
                               navigationBarItem_->isSearchBarActiveFlag()))
        return;
    setLoadingProgess(1.0);
    // A tablet or fixed bar ends after a 0.25s delay; the scrolling bar ends through
    // loadEndBarStep.
    if (!isPhone() || !isWebscrollerAvailable_) {
        after("webPageWasLoadedAnimationDidFinish", 0.25,
              &BrowserWebView::webPageWasLoadedAnimationDidFinish);
    } else {
        loadEndBarStep();
    }
    loading_ = false;
    const auto address = getCurrentDocumentURLString();
    setURL(address);
    // The engine may report the title after the load: the page itself is asked then.
    // The page brought back after a memory warning is no new visit.
    if (std::exchange(restoringDroppedPage_, false)) return;
    std::string title = browserTabItem_ ? browserTabItem_->title() : "";
    if (title.empty()) title = webview_->mainFrameTitle();
    HistoryManager::sharedManager().addLinkToHistoryLinkTitle(address, title);
}

void BrowserWebView::webPageWasLoadedAnimationDidFinish() {
    if (viewHasBeenReleased_) return;
    setLoadingProgess(-1.0);
    setLoadingState(0);
    if (browserTabItem_) browserTabItem_->setLoading(false);
    if (isPhone() && isWebscrollerAvailable_ && visible_) backIntoContentBarStep();
    if (delegate_) delegate_->browserWebPageDidFinishLoading(*this);
}

void BrowserWebView::webViewDidMakeProgress(double p) {
    if (viewHasBeenReleased_ || !loading_) return;
    // 1.0, and a drop back to 0 after progress was shown, both display as 0.96, leaving 1.0 to
    // webPageWasLoaded. For example, p 1.0 gives 0.96, p 0 after 0.4 gives 0.96, and p 0 from -1
    // gives 0.
    const double shown = (p == 1.0 || (p == 0 && loadingProgress_ > 0)) ? 0.96 : p;
    setLoadingProgess(shown);
    if (delegate_) delegate_->browserWebViewDidMadeLoadingProgress(*this, shown);
}

void BrowserWebView::webViewDidRecivedTitle() {
    if (viewHasBeenReleased_) return;
    reloadPageVariables();
    setPageTitle(getCurrentDocumentTitleString());
    setURL(getCurrentDocumentURLString());
}

void BrowserWebView::webViewWillRefreshWithMIMEType(const platform::fnd::URLRequest& request,
                                                    const std::optional<std::string>& mimeType) {
    // When checkForDict_ is set, the page is stopped and closed as loaded, and the address is kept
    // in tempURLString_ for the delegate.
    if (viewHasBeenReleased_ || !checkForDict_) return;
    stringByEvaluatingJavaScriptFromString("window.stop();");
    stopLoading();
    webPageWasLoaded();
    setTempURLString(request.URL());
    setURL(tempURLString_);
    // A hidden tab blinks instead; setVisible then sends the action with no MIME type when the tab
    // is shown.
    if (!visible_) {
        if (browserTabItem_) browserTabItem_->setBlinking(true);
        return;
    }
    if (delegate_) delegate_->browserWebViewNeedsActionWithMIMEType(*this, mimeType);
}

bool BrowserWebView::webViewMayOpenWindow(bool userGesture) {
    if (viewHasBeenReleased_ || !delegate_) return false;
    // Without a person's tap a page gets one window per address opened for it, and a page that
    // opened on its own gets none: a page that opens windows in a loop or on every load
    // cannot fill the browser with tabs or questions, nor stop the page's loads with them
    // (one answer covers them all).
    // A tap's window also takes the page's one without a tap: the engine counts only the first
    // window of a loop in a click handler as the tap's own.
    if (!userGesture && (openedByUnaskedPopup_ || unaskedPopupTaken_)) return false;
    // Any granted window uses the page's one untapped window, until a load the program asked for,
    // once allowed, resets it in webViewShouldStartLoadWithRequestNavigationType.
    unaskedPopupTaken_ = true;
    return true;
}

void BrowserWebView::webViewWillReload(const std::string& url) {
    if (viewHasBeenReleased_ || !delegate_) return;
    delegate_->browserWebViewWillReloadWithUrl(*this, url);
}

void BrowserWebView::longPressRecognized(ui::Point point) {
    if (viewHasBeenReleased_ || !delegate_) return;
    // The press point is converted to the document view's coordinates; the delegate gets both this
    // point and the original one.
    const auto document = webview_->convertPointToView(point, webBrowserView_);
    std::vector<ui::Point> points{document};
    // The centre of the link or image the engine highlights under the finger goes along.
    if (const auto pressed = webview_->linkOrImageFrameAtPoint(document);
        pressed && pressed->width() > 0 && pressed->height() > 0)
        points.push_back({pressed->origin.x + pressed->width() * 0.5,
                          pressed->origin.y + pressed->height() * 0.5});
    delegate_->browserWebViewHasArrayDocumentTouchPoint(*this, points, point);
}

// --- Visibility and the end of a page ---

void BrowserWebView::setVisible(bool visible) {
    // Setting the same value again does nothing.
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        if (navigationBarItem_) {
            // Showing refills the bar from this view's stored progress, mode, address and title.
            navigationBarItem_->setLoadingProgress(loadingProgress_);
            navigationBarItem_->setMode(loadingState_);
        }
        setURL(urlString_);
        if (navigationBarItem_ && browserTabItem_)
            navigationBarItem_->setPageTitle(browserTabItem_->title());
        if (isPhone()) tabSwitchBarStep();
        if (reloadWebviewForViewDidUnloadFlag_) {
            reloadWebviewForViewDidUnloadFlag_ = false;
            webview_->setDelegate(this);
            webview_->setCustomDelegate(this);
            loadURLString(urlString_);
            // Set after loadURLString, because loadURLString clears it; this keeps the reload of a
            // dropped page out of history.
            restoringDroppedPage_ = true;
        }
    } else if (isPhone() && isWebscrollerAvailable_ && navigationBarItem_ &&
               navigationBarItem_->superview().get() != nullptr &&
               (navigationBarItem_->superview().get() == this ||
                navigationBarItem_->superview().get() == webScroller_)) {
        // On hide, the scrolling bar is removed only while it sits in this view or its scroller,
        // so a bar placed elsewhere stays.
        navigationBarItem_->removeFromSuperview();
    }
    // A MIME action left pending while hidden is delivered once the view is visible.
    if (visible_ && !tempURLString_.empty()) {
        if (browserTabItem_) browserTabItem_->setBlinking(false);
        if (delegate_) delegate_->browserWebViewNeedsActionWithMIMEType(*this, std::nullopt);
    }
}

void BrowserWebView::releaseWebDataForMemoryWarning() {
    // The empty page is no page of the tab: none of its load reaches the page view, which keeps
    // the address to load again.
    webview_->setDelegate(nullptr);
    webview_->setCustomDelegate(nullptr);
    webview_->loadHTMLStringBaseURL("", "");
    // setVisible reads this to reattach the delegates and reload urlString_.
    reloadWebviewForViewDidUnloadFlag_ = true;
}

void BrowserWebView::releaseSafely() {
    // Set first, so callbacks arriving during teardown return early.
    viewHasBeenReleased_ = true;
    setVisible(false);
    webview_->setDelegate(nullptr);
    webview_->setCustomDelegate(nullptr);
    delegate_ = nullptr;
    dataSource_ = nullptr;
    webview_->removeNoticationObservers();
    RunLoop::main().cancelPreviousPerformRequests(this);
    // A blank page replaces one still loading; releaseSelfWhenItIsSafe waits for the engine to
    // stop.
    if (webview_->isLoading()) webview_->loadHTMLStringBaseURL("", "");
    // Strong self-reference that keeps the object alive until the engine has stopped;
    // shared_from_this requires that a shared_ptr owns the object.
    selfWhileReleasing_ = std::static_pointer_cast<BrowserWebView>(shared_from_this());
    releaseSelfWhenItIsSafe();
}

void BrowserWebView::releaseSelfWhenItIsSafe() {
    // Checks every 0.1s; the weak lock succeeds because selfWhileReleasing_ keeps the object
    // alive.
    if (webview_->isLoading()) {
        std::weak_ptr<ui::Responder> weak = weak_from_this();
        RunLoop::main().performAfterDelay(this, "releaseSelfWhenItIsSafe", 0.1, [weak] {
            if (auto self = std::static_pointer_cast<BrowserWebView>(weak.lock()))
                self->releaseSelfWhenItIsSafe();
        });
        return;
    }
    // The last reference may be this one: let it go after the call returns.
    RunLoop::main().post([self = std::move(selfWhileReleasing_)] {});
}

}  // namespace corvanella
