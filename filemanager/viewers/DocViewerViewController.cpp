/*
 * Shows a file item in a web view that may only show what it loaded, with an upright slider that
 * both follows and sets the vertical scroll, and with tap-toggled controls. viewDidLoad builds the
 * web view, the PageFind on it, the slider, the search bars, the tap recognizers and, if printing
 * is available, the action button. reload() waits while a load is in progress, closes any search,
 * then loads either a tutorial page or the item's remote or local URL. Web view scrolling updates
 * the slider's range and value, and moving the slider sets the content offset. The action sheet
 * offers printing and in-page search, and after a rotation the layout is redone 0.1 s later.
 */
#include "filemanager/viewers/DocViewerViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/filestore/FileItem.h"
#include "core/names/NotificationNames.h"
#include "core/settings/RemoteOptions.h"
#include "core/settings/SettingsManager.h"
#include "core/updates/MakerSite.h"
#include "core/util/PageFind.h"
#include "core/util/PagePrinting.h"
#include "core/util/UtilitiesManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/services/PrintInteractionController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/StretchableImage.h"
#include "platform/uikit/Toolbar.h"
#include "platform/webkit/WebErrors.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
namespace web = platform::web;
namespace services = platform::services;

namespace {

constexpr std::int32_t kRingtoneType = 34;
// Items of this type get no Search In Document entry.
constexpr std::int32_t kPDFType = 11;
// The slider's right inset and its thickness, used in resizeScrollSlider.
constexpr double kSliderInset = 30;
constexpr double kSliderWidth = 23;
// A quarter turn.
constexpr double kUprightSliderAngle = std::numbers::pi / 2;
// Left cap width for stretching the track image.
constexpr long kTrackLeftCap = 5;
constexpr double kControlsAnimation = 0.5;
// The turned screen has its new size by then.
constexpr double kRotationLayoutDelay = 0.1;
// These titles are also compared against the tapped button's title, so each must match its button
// text exactly.
constexpr const char* kPrint = "Print";
constexpr const char* kSearchInDocument = "Search In Document";

// What the engine shows itself; anything else is refused, as the platform's view refuses it.
bool engineShowsMIMEType(const std::optional<std::string>& mimeType) {
    // A response with no MIME type is refused.
    if (!mimeType) return false;
    const std::string& type = *mimeType;
    return type.starts_with("text/") || type.starts_with("image/") ||
           type == "application/xhtml+xml" || type == "application/xml" ||
           type == "application/json" || type == "application/pdf";
}

std::string withoutFragment(const std::string& address) {
    return address.substr(0, address.find('#'));
}

bool isWebAddress(const std::string& address) {
    const auto url = fnd::URL::fromString(address);
    if (!url) return false;
    // The scheme is compared in lowercase, so HTTPS counts; an address that cannot be parsed is
    // not a web address.
    const std::string scheme = fnd::lowercaseString(url->scheme());
    return scheme == "http" || scheme == "https";
}

// A web link the person tapped opens in the browser.
void openInBrowser(const std::string& address) {
    // Posts the address for whatever observes kOpenExternalURLNotification; the viewer never loads
    // it.
    fnd::NotificationCenter::defaultCenter().postNotificationName(kOpenExternalURLNotification,
                                                                  fnd::Value(address));
}

// The document's web view: refuses what the engine cannot show and reports its scrolling. It
// shows the document the viewer loaded and nothing else: a document cannot take the viewer to
// another address (a refresh, a script, a window) and show it under its own title.
class DocumentWebView : public web::WebView {
  public:
    using WebView::WebView;
    // Set by the viewer to scrollOffsetChanged; when it is unset, scrolling is ignored.
    std::function<void()> onScroll;

  protected:
    bool decidePolicyForMIMEType(const std::optional<std::string>& mimeType, const fnd::URLRequest&,
                                 const web::ResponseInfo&) override {
        return engineShowsMIMEType(mimeType);
    }
    bool decidePolicyForNavigationAction(const web::NavigationAction& action) override {
        const std::string address = withoutFragment(action.request.URL());
        // A page written into the view starts as an empty one.
        const bool opened = (request() && address == withoutFragment(request()->URL())) ||
                            address == "about:blank" || address == "about:srcdoc";
        if (opened) return WebView::decidePolicyForNavigationAction(action);
        // Only a person's tap: a script's click is the document's own doing.
        if (action.isMainFrame && action.type == web::NavigationType::LinkClicked &&
            action.userGesture && isWebAddress(address))
            openInBrowser(action.request.URL());
        // Every other navigation is refused, including web links that are sent out to the browser.
        return false;
    }
    bool createWebViewWithRequest(const fnd::URLRequest& request) override {
        // New windows are never created. Only a web address opened with a user gesture goes out to
        // the browser.
        if (isDecidingWindowWithUserGesture() && isWebAddress(request.URL()))
            openInBrowser(request.URL());
        return false;
    }
    void scrollViewDidScroll(ui::ScrollView&) override {
        if (onScroll) onScroll();
    }
};

// The tutorial page of a ringtone or subtitle file; none for others.
std::optional<std::string> tutorialPagePath(const FileItem& item) {
    std::string extension = fnd::pathExtension(item.name());
    // Lowercased so that SRT matches as well.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    // An item of kRingtoneType gets faq_32.html, a type 33 item with an srt extension gets
    // faq_34.html, and any other item gets none.
    const char* page = item.type() == kRingtoneType                ? "faq_32.html"
                       : (item.type() == 33 && extension == "srt") ? "faq_34.html"
                                                                   : nullptr;
    if (!page) return std::nullopt;
    const char* device = UtilitiesManager::sharedInstance().is_iPad() ? "iPad" : "iPhone";
    // The path sits under a folder chosen by device kind, iPad or iPhone.
    return fnd::formatString("CorvanellaPlus/Help/%@/Tutorials/%@", {device, page});
}

// A fixed page with two localized lines, shown in place of a file the engine refused.
std::string unreadablePage() {
    return "<HTML><br><br><P ALIGN=CENTER><b>" + ui::localizedString("Unable to Read Document.") +
           "</b><br><br>" + ui::localizedString("The file format is not supported.") +
           "</P></HTML>";
}

}  // namespace

DocViewerViewController::DocViewerViewController() : ViewController("DocViewerViewController") {}

// Cancels delayed calls that capture this and detaches the delegates, so nothing calls into the
// destroyed viewer.
DocViewerViewController::~DocViewerViewController() {
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (docViewerWebView_) {
        docViewerWebView_->setDelegate(nullptr);
        docViewerWebView_->stopLoading();
    }
    if (commonActionSheet_) commonActionSheet_->setDelegate(nullptr);
    if (searchTextField_) searchTextField_->setDelegate(nullptr);
}

void DocViewerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setHidesBottomBarWhenPushed(true);
    const ui::Rect bounds = view()->bounds();
    auto webView = web::WebView::make<DocumentWebView>(bounds);
    webView->onScroll = [this] { scrollOffsetChanged(); };
    webView->setLoadsLocalFiles(true);
    webView->setScalesPageToFit(true);
    webView->setDelegate(this);
    webView->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                 ui::kViewAutoresizingFlexibleHeight);
    docViewerWebView_ = webView;
    // Needs the web view, so it is created right after it.
    find_ = std::make_unique<PageFind>(*webView);
    view()->addSubview(docViewerWebView_);
    scrollSlider_ = std::make_shared<ui::Slider>(ui::Rect{{0, 0}, {kSliderWidth, bounds.height()}});
    // A quarter turn makes the slider run down the view.
    scrollSlider_->setTransform(ui::AffineTransform::makeRotation(kUprightSliderAngle));
    const auto track = ui::StretchableImage::stretchableImageWithLeftCapWidthTopCapHeight(
        ui::Image::imageNamed("track.png"), kTrackLeftCap, 0);
    // The same image on both sides of the thumb, so the track looks the same above and below it.
    for (const ui::ControlState state : {ui::kControlStateNormal, ui::kControlStateHighlighted}) {
        scrollSlider_->setMinimumTrackImageForState(track, state);
        scrollSlider_->setMaximumTrackImageForState(track, state);
    }
    scrollSlider_->setThumbImageForState(ui::Image::imageNamed("UISliderHandle.png"),
                                         ui::kControlStateNormal);
    scrollSlider_->setThumbImageForState(ui::Image::imageNamed("UISliderHandleDown.png"),
                                         ui::kControlStateHighlighted);
    scrollSlider_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { scrollSliderValueChanged(); }, ui::kControlEventValueChanged);
    scrollSlider_->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin |
                                       ui::kViewAutoresizingFlexibleHeight);
    view()->addSubview(scrollSlider_);
    // Must come before resizeScrollSlider, which reads the controls bar's hidden state.
    loadSearchBars();
    resizeScrollSlider();
    addTapRecognizers();
    // The action button exists only where printing is available; the iPad anchors the sheet and
    // the print options on it.
    if (services::PrintInteractionController::isPrintingAvailable()) {
        actionBarButton_ = ui::BarButtonItem::withSystemItem(
            ui::BarButtonSystemItem::Action,
            [this](ui::BarButtonItem&) { actionBarButtonTapped(); });
        navigationItem()->setRightBarButtonItem(actionBarButton_);
    }
}

void DocViewerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Each appearance starts the slider at the top.
    scrollSlider_->setValue(0);
    const auto* navigation = navigationController();
    // Kept as a weak reference; navigationBar() returns null once the bar is gone.
    shownNavigationBar_ = navigation ? navigation->navigationBar() : nullptr;
    const auto bar = navigationBar();
    if (!bar) return;
    // On a phone the page reaches under the bar.
    const bool tablet = UtilitiesManager::sharedInstance().is_iPad();
    bar->setTranslucent(!tablet);
    if (!tablet)
        bar->setBarStyle(UtilitiesManager::sharedInstance().isIOS_7()
                             ? ui::BarStyle::Default
                             : ui::BarStyle::BlackTranslucent);
}

std::shared_ptr<ui::NavigationBar> DocViewerViewController::navigationBar() const {
    return shownNavigationBar_.lock();
}

void DocViewerViewController::viewWillDisappear(bool animated) {
    // Index -1 is ignored by actionSheetDidDismissWithButtonIndex, so dismissing the sheet here
    // triggers nothing.
    if (commonActionSheet_) commonActionSheet_->dismissWithClickedButtonIndexAnimated(-1, true);
    if (searchTextToolBar_->superview()) searchTextDoneBarButtonTapped();
    if (!searchControlsToolBar_->hidden()) searchControllsDoneBarButtonTapped(false);
    auto& application = ui::Application::sharedApplication();
    if (!UtilitiesManager::sharedInstance().is_iPad())
        application.setStatusBarHiddenWithAnimation(false, ui::StatusBarAnimation::Fade);
    application.setStatusBarStyleAnimated(ui::StatusBarStyle::Default, animated);
    if (const auto bar = navigationBar()) bar->setBarStyle(ui::BarStyle::Default);
    // Leaving cancels pending reload retries, keyboard holds, tap steps and rotation layouts.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    ViewController::viewWillDisappear(animated);
}

void DocViewerViewController::reload() {
    // Each outside call gets the full number of retries.
    reloadTriesCount_ = 0;
    _reload();
}

void DocViewerViewController::_reload() {
    // Forces the view to load so the web view exists before it is used.
    view();
    // While a load is in progress, retries up to kReloadTries times, kReloadRetryDelay apart.
    // After that it goes ahead anyway.
    if (reloadTriesCount_ < kReloadTries && docViewerWebView_->isLoading()) {
        ++reloadTriesCount_;
        fnd::RunLoop::main().performAfterDelay(this, "_reload", kReloadRetryDelay,
                                               [this] { _reload(); });
        return;
    }
    // Drops other pending calls, such as a keyboard hold, before the new document loads.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    searchTextDoneBarButtonTapped();
    searchControllsDoneBarButtonTapped(false);
    // With no file item, only the search is closed.
    if (!fileItem_) return;
    // A tutorial page loads only when the item has one,
    // SettingsManager::logevent(RemoteOptions::kTutorialPages) is true and MakerSite gives it an
    // address; otherwise the file itself loads.
    if (const auto path = tutorialPagePath(*fileItem_);
        path && SettingsManager::logevent(RemoteOptions::kTutorialPages)) {
        if (const auto address = MakerSite::addressForPath(*path)) {
            setTitle(ui::localizedString("Tutorials"));
            docViewerWebView_->loadRequest(fnd::URLRequest(*address));
            return;
        }
    }
    setTitle(fileItem_->name());
    // A remote URL is preferred; otherwise the file URL of the standardized real path is used.
    const auto remote = fileItem_->remoteFileURL();
    docViewerWebView_->loadRequest(fnd::URLRequest(
        remote ? *remote
               : fnd::URL::fileURLWithPath(fnd::standardizingPath(fileItem_->getRealFilePath()))
                     .absoluteString()));
    showControls(true);
}

void DocViewerViewController::webViewDidFailLoadWithError(web::WebView& view,
                                                          const web::WebError& error) {
    // Only a load interrupted by a policy change, such as a refused MIME type, shows the
    // unreadable page; other errors leave the view unchanged.
    if (error.code != web::kWebKitErrorFrameLoadInterruptedByPolicyChange) return;
    view.stopLoading();
    view.loadHTMLStringBaseURL(
        unreadablePage(),
        fnd::URL::fileURLWithPath(fnd::Bundle::mainBundle().resourcePath()).absoluteString());
    // Page scaling is turned off so the message shows at its normal size.
    view.setScalesPageToFit(false);
}

void DocViewerViewController::showControls(bool show) {
    areToolsVisibleFlag_ = show;
    // The page slider stands in for the vertical indicator while the controls show.
    if (const auto& scroll = docViewerWebView_->scrollView()) {
        // The horizontal indicator stays on whether or not the controls show.
        scroll->setShowsHorizontalScrollIndicator(true);
        scroll->setShowsVerticalScrollIndicator(!show);
    }
    // On a phone the navigation bar is one of the controls, below the status bar.
    const auto bar = UtilitiesManager::sharedInstance().is_iPad() ? nullptr : navigationBar();
    // Keeps the bar directly below the status bar before fading it.
    if (bar) bar->setFrame({{bar->frame().origin.x, ui::kStatusBarHeight}, bar->frame().size});
    ui::View::animateWithDuration(kControlsAnimation, [this, bar, show] {
        if (bar) bar->setAlpha(show ? 1.0 : 0.0);
        scrollSlider_->setAlpha(show ? 1.0 : 0.0);
        // A hidden controls bar is not faded back in.
        if (!searchControlsToolBar_->hidden()) searchControlsToolBar_->setAlpha(show ? 1.0 : 0.0);
    });
}

void DocViewerViewController::resizeScrollSlider() {
    const ui::Rect bounds = view()->bounds();
    const bool tablet = UtilitiesManager::sharedInstance().is_iPad();
    const double top = tablet ? 10 : 70;
    // Example: a phone view of 320 by 480 with the controls bar hidden gives top 70 and height
    // 400; with a 44-point bar showing, the height is 356. A tablet uses top 10 and its height
    // minus 20.
    double height = bounds.height() - (tablet ? 20 : 80);
    if (!tablet && !searchControlsToolBar_->hidden())
        height -= searchControlsToolBar_->frame().height();
    // Upright, the slider's length lies along the view's height.
    const ui::Rect frame{{bounds.width() - kSliderInset, top}, {kSliderWidth, height}};
    // The bounds take the frame's height as width because the rotation turns them. Example: frame
    // x 290, y 70, 23 by 400 gives bounds 400 by 23, centered at 301.5, 270.
    scrollSlider_->setBounds({{0, 0}, {frame.height(), frame.width()}});
    scrollSlider_->setCenter(frame.center());
}

void DocViewerViewController::scrollSliderValueChanged() {
    const auto& scroll = docViewerWebView_->scrollView();
    if (!scroll) return;
    // The slider value is the vertical content offset itself; the horizontal offset is kept.
    scroll->setContentOffset({scroll->contentOffset().x, scrollSlider_->value()});
}

void DocViewerViewController::scrollOffsetChanged() {
    const auto& scroll = docViewerWebView_->scrollView();
    if (!scroll) return;
    scrollSlider_->setMaximumValue(
        std::max(0.0, scroll->contentSize().height - docViewerWebView_->frame().height()));
    scrollSlider_->setValue(scroll->contentOffset().y);
}

void DocViewerViewController::actionBarButtonTapped() {
    // Any open sheet is closed first, without animation.
    if (commonActionSheet_) commonActionSheet_->dismissWithClickedButtonIndexAnimated(-1, false);
    commonActionSheet_ = std::make_shared<ui::ActionSheet>("", this);
    commonActionSheet_->addButtonWithTitle(kPrint);
    // Without a file item, the search entry is still offered.
    if (!fileItem_ || fileItem_->type() != kPDFType)
        commonActionSheet_->addButtonWithTitle(kSearchInDocument);
    commonActionSheet_->setCancelButtonIndex(
        commonActionSheet_->addButtonWithTitle(ui::localizedString("Cancel")));
    if (UtilitiesManager::sharedInstance().is_iPad() && actionBarButton_) {
        commonActionSheet_->showFromBarButtonItemAnimated(actionBarButton_, true);
    } else {
        const auto superview = view()->superview();
        commonActionSheet_->showInView(superview ? superview : view());
    }
}

void DocViewerViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet,
                                                                   long buttonIndex) {
    // A negative index, such as the -1 used when the viewer dismisses the sheet itself, does
    // nothing.
    if (buttonIndex < 0) return;
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    // Released before acting, so a later tap on the action button builds a fresh sheet.
    commonActionSheet_.reset();
    if (title == kPrint) {
        printDocument();
    } else if (title == kSearchInDocument && !searchTextField_->isFirstResponder()) {
        showTextSearchToolBar();
    }
}

void DocViewerViewController::printDocument() {
    const std::string jobName =
        docViewerWebView_->stringByEvaluatingJavaScriptFromString("document.title");
    auto& controller = services::PrintInteractionController::sharedPrintController();
    // The viewer has nothing to do when the options close, and the shared controller outlives it.
    controller.setDelegate(nullptr);
    services::PrintInfo info;
    info.duplex = services::PrintInfoDuplex::LongEdge;
    info.outputType = services::PrintInfoOutputType::General;
    info.jobName = jobName;
    controller.setPrintInfo(std::move(info));
    controller.setShowsPageRange(true);
    controller.setPrintFormatter(webPagePDF(docViewerWebView_));
    if (UtilitiesManager::sharedInstance().is_iPad() && actionBarButton_) {
        controller.presentFromBarButtonItemAnimated(actionBarButton_, true, logPrintFailure());
    } else {
        controller.presentAnimated(true, logPrintFailure());
    }
}

// --- Rotation ---

void DocViewerViewController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation,
                                                                       double) {
    // Cancelling the pending call first means repeated rotations lay out once, 0.1 s after the
    // last one.
    auto& loop = fnd::RunLoop::main();
    loop.cancelPreviousPerformRequests(this, "shouldAutorotateToInterfaceOrientationAfterDelay");
    loop.performAfterDelay(this, "shouldAutorotateToInterfaceOrientationAfterDelay",
                           kRotationLayoutDelay,
                           [this] { shouldAutorotateToInterfaceOrientationAfterDelay(); });
}

void DocViewerViewController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    // Without a loaded view there is nothing to lay out.
    if (!isViewLoaded()) return;
    resizeScrollSlider();
    scrollOffsetChanged();
    // The controls bar is moved only while it shows; the text bar is placed again whenever it is
    // shown.
    if (!searchControlsToolBar_->hidden()) placeAtBottomOfPage(*searchControlsToolBar_);
}

}  // namespace corvanella
