#pragma once
// The browser's web view: the platform's web view with the hooks the browser needs. A
// response that is neither text nor an image (nor a flash movie) is handed up as a file; a
// pop-up window or a "_blank" target becomes a question for the browser instead of a load;
// an HTTP login challenge gets a login alert; progress, titles, load starts and scrolling go
// to the custom delegate, the tab's page view. It finds text in the page with the application's
// find script. Main thread only.

#include <optional>
#include <string>

#include "core/util/PageFind.h"
#include "platform/webkit/WebView.h"

namespace corvanella {

class VLCRWebView;

// Every call is optional.
class VLCRWebViewCustomDelegate {
  public:
    virtual ~VLCRWebViewCustomDelegate() = default;
    virtual void vlcrWebViewDidScroll(VLCRWebView&) {}
    virtual void webViewDidRecivedTitle() {}
    virtual void webViewDidStartLoad(VLCRWebView&) {}
    virtual void webViewDidMakeProgress(double) {}
    virtual void webViewWillRefreshWithMIMEType(const platform::fnd::URLRequest&,
                                                const std::optional<std::string>&) {}
    virtual void webViewWillReload(const std::string&) {}
    // A page asks for a window (`userGesture`: a person's tap brought it about): whether the
    // browser wants to hear of it. One it does not want leaves the page alone.
    virtual bool webViewMayOpenWindow(bool userGesture) {
        (void)userGesture;
        return true;
    }
};

class VLCRWebView : public platform::web::WebView {
  public:
    using WebView::WebView;
    ~VLCRWebView() override;

    static std::shared_ptr<VLCRWebView> make(const platform::ui::Rect& frame) {
        return WebView::make<VLCRWebView>(frame);
    }

    VLCRWebViewCustomDelegate* customDelegate() const { return customDelegate_; }
    void setCustomDelegate(VLCRWebViewCustomDelegate* delegate) { customDelegate_ = delegate; }
    bool isRedirect() const { return is_redirect_; }

    // The description of the element under a point (the browser reads its keys).
    platform::fnd::Value getDict(platform::ui::Point point) { return elementAtPoint(point); }
    double getProgressEstimation() const { return estimatedProgress(); }
    // The tab is closing: no more progress reports.
    void removeNoticationObservers() { observingProgress_ = false; }

    // Answers whether a response of this type is shown in a page.
    static bool isShownInPage(const std::optional<std::string>& mimeType);

    void setUp() override;

    // --- Find in page, done by the page's find script ---
    int countAllOccurencesOfString(const std::string& text) {
        return find_.countAllOccurencesOfString(text);
    }
    void highlightNextOccurenceOfString() { find_.highlightNextOccurenceOfString(); }
    void highlightPreviousOccurenceOfString() { find_.highlightPreviousOccurenceOfString(); }
    void removeAllHighlights() { find_.removeAllHighlights(); }
    void resetSearchOccurencesCount() { find_.resetSearchOccurencesCount(); }
    int totalOccurancesOfSearchString() const { return find_.totalOccurancesOfSearchString(); }
    int searchItemCurrentIndex() const { return find_.searchItemCurrentIndex(); }

  protected:
    bool decidePolicyForMIMEType(const std::optional<std::string>& mimeType,
                                 const platform::fnd::URLRequest& request,
                                 const platform::web::ResponseInfo& response) override;
    bool decidePolicyForNavigationAction(const platform::web::NavigationAction& action) override;
    bool createWebViewWithRequest(const platform::fnd::URLRequest& request) override;
    void decidePolicyForNewWindowAction(const platform::fnd::URLRequest& request,
                                        const std::string& frameName) override;
    void didReceiveAuthenticationChallenge(
        const platform::web::AuthenticationChallenge& challenge,
        std::function<void(std::optional<platform::web::Credential>)> answer) override;
    void didStartProvisionalLoadForFrame(const std::string& frameId, bool isMainFrame) override;
    void didReceiveTitle(const std::string& title) override;
    void progressEstimateChanged(double estimate) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

  private:
    VLCRWebViewCustomDelegate* customDelegate_ = nullptr;
    bool is_redirect_ = false;
    bool observingProgress_ = true;
    PageFind find_{*this};
};

}  // namespace corvanella
