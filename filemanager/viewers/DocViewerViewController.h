#pragma once
// Shows a file that has no viewer or player of its own (documents, text, web pages) in the
// embedded web view, pushed on the Files tab: a vertical page slider at the right edge that
// follows and moves the page, controls that show after a load, and an action sheet that prints
// the page (to PDF, through the engine) or searches text in it: the search text bar takes the
// text, the search controls bar shows which match of how many is highlighted and steps through
// them, until Done, a single tap, the next load or leaving the screen. A file the engine cannot
// show gets a page that says so. The view shows the document it loaded and nothing else: the
// document cannot take it elsewhere (a refresh, a script, a window of its own); a web link the
// person taps opens in the Browser tab instead.
// While it is pushed the tab bar is hidden.
// Ringtone and subtitle files show their tutorial page of the maker's site instead, when the
// remote option asks for it. It turns to every orientation and lays its slider and search bar
// out again a moment after a rotation. On a tablet the action sheet and the print options come
// from the action button. Main thread only; the retries, the single-tap step, the rotation's
// follow-up and the text field's resets are delayed calls on the main run loop, cancelled when a
// new load starts or the screen goes.

#include <memory>

#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"
#include "platform/webkit/WebView.h"

namespace platform::ui {
class BarButtonItem;
class Label;
class NavigationBar;
class SegmentedControl;
class Slider;
class Toolbar;
class TabBarController;
}  // namespace platform::ui

namespace corvanella {

class FileItem;
class PageFind;

class DocViewerViewController : public platform::ui::ViewController,
                                public platform::web::WebViewDelegate,
                                public platform::ui::ActionSheetDelegate,
                                public platform::ui::TextFieldDelegate,
                                public platform::ui::GestureRecognizerDelegate {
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

    // --- Text search ---
    void showTextSearchToolBar();
    // Searches the field's text (also the keyboard's return key).
    void searchTextBarButtonTapped();
    // Ends text entry.
    void searchTextDoneBarButtonTapped();
    // Ends the search; with `animated` (a finger on Done) the bar fades out.
    void searchControllsDoneBarButtonTapped(bool animated);
    void searchControlsSegmentedControlValueChanged();
    void highlightNextOccurenceOfString();
    void highlightPreviousOccurenceOfString();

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
    const std::shared_ptr<platform::ui::Toolbar>& searchTextToolBar() const {
        return searchTextToolBar_;
    }
    const std::shared_ptr<platform::ui::TextField>& searchTextField() const {
        return searchTextField_;
    }
    const std::shared_ptr<platform::ui::Toolbar>& searchControlsToolBar() const {
        return searchControlsToolBar_;
    }
    const std::shared_ptr<platform::ui::Label>& searchLabel() const { return searchLabel_; }
    const std::shared_ptr<platform::ui::SegmentedControl>& searchControlsSegmentedControl() const {
        return searchControlsSegmentedControl_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void webViewDidFailLoadWithError(platform::web::WebView& view,
                                     const platform::web::WebError& error) override;
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet,
                                              long buttonIndex) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldEndEditing(platform::ui::TextField& field) override;
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& recognizer) override;

    platform::ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return platform::ui::kInterfaceOrientationMaskAll;
    }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override {
        return true;
    }
    void willRotateToInterfaceOrientationDuration(platform::ui::InterfaceOrientation orientation,
                                                  double duration) override;

  private:
    void _reload();
    // The bar of the navigation controller that showed the viewer last, none before.
    std::shared_ptr<platform::ui::NavigationBar> navigationBar() const;
    // The page moved: the slider follows.
    void scrollOffsetChanged();
    void loadSearchBars();
    void addTapRecognizers();
    void _singleTapRecognized();
    void shouldAutorotateToInterfaceOrientationAfterDelay();
    void resetSearchTextFieldBooleans();
    // Lays `bar` over the bottom of the web view and shows it.
    void showAtBottomOfPage(const std::shared_ptr<platform::ui::Toolbar>& bar);
    void placeAtBottomOfPage(platform::ui::Toolbar& bar);
    void setSearchResultText();

    std::weak_ptr<platform::ui::TabBarController> tabBarController_;
    std::shared_ptr<FileItem> fileItem_;
    std::shared_ptr<platform::web::WebView> docViewerWebView_;
    std::shared_ptr<platform::ui::Slider> scrollSlider_;
    std::shared_ptr<platform::ui::BarButtonItem> actionBarButton_;
    std::shared_ptr<platform::ui::ActionSheet> commonActionSheet_;
    std::shared_ptr<platform::ui::Toolbar> searchTextToolBar_;
    std::shared_ptr<platform::ui::TextField> searchTextField_;
    std::shared_ptr<platform::ui::Toolbar> searchControlsToolBar_;
    std::shared_ptr<platform::ui::Label> searchLabel_;
    std::shared_ptr<platform::ui::SegmentedControl> searchControlsSegmentedControl_;
    // Kept from the appearance: a popped viewer is out of its stack before it disappears.
    std::weak_ptr<platform::ui::NavigationBar> shownNavigationBar_;
    // Declared after the web view it searches, so that it goes first.
    std::unique_ptr<PageFind> find_;
    int reloadTriesCount_ = 0;
    bool areToolsVisibleFlag_ = false;
    bool searchTextFieldCanBecomeResponderFlag_ = false;
    bool searchTextFieldCanResignFlag_ = true;
};

}  // namespace corvanella
