#pragma once
// The help, questions and tutorial pages of the maker's web site in a web view (interface file
// "HelpViewController"). The mode picks the page; the phone and tablet pages differ, and the
// version and identifier travel in the query. Links off the maker's site are handed to the
// browser ("OpenExternalURL") instead of being followed here. Main thread only.

#include <memory>
#include <string>

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ViewController.h"
#include "platform/webkit/WebView.h"

namespace corvanella {

class HelpViewController : public platform::ui::ViewController,
                           public platform::web::WebViewDelegate {
  public:
    static constexpr int kModeFAQ = 0;
    static constexpr int kModeTutorials = 1;
    static constexpr int kModeHelp = 4;

    HelpViewController();
    ~HelpViewController() override;

    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }

    const std::shared_ptr<platform::web::WebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityIndicatorView() const {
        return activityIndicatorView_;
    }

    // The title and the page path (below the maker's site) of a mode.
    struct Page {
        std::string title;
        std::string path;
    };
    static Page pageForMode(int mode);

    // Blanks the web view, then loads the page of the current mode.
    void reload();

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }
    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;

    bool webViewShouldStartLoadWithRequestNavigationType(
        platform::web::WebView& webView, const platform::fnd::URLRequest& request,
        platform::web::NavigationType type) override;
    void webViewDidStartLoad(platform::web::WebView&) override;
    void webViewDidFinishLoad(platform::web::WebView&) override;
    void webViewDidFailLoadWithError(platform::web::WebView&,
                                     const platform::web::WebError&) override;

  private:
    int mode_ = kModeHelp;
    std::shared_ptr<platform::web::WebView> webView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicatorView_;
};

}  // namespace corvanella
