#pragma once
// The page of one browser tab: a view that owns the tab's web view, keeps the page's address,
// title, load count, load state and progress, writes them into its tab and (when it is the
// front page) into the address bar, and tells the browser screen of everything that happens
// to the page. A response the page cannot show is not loaded: the load stops and the address
// goes up to the browser, at once for the front tab, else when the tab comes to the front
// (the tab blinks until then). On a phone the bar scrolls away with the page after a load.
// Pacing is done with delayed calls only. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/VLCRWebView.h"
#include "platform/uikit/Orientation.h"

namespace corvanella {

class BrowserNavigationItem;
class BrowserTabItem;
class BrowserWebView;

// The browser screen's side; every call is optional.
class BrowserWebViewDelegate {
  public:
    virtual ~BrowserWebViewDelegate() = default;
    virtual bool browserWebViewShouldStartLoadWithRequestNavigationType(
        BrowserWebView&, const platform::fnd::URLRequest&, platform::web::NavigationType) {
        return true;
    }
    virtual void browserWebViewLoadStartLoad(BrowserWebView&) {}
    virtual void browserWebViewDidStartLoad(BrowserWebView&) {}
    virtual void browserWebViewDidFinishLoad(BrowserWebView&) {}
    virtual void browserWebViewDidFailLoadWithError(BrowserWebView&,
                                                    const platform::web::WebError&) {}
    virtual void browserWebPageDidFinishLoading(BrowserWebView&) {}
    virtual void browserWebPageDidStopLoading(BrowserWebView&) {}
    virtual void browserWebViewDidMadeLoadingProgress(BrowserWebView&, double) {}
    virtual void browserWebViewNeedsActionWithMIMEType(BrowserWebView&,
                                                       const std::optional<std::string>&) {}
    virtual void browserWebViewWillReloadWithUrl(BrowserWebView&, const std::string&) {}
    virtual void browserWebViewHasArrayDocumentTouchPoint(BrowserWebView&,
                                                          const std::vector<platform::ui::Point>&,
                                                          platform::ui::Point) {}
};

class BrowserWebView : public platform::ui::View,
                       public VLCRWebViewCustomDelegate,
                       public platform::web::WebViewDelegate {
  public:
    static std::shared_ptr<BrowserWebView> make(const platform::ui::Rect& frame);
    using View::View;
    ~BrowserWebView() override;

    void setFrame(const platform::ui::Rect& frame) override;
    void shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation);
    void setVisible(bool visible);
    bool visible() const { return visible_; }

    const std::shared_ptr<BrowserNavigationItem>& navigationBarItem() const {
        return navigationBarItem_;
    }
    void setNavigationBarItem(std::shared_ptr<BrowserNavigationItem> bar) {
        navigationBarItem_ = std::move(bar);
    }
    const std::shared_ptr<BrowserTabItem>& browserTabItem() const { return browserTabItem_; }
    void setBrowserTabItem(std::shared_ptr<BrowserTabItem> tab) {
        browserTabItem_ = std::move(tab);
    }
    BrowserWebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(BrowserWebViewDelegate* delegate) { delegate_ = delegate; }
    BrowserWebViewDelegate* dataSource() const { return dataSource_; }
    void setDataSource(BrowserWebViewDelegate* source) { dataSource_ = source; }
    bool checkForDict() const { return checkForDict_; }
    void setCheckForDict(bool check) { checkForDict_ = check; }
    bool canScroll() const { return canScroll_; }
    void setCanScroll(bool canScroll) { canScroll_ = canScroll; }
    bool flag2() const { return flag2_; }
    void setFlag2(bool flag) { flag2_ = flag; }
    // While the browser decides a navigation: whether it is the load this page view was asked
    // for (an address the program opened), not one the page started.
    bool isDecidingLoadStartedByProgram() const { return decidingLoadStartedByProgram_; }
    // The page was opened by another page's window request that no person's tap brought about.
    bool openedByUnaskedPopup() const { return openedByUnaskedPopup_; }
    void setOpenedByUnaskedPopup(bool opened) { openedByUnaskedPopup_ = opened; }

    const std::string& urlString() const { return urlString_; }
    const std::string& imageUrlString() const { return imageUrlString_; }
    void setImageUrlString(const std::optional<std::string>& url);
    const std::string& tempURLString() const { return tempURLString_; }
    void setTempURLString(const std::optional<std::string>& url);
    bool loading() const { return loading_; }
    double loadingProgress() const { return loadingProgress_; }
    int loadingState() const { return loadingState_; }
    int numOfLoadRequest() const { return numOfLoadRequest_; }
    bool isWebscrollerAvailable() const { return isWebscrollerAvailable_; }
    bool navBarIsAddedToWebViewFlag() const { return navBarIsAddedToWebViewFlag_; }
    const std::shared_ptr<VLCRWebView>& webview() const { return webview_; }
    platform::ui::ScrollView* webScroller() const { return webScroller_; }
    platform::ui::View* webBrowserView() const { return webBrowserView_; }

    void loadURLString(const std::string& url);
    void loadRequest(const platform::fnd::URLRequest& request);
    void stopLoading();
    void stopLoadingFromBrowser(bool moveBar);  // the browser's stop (stopLoading:)
    void reload();
    void goBack();
    void goForward();
    bool canGoBack();
    bool canGoForward();
    void reloadPageVariables();
    void reloadPageVariablesAfterDelay();
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    std::optional<std::string> url() const;

    std::string getCurrentDocumentURLString();
    std::string getCurrentDocumentTitleString();
    void setURL(const std::string& url);
    void setPageTitle(const std::optional<std::string>& title);
    void setLoadingProgess(double progress);
    void setLoadingState(int state);
    platform::fnd::Value getDict(platform::ui::Point point);
    std::optional<platform::fnd::Value::Data> getWebArchiveData();
    platform::web::BackForwardList getBackForwardList();
    bool goToWebViewBackForwardItem(const platform::web::BackForwardItem& item);
    void longPressRecognized(platform::ui::Point pointInWebView);

    // Find in page, passed through to the web view.
    int countAllOccurencesOfString(const std::string& text) {
        return webview_->countAllOccurencesOfString(text);
    }
    int getTotalOccurancesOfSearchString() const {
        return webview_->totalOccurancesOfSearchString();
    }
    // The index of the match highlighted now, from 0.
    int highlightNextOccurenceOfString() {
        webview_->highlightNextOccurenceOfString();
        return webview_->searchItemCurrentIndex();
    }
    int highlightPreviousOccurenceOfString() {
        webview_->highlightPreviousOccurenceOfString();
        return webview_->searchItemCurrentIndex();
    }
    void removeAllHighlights() { webview_->removeAllHighlights(); }
    void resetSearchOccurencesCount() { webview_->resetSearchOccurencesCount(); }

    void releaseWebDataForMemoryWarning();
    void releaseSafely();

    // The scroll-away bar (phone).
    void addNavigationBarToWebView();
    void removeNavigationBarFromWebView();
    void scrollWebViewToTop();
    void scrollWebViewToTop2();
    void doScrollWasNotAtTopAnimation();
    void doWebPageLoadCompletedAnimation();

    // The web view's reports.
    void vlcrWebViewDidScroll(VLCRWebView&) override;
    void webViewDidRecivedTitle() override;
    void webViewDidStartLoad(VLCRWebView&) override;
    void webViewDidMakeProgress(double progress) override;
    void webViewWillRefreshWithMIMEType(const platform::fnd::URLRequest& request,
                                        const std::optional<std::string>& mimeType) override;
    void webViewWillReload(const std::string& url) override;
    bool webViewMayOpenWindow(bool userGesture) override;
    bool webViewShouldStartLoadWithRequestNavigationType(platform::web::WebView&,
                                                         const platform::fnd::URLRequest&,
                                                         platform::web::NavigationType) override;
    void webViewDidFinishLoad(platform::web::WebView&) override;
    void webViewDidFailLoadWithError(platform::web::WebView&,
                                     const platform::web::WebError&) override;

    // The error page for a failure of the address in the bar.
    static std::string errorPageHTML(const std::string& description);

  private:
    void initialize();
    void initializeLazy();
    void webPageLoadStarted();
    void webPageWasLoaded();
    void webPageWasLoadedAnimationDidFinish();
    void releaseSelfWhenItIsSafe();
    void after(const char* name, double seconds, void (BrowserWebView::*step)());
    bool isPhone() const;
    bool isActiveTab() const;
    bool barStepsApply() const { return visible_ && isWebscrollerAvailable_; }
    double barHeight() const;
    // The scroll indicators start below what covers the page's top (the bar, a pull).
    void setIndicatorTopInset(double top);
    void loadStartBarStep();
    void loadEndBarStep();
    void backIntoContentBarStep();
    void tabSwitchBarStep();
    void slideBarUpThenFinishLoad();

    std::shared_ptr<BrowserNavigationItem> navigationBarItem_;
    std::shared_ptr<BrowserTabItem> browserTabItem_;
    std::shared_ptr<VLCRWebView> webview_;
    platform::ui::ScrollView* webScroller_ = nullptr;
    platform::ui::View* webBrowserView_ = nullptr;
    std::string urlString_;
    std::string imageUrlString_;
    std::string tempURLString_;
    bool loading_ = false;
    bool visible_ = false;
    bool canScroll_ = true;
    bool flag3_ = true;
    bool flag2_ = false;
    bool testedConnectionLostError_ = false;
    bool checkForDict_ = true;
    bool navBarIsAddedToWebViewFlag_ = false;
    bool isWebscrollerAvailable_ = false;
    bool reloadWebviewForViewDidUnloadFlag_ = false;
    // The page dropped on a memory warning is loading its address again.
    bool restoringDroppedPage_ = false;
    bool viewHasBeenReleased_ = false;
    bool loadStartedByProgramPending_ = false;
    bool decidingLoadStartedByProgram_ = false;
    bool openedByUnaskedPopup_ = false;
    bool unaskedPopupTaken_ = false;
    int numOfLoadRequest_ = 0;
    double loadingProgress_ = -1.0;
    int loadingState_ = 0;
    BrowserWebViewDelegate* delegate_ = nullptr;
    BrowserWebViewDelegate* dataSource_ = nullptr;
    // Held from releaseSafely until the web view stops loading.
    std::shared_ptr<BrowserWebView> selfWhileReleasing_;
};

}  // namespace corvanella
