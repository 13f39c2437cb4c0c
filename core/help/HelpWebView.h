#pragma once
// The help screen's web view. The headless screen draws no page, so a load fetches the page's
// document over HTTP and keeps it; the delegate hears of the start, the end and a failure as a
// web view would tell it, and is asked before every navigation. A link the user follows is
// injected (simulateLinkTap) by tests and the console. Only http and https pages are fetched; an
// HTML text, "about:" and file addresses load at once. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/uikit/View.h"

namespace corvanella {

class HelpWebView;

enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// Every call is optional.
class HelpWebViewDelegate {
  public:
    virtual ~HelpWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(HelpWebView&,
                                                                 const platform::fnd::URLRequest&,
                                                                 WebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(HelpWebView&) {}
    virtual void webViewDidFinishLoad(HelpWebView&) {}
    virtual void webViewDidFailLoadWithError(HelpWebView&, const platform::fnd::Error&) {}
};

class HelpWebView : public platform::ui::View, private platform::fnd::URLConnectionDelegate {
  public:
    // A document is kept up to this size; the rest of a larger one is not.
    static constexpr std::size_t kMaximumDocumentBytes = 4 * 1024 * 1024;

    using View::View;
    ~HelpWebView() override;

    HelpWebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(HelpWebViewDelegate* delegate) { delegate_ = delegate; }

    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    void loadRequest(const platform::fnd::URLRequest& request);
    void stopLoading();
    bool isLoading() const { return loading_; }

    // The address of the page on view (the base address of an HTML text); "" before any.
    const std::string& currentURL() const { return currentURL_; }
    // The page's document as far as it arrived.
    const std::string& document() const { return document_; }

    // A finger on a link to `url`; answers whether the page went there.
    bool simulateLinkTap(const std::string& url);

  private:
    bool navigate(const platform::fnd::URLRequest& request, WebViewNavigationType type);
    void finishLoad(std::optional<platform::fnd::Error> failure);

    void connectionDidReceiveData(platform::fnd::URLConnection&,
                                  std::span<const std::uint8_t> data) override;
    void connectionDidFinishLoading(platform::fnd::URLConnection&) override;
    void connectionDidFailWithError(platform::fnd::URLConnection&,
                                    const platform::fnd::Error& error) override;

    HelpWebViewDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::fnd::URLConnection> connection_;
    bool loading_ = false;
    std::string currentURL_;
    std::string document_;
};

}  // namespace corvanella
