#pragma once
// Shows a file that has no viewer or player of its own (documents, text, web pages) in the
// embedded web view, pushed on the Files tab: a vertical page slider at the right edge that
// follows and moves the page, controls that show after a load, and an action sheet that prints
// the page (to PDF, through the engine). A file the engine cannot show gets a page that says so.
// Ringtone and subtitle files show their tutorial page of the maker's site instead, when the
// remote option asks for it. Main thread only; the retries are delayed calls on the main run
// loop, cancelled when a new load starts or the screen goes.

#include <memory>

#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/ViewController.h"
#include "platform/webkit/WebView.h"

namespace platform::ui {
class BarButtonItem;
class Slider;
class TabBarController;
}  // namespace platform::ui

namespace corvanella {

class FileItem;

class DocViewerViewController : public platform::ui::ViewController,
                                public platform::web::WebViewDelegate,
                                public platform::ui::ActionSheetDelegate {
  public:
    // The load is retried this often, 0.1 s apart, while the web view is still busy.
    static constexpr int kReloadTries = 10;
    static constexpr double kReloadRetryDelay = 0.1;

    DocViewerViewController();
    ~DocViewerViewController() override;

    void setTabBarController(std::weak_ptr<platform::ui::TabBarController> controller) {
        tabBarController_ = std::move(controller);
    }
    const std::shared_ptr<FileItem>& fileItem() const { return fileItem_; }
    void setFileItem(std::shared_ptr<FileItem> item) { fileItem_ = std::move(item); }

    void reload();
    void showControls(bool show);
    void resizeScrollSlider();
    void printDocument();
    void actionBarButtonTapped();
    void scrollSliderValueChanged();

    const std::shared_ptr<platform::web::WebView>& docViewerWebView() const {
        return docViewerWebView_;
    }
    const std::shared_ptr<platform::ui::Slider>& scrollSlider() const { return scrollSlider_; }
    const std::shared_ptr<platform::ui::BarButtonItem>& actionBarButton() const {
        return actionBarButton_;
    }
    const std::shared_ptr<platform::ui::ActionSheet>& commonActionSheet() const {
        return commonActionSheet_;
    }
    bool areToolsVisible() const { return areToolsVisibleFlag_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void webViewDidFailLoadWithError(platform::web::WebView& view,
                                     const platform::web::WebError& error) override;
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet,
                                              long buttonIndex) override;

  private:
    void _reload();
    // The page moved: the slider follows.
    void scrollOffsetChanged();

    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::shared_ptr<FileItem> fileItem_;
    std::shared_ptr<platform::web::WebView> docViewerWebView_;
    std::shared_ptr<platform::ui::Slider> scrollSlider_;
    std::shared_ptr<platform::ui::BarButtonItem> actionBarButton_;
    std::shared_ptr<platform::ui::ActionSheet> commonActionSheet_;
    int reloadTriesCount_ = 0;
    bool areToolsVisibleFlag_ = false;
};

}  // namespace corvanella
