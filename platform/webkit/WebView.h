#pragma once
// Stands in for the platform's embedded web view: a view that shows one page of the engine
// (WebEngine), with the published delegate (should start, did start, did finish, did fail)
// and, as virtual hooks with the platform's own behaviour, the engine facilities beneath it
// that a subclass may take over: the response's MIME-type decision, navigation and new-window
// decisions, authentication challenges, load starts per frame, title and progress changes and
// scrolling. Queries into the page (scripts, history, the element under a point, archive,
// PDF) answer synchronously. The engine's page is made on first use. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URLRequest.h"
#include "platform/uikit/ScrollView.h"
#include "platform/webkit/WebEngine.h"

namespace platform::web {

class WebView;

// The published delegate; every call is optional.
class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const fnd::URLRequest&,
                                                                 NavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const WebError&) {}
};

// Keys of the element dictionary (elementAtPoint).
constexpr const char* kWebElementLinkURLKey = "WebElementLinkURL";
constexpr const char* kWebElementLinkLabelKey = "WebElementLinkLabel";
constexpr const char* kWebElementImageURLKey = "WebElementImageURL";
constexpr const char* kWebElementImageAltStringKey = "WebElementImageAltString";
constexpr const char* kWebElementTitleKey = "WebElementTitle";

class WebView : public ui::View, private WebPageClient, private ui::ScrollViewDelegate {
  public:
    // A page's script dialog that opens within this many seconds of its last one closing offers
    // this button too; once tapped, the page's dialogs are answered at once, unseen (an alert as
    // read, a question as cancelled), until the program loads another page into the view.
    static constexpr double kQuickDialogSeconds = 3.0;
    static constexpr const char* kBlockDialogsButtonTitle = "Block Further Dialogs";

    // Views hold their subviews through shared pointers: a web view is made whole by make().
    template <class T = WebView, class... Args>
    static std::shared_ptr<T> make(const ui::Rect& frame, Args&&... args) {
        auto view = std::make_shared<T>(frame, std::forward<Args>(args)...);
        view->setUp();
        return view;
    }
    explicit WebView(const ui::Rect& frame = {});
    ~WebView() override;

    WebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }

    void loadRequest(const fnd::URLRequest& request);
    // An empty text without an address empties the page where it stands (WebPage).
    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void reload();
    void goBack();
    void goForward();
    bool canGoBack();
    bool canGoForward();
    bool isLoading() const;
    // The main frame's current request; none before the first load.
    const std::optional<fnd::URLRequest>& request() const { return request_; }

    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }
    bool dataDetection() const { return dataDetection_; }
    void setDataDetection(bool v) { dataDetection_ = v; }

    // The scroll view (the first subview) and the document view (its last subview), sized to
    // the document after each load.
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& documentView() const { return documentView_; }

    // The engine facilities beneath the published interface.
    std::string mainFrameURL();
    std::string mainFrameTitle();
    double estimatedProgress() const { return estimatedProgress_; }
    // Points of the document view.
    fnd::Value elementAtPoint(ui::Point point);
    std::optional<ui::Rect> linkOrImageFrameAtPoint(ui::Point point);
    std::optional<fnd::Value::Data> webArchiveData();
    std::optional<fnd::Value::Data> printToPDF();
    std::optional<fnd::Value::Data> resourceContent(const std::string& url);
    BackForwardList backForwardList();
    void goToBackForwardItem(const BackForwardItem& item);
    // The page's lines in reading order (WebPage::readPage); none while no page is made
    // (asking starts no engine).
    PageReading readPage(std::size_t first, std::size_t limit);
    // A finger on one of them (tests and the console); false when the page no longer shows it.
    bool simulateTapOnPageElement(const PageElement& element);
    // Where a finger would land on one of them, in this view, once the page and this view
    // scrolled it into view: the first point along its middle line that no view laid over the
    // page covers; none when no longer shown, or covered all along.
    std::optional<ui::Point> pointOfPageElement(const PageElement& element);
    // A finger selects the text of one of the page's text lines (held, then the selection's
    // handles dragged over it): the view takes the first responder and the edit menu shows
    // over the selection. False when the page no longer shows the line.
    bool simulateTextSelection(const PageElement& line);

    // The edit menu's "Copy": the page's selected text goes to the general pasteboard.
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformActionWithSender(const std::string& action, fnd::Object* sender) override;
    void performActionWithSender(const std::string& action, fnd::Object* sender) override;
    // Without one, the page presents the identity registered in the user defaults under
    // "UserAgent" when it is made.
    void setUserAgent(const std::string& userAgent);
    // A view there to show a local file opens file: addresses; others refuse them.
    void setLoadsLocalFiles(bool loads);

    // While a page's request for a new window is decided: whether a person's tap or key brought
    // it about.
    bool isDecidingWindowWithUserGesture() const { return windowUserGesture_; }

    // The address the load under way in a frame was allowed for; "" when the load started
    // without one (a window opened without an address).
    std::string provisionalURLOfFrame(const std::string& frameId) const;

    // The engine's page; made on first use, again after its engine ended and when private
    // browsing (kPrivateBrowsingEnabledPreferenceKey) was turned on or off since; none when the
    // engine cannot start.
    WebPage* page();

    // Builds the scroll and document views (make() runs it); subclasses extend it and call it
    // first.
    virtual void setUp();

  protected:
    // The hooks, each with the platform's own behaviour.
    // Answers whether the response is shown; a stopLoading() meanwhile refuses it too.
    virtual bool decidePolicyForMIMEType(const std::optional<std::string>& mimeType,
                                         const fnd::URLRequest& request, const ResponseInfo&) {
        (void)mimeType;
        (void)request;
        return true;
    }
    // Asks the delegate.
    virtual bool decidePolicyForNavigationAction(const NavigationAction& action);
    // A page asked for a window: it opens in this view, after the navigation decision. A page
    // that the program is replacing opens none without a person's tap: its scripts run on until
    // the new document is in, and their windows would stop the load or ask about the page left.
    virtual bool createWebViewWithRequest(const fnd::URLRequest&) { return true; }
    virtual void decidePolicyForNewWindowAction(const fnd::URLRequest& request,
                                                const std::string& frameName);
    // The engine's platform default cancels every challenge.
    virtual void didReceiveAuthenticationChallenge(
        const AuthenticationChallenge&, std::function<void(std::optional<Credential>)> answer) {
        answer(std::nullopt);
    }
    // Tells the delegate of the start.
    virtual void didStartProvisionalLoadForFrame(const std::string& frameId, bool isMainFrame);
    virtual void didReceiveTitle(const std::string&) {}
    virtual void progressEstimateChanged(double) {}
    void scrollViewDidScroll(ui::ScrollView&) override {}

  private:
    void pageDecideNavigation(const NavigationAction& action,
                              std::function<void(bool allow)> decide) override;
    void pageDecideResponse(const ResponseInfo& response,
                            std::function<void(bool show)> decide) override;
    void pageWindowOpenRequested(const std::string& url, const std::string& windowName,
                                 bool userGesture) override;
    void pageAuthenticationChallenge(
        const AuthenticationChallenge& challenge,
        std::function<void(std::optional<Credential>)> answer) override;
    void pageJavaScriptDialog(const JavaScriptDialog& dialog,
                              std::function<void(bool accept, std::string text)> answer) override;
    void pageFrameStartedLoading(const std::string& frameId, bool isMainFrame) override;
    void pageFrameFinishedLoading(const std::string& frameId, bool isMainFrame) override;
    void pageFrameFailedLoading(const std::string& frameId, bool isMainFrame,
                                const WebError& error) override;
    void pageTitleChanged(const std::string& title) override;
    void pageProgressChanged(double estimate) override;
    void pageMainFrameCommitted() override;
    void pageStuck() override;

    // A page whose process is stuck (an endless script) would hold the next load of its site
    // too: the program's load goes to a fresh page, the stuck one and its history are given up.
    // Answers whether the page was replaced.
    bool replaceStuckPage();
    // The page was made before private browsing was turned on or off.
    bool pageOutOfMode() const;
    void updateDocumentSize();
    void forgetDialogs();
    std::string selectedText();
    void failWithoutEngine(const std::string& url);

    WebViewDelegate* delegate_ = nullptr;
    std::shared_ptr<WebPage> page_;
    bool pagePrivate_ = false;  // the page was made as a private one
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> documentView_;
    std::optional<fnd::URLRequest> request_;
    std::string userAgent_;
    bool loadsLocalFiles_ = false;
    bool scalesPageToFit_ = false;
    bool dataDetection_ = true;
    bool windowUserGesture_ = false;
    // From a load the program asks for until the main frame shows its document (or the load is
    // stopped or refused): the document still shown is being left.
    bool leavingDocument_ = false;
    double estimatedProgress_ = 0;
    // Counts the stops: a response whose navigation was allowed before the last stop (or that a
    // stop meets while it is decided) is refused, however late the engine asks about it. A load
    // the program asks for starts afresh.
    std::uint64_t stops_ = 0;
    std::map<std::string, std::uint64_t> stopsAtNavigation_;  // by frame
    std::optional<double> lastDialogClosedAt_;                // on the run loop's clock
    bool dialogsBlocked_ = false;
    std::map<std::string, std::string> provisionalURLs_;  // by frame
    std::string mainFrameId_;
};

}  // namespace platform::web
