/*
 * Fetches help pages over HTTP instead of drawing them. navigate asks the delegate first. It then
 * either loads an empty text for a non-web address or starts a connection whose data fills
 * document_ up to the limit. finishLoad reports the end once, whether the end came from the
 * connection or from the queued call of an HTML text.
 */
#include "core/help/HelpWebView.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;

bool isFetched(const std::string& url) {
    const auto parsed = fnd::URL::fromString(url);
    return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}

}  // namespace

// Both the connection and a queued finish call can call back into this object, so both are
// cancelled before it goes.
HelpWebView::~HelpWebView() {
    if (connection_) connection_->cancel();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
}

void HelpWebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    stopLoading();
    currentURL_ = baseURL;
    document_ = html;
    loading_ = true;
    if (delegate_) delegate_->webViewDidStartLoad(*this);
    // The text is on view at once; its end is told after the caller returns, as a web view does
    // (the destructor cancels the call).
    fnd::RunLoop::main().performAfterDelay(this, "finishLoad", 0,
                                           [this] { finishLoad(std::nullopt); });
}

void HelpWebView::loadRequest(const fnd::URLRequest& request) {
    navigate(request, WebViewNavigationType::Other);
}

bool HelpWebView::simulateLinkTap(const std::string& url) {
    return navigate(fnd::URLRequest(url), WebViewNavigationType::LinkClicked);
}

bool HelpWebView::navigate(const fnd::URLRequest& request, WebViewNavigationType type) {
    if (delegate_ &&
        !delegate_->webViewShouldStartLoadWithRequestNavigationType(*this, request, type))
        return false;
    // A non-web address, such as about:blank or a file address, becomes an empty text under that
    // address. The delegate was already asked, so it is not asked again.
    if (!isFetched(request.URL())) {
        loadHTMLStringBaseURL("", request.URL());
        return true;
    }
    stopLoading();
    currentURL_ = request.URL();
    document_.clear();
    loading_ = true;
    if (delegate_) delegate_->webViewDidStartLoad(*this);
    connection_ = fnd::URLConnection::start(request, this);
    return true;
}

// Also drops the queued finish of an earlier HTML text, so that finish is not reported after a
// newer load has begun.
void HelpWebView::stopLoading() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (connection_) connection_->cancel();
    connection_.reset();
    loading_ = false;
}

void HelpWebView::finishLoad(std::optional<fnd::Error> failure) {
    // State is reset before the delegate hears, so a delegate that starts a new load from its
    // callback keeps that load.
    connection_.reset();
    loading_ = false;
    if (!delegate_) return;
    if (failure)
        delegate_->webViewDidFailLoadWithError(*this, *failure);
    else
        delegate_->webViewDidFinishLoad(*this);
}

void HelpWebView::connectionDidReceiveData(fnd::URLConnection&,
                                           std::span<const std::uint8_t> data) {
    // Room left below the limit, never below zero: with 4,194,000 bytes kept, a 1,000-byte chunk
    // adds 304, and once the document is full nothing more is added.
    const std::size_t room =
        kMaximumDocumentBytes - std::min(kMaximumDocumentBytes, document_.size());
    document_.append(reinterpret_cast<const char*>(data.data()), std::min(room, data.size()));
}

void HelpWebView::connectionDidFinishLoading(fnd::URLConnection&) {
    finishLoad(std::nullopt);
}

void HelpWebView::connectionDidFailWithError(fnd::URLConnection&, const fnd::Error& error) {
    finishLoad(error);
}

}  // namespace corvanella
