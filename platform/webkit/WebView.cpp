#include "platform/webkit/WebView.h"

#include <utility>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/MenuController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TouchSimulation.h"
#include "platform/webkit/WebErrors.h"
#include "platform/webkit/WebPreferences.h"

namespace platform::web {

WebView::WebView(const ui::Rect& frame) : View(frame) {}

void WebView::setUp() {
    const auto frame = this->frame();
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{{0, 0}, frame.size});
    scrollView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                     ui::kViewAutoresizingFlexibleHeight);
    scrollView_->setDelegate(this);
    documentView_ = std::make_shared<ui::View>(ui::Rect{{0, 0}, frame.size});
    scrollView_->addSubview(documentView_);
    addSubview(scrollView_);
}

WebView::~WebView() {
    if (scrollView_) scrollView_->setDelegate(nullptr);
    if (page_) page_->close();
}

namespace {

bool privateBrowsingPreference() {
    return fnd::UserDefaults::standardUserDefaults().boolForKey(
        kPrivateBrowsingEnabledPreferenceKey);
}

}  // namespace

bool WebView::pageOutOfMode() const {
    return page_ && !page_->ended() && pagePrivate_ != privateBrowsingPreference();
}

WebPage* WebView::page() {
    // A page whose engine ended does nothing: the next load asks the engine anew. One made before
    // private browsing was turned on or off keeps its store: the next load goes to a new page.
    if (pageOutOfMode()) page_->close();
    if (page_ && page_->ended()) page_.reset();
    if (!page_) {
        // As on the platform, a page presents the identity the program registered.
        if (userAgent_.empty())
            userAgent_ =
                fnd::UserDefaults::standardUserDefaults().stringForKey("UserAgent").value_or("");
        pagePrivate_ = privateBrowsingPreference();
        page_ = WebEngine::shared().createPage(*this, pagePrivate_);
        if (page_ && !userAgent_.empty()) page_->setUserAgent(userAgent_);
        if (page_ && loadsLocalFiles_) page_->setLoadsLocalFiles(true);
    }
    return page_.get();
}

void WebView::failWithoutEngine(const std::string& url) {
    WebError error;
    error.domain = fnd::Error::kURLErrorDomain;
    error.code = fnd::Error::kURLErrorUnknown;
    error.localizedDescription = "The web engine is not available.";
    error.failingURLString = url;
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    std::weak_ptr<WebView> weak = self;
    fnd::RunLoop::main().post([weak, error] {
        const auto view = weak.lock();
        if (!view) return;
        view->didStartProvisionalLoadForFrame("main", true);
        if (view->delegate_) view->delegate_->webViewDidFailLoadWithError(*view, error);
    });
}

bool WebView::replaceStuckPage() {
    if (!page_ || !page_->stuck()) return false;
    std::exchange(page_, nullptr)->abandon();
    return true;
}

void WebView::loadRequest(const fnd::URLRequest& request) {
    request_ = request;
    stopsAtNavigation_.clear();
    forgetDialogs();
    leavingDocument_ = true;
    replaceStuckPage();
    if (auto* p = page()) {
        p->loadRequest(request);
    } else {
        failWithoutEngine(request.URL());
    }
}

void WebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    // Emptied where it stands, the page keeps its address.
    if (!html.empty() || !baseURL.empty()) {
        request_ = fnd::URLRequest(baseURL.empty() ? "about:blank" : baseURL);
        leavingDocument_ = true;
    }
    stopsAtNavigation_.clear();
    forgetDialogs();
    replaceStuckPage();
    if (auto* p = page()) {
        p->loadHTMLString(html, baseURL);
    } else {
        failWithoutEngine(baseURL);
    }
}

void WebView::stopLoading() {
    ++stops_;
    leavingDocument_ = false;
    if (page_) page_->stopLoading();
}

void WebView::reload() {
    // A page of the other mode is loaded afresh in a page of this one.
    if (pageOutOfMode()) {
        if (request_) loadRequest(fnd::URLRequest(request_->URL()));
        return;
    }
    stopsAtNavigation_.clear();
    leavingDocument_ = true;
    const bool replaced = replaceStuckPage();
    auto* p = page();
    if (!p) return;
    if (replaced && request_) return p->loadRequest(*request_);
    p->reload();
}

bool WebView::isLoading() const {
    return page_ && page_->isLoading();
}

BackForwardList WebView::backForwardList() {
    return page_ ? page_->backForwardList() : BackForwardList{};
}

bool WebView::canGoBack() {
    return backForwardList().currentIndex > 0;
}

bool WebView::canGoForward() {
    const auto list = backForwardList();
    return list.currentIndex >= 0 && list.currentIndex + 1 < static_cast<int>(list.items.size());
}

void WebView::goBack() {
    const auto list = backForwardList();
    if (list.currentIndex > 0) goToBackForwardItem(list.items[list.currentIndex - 1]);
}

void WebView::goForward() {
    const auto list = backForwardList();
    if (list.currentIndex >= 0 && list.currentIndex + 1 < static_cast<int>(list.items.size()))
        goToBackForwardItem(list.items[list.currentIndex + 1]);
}

void WebView::goToBackForwardItem(const BackForwardItem& item) {
    // A fresh page, of the mode in force or in place of a stuck one, has no such entry: it loads
    // the entry's address.
    if (pageOutOfMode() || replaceStuckPage()) return loadRequest(fnd::URLRequest(item.url));
    stopsAtNavigation_.clear();
    leavingDocument_ = true;
    if (page_) page_->goToBackForwardItem(item.id);
}

PageReading WebView::readPage(std::size_t first, std::size_t limit) {
    return page_ ? page_->readPage(first, limit) : PageReading{};
}

bool WebView::simulateTapOnPageElement(const PageElement& element) {
    return page_ && page_->tapPageElement(element);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    return page_ ? page_->evaluateScript(script) : std::string();
}

std::string WebView::mainFrameURL() {
    return page_ ? page_->mainFrameURL() : std::string();
}

std::string WebView::mainFrameTitle() {
    return page_ ? page_->mainFrameTitle() : std::string();
}

fnd::Value WebView::elementAtPoint(ui::Point point) {
    return page_ ? page_->elementAtPoint(point.x, point.y) : fnd::Value();
}

std::optional<fnd::Value::Data> WebView::webArchiveData() {
    return page_ ? page_->webArchiveData() : std::nullopt;
}

std::optional<fnd::Value::Data> WebView::printToPDF() {
    return page_ ? page_->printToPDF() : std::nullopt;
}

std::optional<fnd::Value::Data> WebView::resourceContent(const std::string& url) {
    return page_ ? page_->resourceContent(url) : std::nullopt;
}

std::optional<ui::Rect> WebView::linkOrImageFrameAtPoint(ui::Point point) {
    const auto box = page_ ? page_->linkOrImageBoxAtPoint(point.x, point.y) : std::nullopt;
    if (!box) return std::nullopt;
    return ui::Rect{{box->x, box->y}, {box->width, box->height}};
}

std::optional<ui::Point> WebView::pointOfPageElement(const PageElement& element) {
    const auto point = page_ ? page_->pageElementPoint(element) : std::nullopt;
    if (!point) return std::nullopt;
    // The engine scrolled the element into view: the scroll view follows, so that the point
    // shows where the engine has it and converts to the same place of the document. At the top
    // the scroll view keeps what it shows above the document.
    const ui::Point scroll{point->scrollX, point->scrollY};
    const auto offset = scrollView_->contentOffset();
    if (scroll.x != std::max(offset.x, 0.0) || scroll.y != std::max(offset.y, 0.0))
        scrollView_->setContentOffset(scroll);
    // A view laid over the page (a player's bar) may cover part of it: the finger lands on the
    // first point along its middle line that shows.
    for (const double along : ui::kPointsAlongTheMiddle) {
        const double x = point->x + point->width * (along - 0.5);
        const auto landing =
            documentView_->convertPointToView({x + scroll.x, point->y + scroll.y}, this);
        if (!window() || ui::touchLandsOn(*this, landing)) return landing;
    }
    return std::nullopt;
}

bool WebView::simulateTextSelection(const PageElement& line) {
    const auto box = page_ ? page_->selectPageText(line) : std::nullopt;
    if (!box) return false;
    becomeFirstResponder();
    auto& menu = ui::MenuController::sharedMenuController();
    menu.setTargetRectInView({{box->x, box->y}, {box->width, box->height}},
                             std::static_pointer_cast<View>(shared_from_this()));
    menu.setMenuVisibleAnimated(true, true);
    return true;
}

std::string WebView::selectedText() {
    return stringByEvaluatingJavaScriptFromString("window.getSelection().toString()");
}

bool WebView::canPerformActionWithSender(const std::string& action, fnd::Object* sender) {
    if (action == ui::kCopyAction) return !selectedText().empty();
    return View::canPerformActionWithSender(action, sender);
}

void WebView::performActionWithSender(const std::string& action, fnd::Object*) {
    if (action != ui::kCopyAction) return;
    if (std::string text = selectedText(); !text.empty())
        ui::Pasteboard::generalPasteboard().setString(std::move(text));
}

void WebView::setUserAgent(const std::string& userAgent) {
    userAgent_ = userAgent;
    if (page_ && !userAgent.empty()) page_->setUserAgent(userAgent);
}

void WebView::setLoadsLocalFiles(bool loads) {
    loadsLocalFiles_ = loads;
    if (page_) page_->setLoadsLocalFiles(loads);
}

bool WebView::decidePolicyForNavigationAction(const NavigationAction& action) {
    // Frames of a page are asked about as the page itself is.
    if (!delegate_) return true;
    return delegate_->webViewShouldStartLoadWithRequestNavigationType(*this, action.request,
                                                                      action.type);
}

void WebView::decidePolicyForNewWindowAction(const fnd::URLRequest& request, const std::string&) {
    NavigationAction action;
    action.request = request;
    action.type = NavigationType::LinkClicked;
    if (decidePolicyForNavigationAction(action)) loadRequest(request);
}

void WebView::didStartProvisionalLoadForFrame(const std::string&, bool) {
    if (delegate_) delegate_->webViewDidStartLoad(*this);
}

// --- What the engine's page reports ---

void WebView::pageDecideNavigation(const NavigationAction& asked,
                                   std::function<void(bool)> decide) {
    // The page's own navigation after private browsing was turned on or off: its address is
    // loaded in a page of the mode in force (what it would send with another method is dropped).
    if (asked.isMainFrame && pageOutOfMode()) {
        decide(false);
        if (asked.request.HTTPMethod() != "GET") return;
        std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
        fnd::RunLoop::main().post([weak, address = asked.request.URL()] {
            if (const auto view = weak.lock()) view->loadRequest(fnd::URLRequest(address));
        });
        return;
    }
    NavigationAction action = asked;
    action.request.setMainDocumentURL(action.isMainFrame || !request_ ? action.request.URL()
                                                                      : request_->URL());
    const bool allow = decidePolicyForNavigationAction(action);
    // A new document leaves the frames of the old one behind.
    if (allow && action.isMainFrame) stopsAtNavigation_.clear();
    if (allow) stopsAtNavigation_[action.frameId] = stops_;
    if (allow) provisionalURLs_[action.frameId] = action.request.URL();
    if (action.isMainFrame) mainFrameId_ = action.frameId;
    if (allow && action.isMainFrame) request_ = action.request;
    // Refused, the load leaves the document where it is.
    if (!allow && action.isMainFrame) leavingDocument_ = false;
    decide(allow);
}

void WebView::pageDecideResponse(const ResponseInfo& response, std::function<void(bool)> decide) {
    // A stop since the navigation was allowed ended its load: there is nothing to decide.
    if (const auto it = stopsAtNavigation_.find(response.frameId);
        it != stopsAtNavigation_.end() && it->second != stops_)
        return decide(false);
    const auto stopsBefore = stops_;
    const bool show =
        decidePolicyForMIMEType(response.mimeType, fnd::URLRequest(response.url), response);
    decide(show && stops_ == stopsBefore);
}

void WebView::pageWindowOpenRequested(const std::string& url, const std::string& windowName,
                                      bool userGesture) {
    if (leavingDocument_ && !userGesture) return;
    const fnd::URLRequest request(url);
    windowUserGesture_ = userGesture;
    if (createWebViewWithRequest(request)) {
        if (url.empty()) {
            // A window without an address opens in this view with a load of nothing.
            provisionalURLs_[mainFrameId_] = "";
            didStartProvisionalLoadForFrame(mainFrameId_, true);
        } else {
            decidePolicyForNewWindowAction(request, windowName);
        }
    }
    windowUserGesture_ = false;
}

std::string WebView::provisionalURLOfFrame(const std::string& frameId) const {
    const auto it = provisionalURLs_.find(frameId);
    return it == provisionalURLs_.end() ? std::string() : it->second;
}

void WebView::pageAuthenticationChallenge(const AuthenticationChallenge& challenge,
                                          std::function<void(std::optional<Credential>)> answer) {
    didReceiveAuthenticationChallenge(challenge, std::move(answer));
}

void WebView::pageJavaScriptDialog(const JavaScriptDialog& dialog,
                                   std::function<void(bool, std::string)> answer) {
    using Kind = JavaScriptDialog::Kind;
    const bool alertOnly = dialog.kind == Kind::Alert;
    if (dialog.kind == Kind::BeforeUnload) return answer(true, {});
    // Blocked: answered as a person who closes it at once would.
    if (dialogsBlocked_) return answer(alertOnly, {});
    std::vector<std::string> others;
    if (dialog.kind != Kind::Alert) others.push_back("OK");
    // A page that opens one dialog on the heels of another may never stop: the person gets the
    // way out.
    // Timed from the engine's report: a question that kept the program busy meanwhile does not
    // count.
    const double openedAt = dialog.openedAt.value_or(fnd::RunLoop::main().now());
    const bool quick =
        lastDialogClosedAt_ && openedAt - *lastDialogClosedAt_ <= kQuickDialogSeconds;
    const long blockIndex = quick ? static_cast<long>(others.size()) + 1 : -1;
    if (quick) others.push_back(kBlockDialogsButtonTitle);
    auto alert = std::make_shared<ui::AlertView>(
        "", dialog.message, nullptr, dialog.kind == Kind::Alert ? "OK" : "Cancel", others);
    if (dialog.kind == Kind::Prompt) {
        alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        alert->textFieldAtIndex(0)->setText(dialog.defaultPrompt);
    }
    const std::weak_ptr<ui::Responder> self = weak_from_this();
    alert->setDidDismissHandler([answer = std::move(answer), alertOnly, blockIndex, self](
                                    ui::AlertView& shown, long index) {
        if (const auto held = self.lock()) {
            auto& view = static_cast<WebView&>(*held);
            view.lastDialogClosedAt_ = fnd::RunLoop::main().now();
            if (index == blockIndex) view.dialogsBlocked_ = true;
        }
        if (index == blockIndex) return answer(alertOnly, {});
        const auto field = shown.textFieldAtIndex(0);
        answer(alertOnly || index == 1, field ? field->text() : std::string());
    });
    alert->show();
}

void WebView::forgetDialogs() {
    dialogsBlocked_ = false;
    lastDialogClosedAt_.reset();
}

void WebView::pageFrameStartedLoading(const std::string& frameId, bool isMainFrame) {
    // The selection goes with the document, and the edit menu over it.
    auto& menu = ui::MenuController::sharedMenuController();
    if (isMainFrame && menu.targetView().lock().get() == this) menu.setMenuVisible(false);
    didStartProvisionalLoadForFrame(frameId, isMainFrame);
}

void WebView::pageFrameFinishedLoading(const std::string&, bool isMainFrame) {
    if (isMainFrame) updateDocumentSize();
    if (delegate_) delegate_->webViewDidFinishLoad(*this);
}

void WebView::pageFrameFailedLoading(const std::string&, bool, const WebError& error) {
    if (delegate_) delegate_->webViewDidFailLoadWithError(*this, error);
}

void WebView::pageTitleChanged(const std::string& title) {
    didReceiveTitle(title);
}

void WebView::pageMainFrameCommitted() {
    leavingDocument_ = false;
}

void WebView::pageProgressChanged(double estimate) {
    estimatedProgress_ = estimate;
    progressEstimateChanged(estimate);
}

void WebView::pageStuck() {
    // The load under way goes to a fresh page.
    if (!request_ || !page_ || !page_->isLoading()) return;
    const fnd::URLRequest request = *request_;
    stopsAtNavigation_.clear();
    replaceStuckPage();
    // Closing the stuck page can take the engine down with it: the next page starts it again.
    auto* p = page();
    if (!p) p = page();
    if (p) {
        p->loadRequest(request);
    } else {
        failWithoutEngine(request.URL());
    }
}

void WebView::updateDocumentSize() {
    const auto size = fnd::parseJSON(stringByEvaluatingJavaScriptFromString(
        "JSON.stringify([document.documentElement.scrollWidth,document.documentElement."
        "scrollHeight])"));
    const double width = size ? size->at(0).doubleValue() : 0;
    const double height = size ? size->at(1).doubleValue() : 0;
    const ui::Size document{std::max(width, bounds().width()), std::max(height, 0.0)};
    documentView_->setFrame({{0, 0}, document});
    scrollView_->setContentSize(document);
}

}  // namespace platform::web
