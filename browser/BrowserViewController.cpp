// The browser screen: its views and their layout, the tabs and their page views, appearance, the
// open tabs saved and restored, and the page views' load reports.

#include "browser/BrowserViewController.h"

#include <typeinfo>

#include "core/names/NotificationNames.h"
#include "core/names/SettingsKeys.h"
#include "core/util/AlertAdditions.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/BadgeIconView.h"
#include "downloads/DownloadsManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/MenuController.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBar.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/Window.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using fnd::RunLoop;

namespace {

// Saved tabs are an array of address strings, plus the position of the selected tab among those
// strings.
constexpr const char* kOpenTabsKey = "OpenTabs";
constexpr const char* kSelectedTabIndexKey = "SelectedTabIndex";
// Heights and widths in points. The toolbar and strip heights apply to both layouts; the item
// width is used to place the phone's strip inside the toolbar.
constexpr double kToolbarHeight = 34;
constexpr double kStripHeight = 34;
constexpr double kToolbarItemWidth = 34;
// As in the toolbar code, the phone's full-screen item shows one of these two images to record its
// state.
constexpr const char* kMaximizeImage = "zoomout_icon.png";
constexpr const char* kMinimizeImage = "zoomin_icon.png";
// Each run toggles the body's background color between white and empty.
constexpr const char* kMemoryWarningScript =
    "var body=document.getElementsByTagName('body')[0];body.style.backgroundColor=(body.style."
    "backgroundColor=='')?'white':'';";

fnd::UserDefaults& defaults() {
    return fnd::UserDefaults::standardUserDefaults();
}

}  // namespace

BrowserViewController::BrowserViewController() : ViewController("BrowserViewController") {
    setTitle("Browser");
}

// Removes observers and delayed calls aimed at this screen, and clears delegate pointers that
// still refer to it, so nothing calls into it after destruction. Each page view is then released.
BrowserViewController::~BrowserViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    RunLoop::main().cancelPreviousPerformRequests(this);
    if (actionSheet_) actionSheet_->setDelegate(nullptr);
    if (SearchKeyWordManager::sharedManager().delegate() == this)
        SearchKeyWordManager::sharedManager().setDelegate(nullptr);
    if (searchHistoryItemThread_) searchHistoryItemThread_->cancel();
    if (searchTapView_) searchTapView_->setDelegate(nullptr);
    if (suggestionPopoverController_) suggestionPopoverController_->setDelegate(nullptr);
    for (const auto& page : webViewsArray_) page->releaseSafely();
}

void BrowserViewController::awakeFromNib() {
    SearchKeyWordManager::sharedManager().setDelegate(this);
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The observers capture a raw this pointer; the destructor's removeObserver keeps them from
    // outliving the screen.
    center.addObserver(this, kSearchSongInfoNotification,
                       [this](const fnd::Notification& n) { searchSongInfo(n); });
    center.addObserver(this, kOpenExternalURLNotification,
                       [this](const fnd::Notification& n) { openExternalURL(n); });
    center.addObserver(this, kUpdateUserAgentNotification,
                       [this](const fnd::Notification&) { updateUserAgentNotification(); });
    center.addObserver(this, kDisableAppStoreAlertNotification,
                       [this](const fnd::Notification&) { disableAppstoreAlertNotification(); });
    testMethod6();
}

bool BrowserViewController::isTablet() const {
    return UtilitiesManager::sharedInstance().is_iPad();
}

// The delayed step is registered under this screen and the given name, so
// cancelPreviousPerformRequests can drop it. It holds only a weak pointer and is skipped if the
// screen is gone.
void BrowserViewController::after(const std::string& name, double seconds,
                                  std::function<void(BrowserViewController&)> step) {
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    RunLoop::main().performAfterDelay(this, name, seconds, [weak, step = std::move(step)] {
        if (auto self = std::static_pointer_cast<BrowserViewController>(weak.lock())) step(*self);
    });
}

// --- The shell's calls ---

MainTabBar* BrowserViewController::mainTabBarController() const {
    // Null when the screen is not inside a MainTabBar. The two calls below then answer false and
    // do nothing.
    return dynamic_cast<MainTabBar*>(tabBarController());
}

std::shared_ptr<ui::NavigationController> BrowserViewController::rootNavigationController() const {
    return rootNavigationController_.lock();
}

bool BrowserViewController::isTabBarHidden() const {
    const auto* tabs = mainTabBarController();
    return tabs && tabs->tabBarHidden();
}

void BrowserViewController::showTabBar(bool show) {
    if (auto* tabs = mainTabBarController()) tabs->hideTabBarAnimated(!show, true);
}

double BrowserViewController::decrementValueForGlobalMusicPlayerView() const {
    // The phone answers the toolbar height less 4, which is 30; the tablet answers 0.
    return isTablet() ? 0 : kToolbarHeight - 4;
}

void BrowserViewController::applicationDidEnterBackground(ui::Application&) {
    if (isTablet()) dismissPopoversForBackground();
    // Saves the open tabs every time the app goes to the background.
    copyTabURLsToUserDefaults();
}

// --- View load and layout ---

void BrowserViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setHidesBottomBarWhenPushed(true);
    loadMovieDownloadButton();
    const auto& utilities = UtilitiesManager::sharedInstance();
    // 20 points when isIOS_7 is true, else 0. Every top offset below adds this value.
    statusBarHeight_ = utilities.isIOS_7() ? 20 : 0;
    const double width = view()->bounds().width();
    const double height = view()->bounds().height();

    navigationBarItem_ =
        BrowserNavigationItem::make({{0, 0}, {width, BrowserNavigationItem::kHeight}});
    navigationBarItem_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
    navigationBarItem_->setDelegate(this);

    // On the tablet the strip sits just below the status bar, and the navigation bar sits below
    // the strip. With a status bar of 20, the strip spans y 20 to 54 and the bar starts at 54.
    if (isTablet()) {
        browserTabsController_ =
            BrowserTabsController::make({{0, statusBarHeight_}, {width, kStripHeight}});
        view()->addSubview(browserTabsController_);
        navigationBarItem_->setFrame(
            {{0, statusBarHeight_ + kStripHeight}, {width, BrowserNavigationItem::kHeight}});
        view()->addSubview(navigationBarItem_);
        // The page's controls sit at the bar's left, before its fields.
        const auto control = [&](const char* label, double x,
                                 void (BrowserViewController::*action)() = nullptr) {
            auto button =
                std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{x, 24}, {36, 31}});
            button->setAccessibilityLabel(label);
            if (action)
                button->addTargetActionForControlEvents(
                    this, [this, action](ui::Control&) { (this->*action)(); },
                    ui::kControlEventTouchUpInside);
            navigationBarItem_->addSubview(button);
            return button;
        };
        // Back, forward and full screen go at x 10, 50 and 90, 40 points apart like the right-hand
        // controls.
        backButton_ = control("Back", 10, &BrowserViewController::backButtonTapped);
        forwardButton_ = control("Forward", 50, &BrowserViewController::forwardButtonTapped);
        reSizeButton_ = control("Full Screen", 90);
        // The selected state mirrors the tab bar. The button starts selected when the tab bar is
        // already hidden.
        reSizeButton_->setSelected(isTabBarHidden());
        reSizeButton_->setEnabled(fullScreenAllowed());
        // Must come after backButton_ and reSizeButton_ exist. loadToolbarControls picks its
        // branch from backButton_ and attaches actions to both.
        loadToolbarControls();
    } else {
        bottomToolBar_ = std::make_shared<ui::Toolbar>(
            ui::Rect{{0, height - kToolbarHeight}, {width, kToolbarHeight}});
        bottomToolBar_->setTranslucent(false);
        bottomToolBar_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                            ui::kViewAutoresizingFlexibleTopMargin);
        view()->addSubview(bottomToolBar_);
        const auto item = [this](const char* image, const char* label,
                                 void (BrowserViewController::*action)() = nullptr) {
            ui::BarButtonItem::Action tapped;
            if (action) tapped = [this, action](ui::BarButtonItem&) { (this->*action)(); };
            auto button = ui::BarButtonItem::withImageName(image, ui::BarButtonItemStyle::Plain,
                                                           std::move(tapped));
            button->setAccessibilityLabel(label);
            return button;
        };
        backBarButton_ = item("back.png", "Back", &BrowserViewController::backButtonTapped);
        forwardBarButton_ =
            item("forward.png", "Forward", &BrowserViewController::forwardButtonTapped);
        // The starting image matches the tab bar's current state.
        reSizeBarButton_ = item(isTabBarHidden() ? kMinimizeImage : kMaximizeImage, "Full Screen");
        reSizeBarButton_->setEnabled(fullScreenAllowed());
        // Must come after the back, forward and full-screen items exist. It attaches handlers to
        // them and creates the home, bookmarks and actions items used in setItems below.
        loadToolbarControls();
        // The strip fills the toolbar between back and forward and the other controls.
        browserTabsController_ = BrowserTabsController::make(
            {{2 * kToolbarItemWidth, 0}, {width - 6 * kToolbarItemWidth, kStripHeight}});
        browserTabsController_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth);
        bottomToolBar_->addSubview(browserTabsController_);
        bottomToolBar_->setItems({backBarButton_, forwardBarButton_,
                                  ui::BarButtonItem::withCustomView(browserTabsController_),
                                  homeBarButton_, bookmarksBarButton_, actionBarButton_,
                                  reSizeBarButton_});
    }
    browserTabsController_->setDelegate(this);
    // Back and forward stay disabled until a page reports its history.
    setBackForwardEnabled(false, false);
    loadSuggestionList();

    updateUserAgentNotification();
    // Makes the first viewWillAppear restore the saved tabs or load the home page.
    appJustStartedFlag_ = true;

    // The downloads badge sits 40 points from the right edge, level with the status bar.
    badgeIconView_ = BadgeIconView::makeWithFrame({{width - 40, statusBarHeight_}, {30, 20}});
    badgeIconView_->setAutoresizingMask(ui::kViewAutoresizingFlexibleLeftMargin);
    view()->addSubview(badgeIconView_);
    badgeIconView_->setBadgeText(std::nullopt);
    DownloadsManager::sharedManager().setBadgeIconView(badgeIconView_);
}

bool BrowserViewController::fullScreenAllowed() const {
    const auto* navigation = navigationController();
    // Full screen is allowed with no navigation controller, or only inside one whose dynamic type
    // is exactly NavigationController. A subclass fails the typeid test.
    return !navigation || typeid(*navigation) == typeid(ui::NavigationController);
}

bool BrowserViewController::fullScreenControlEnabled() const {
    // Reads whichever control the layout created: the tablet button or the phone bar item.
    if (reSizeButton_) return reSizeButton_->enabled();
    return reSizeBarButton_ && reSizeBarButton_->enabled();
}

ui::Rect BrowserViewController::pageFrame() {
    const auto bounds = view()->bounds();
    // On the tablet the page fills the screen from the bottom of the navigation bar down.
    if (isTablet()) {
        const auto bar = navigationBarItem_->frame();
        const double top = bar.origin.y + bar.height();
        return {{0, top}, {bounds.width(), bounds.height() - top}};
    }
    // On the phone the page runs from the status bar to 4 points into the toolbar. With a height
    // of 480 and a status bar of 20, the page spans y 20 to 450.
    return {{0, statusBarHeight_},
            {bounds.width(), bounds.height() - kToolbarHeight + 4 - statusBarHeight_}};
}

bool BrowserViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    // The orientation is only stored here. The layout happens 0.1 s later, and each call cancels
    // the pending one, so a burst of calls lays out once. The method always answers true.
    currentOrientation_ = orientation;
    auto* self = const_cast<BrowserViewController*>(this);
    RunLoop::main().cancelPreviousPerformRequests(
        self, "shouldAutorotateToInterfaceOrientationAfterDelay");
    self->after("shouldAutorotateToInterfaceOrientationAfterDelay", 0.1,
                [](BrowserViewController& screen) {
                    screen.shouldAutorotateToInterfaceOrientationAfterDelay();
                });
    return true;
}

void BrowserViewController::shouldAutorotateToInterfaceOrientationAfterDelay() {
    // Before the view loads, nothing is laid out.
    if (!isViewLoaded()) return;
    const auto page = pageFrame();
    if (frontWebView_) frontWebView_->setFrame(page);
    // The phone toolbar is moved to sit right below the page frame.
    if (bottomToolBar_)
        bottomToolBar_->setFrame(
            {{0, page.origin.y + page.height()}, {page.width(), bottomToolBar_->frame().height()}});
    navigationBarItem_->shouldAutorotateToInterfaceOrientation(currentOrientation_);
    browserTabsController_->shouldAutorotateToInterfaceOrientation(currentOrientation_);
    if (frontWebView_) frontWebView_->shouldAutorotateToInterfaceOrientation(currentOrientation_);
}

// --- Appearance ---

void BrowserViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Makes sure the view and its subviews are loaded before they are used below.
    view();
    navigationBarItem_->viewWillAppear();
    const bool firstAppearance = appJustStartedFlag_;
    if (firstAppearance) {
        viewStringMode2(std::nullopt);
        // Saved tabs are restored half a second later. Without them, the saved home page loads
        // instead.
        const auto saved = defaults().arrayForKey(kOpenTabsKey);
        if (saved && !saved->empty()) {
            after("loadPreviouslyOpenedTabs", 0.5,
                  [](BrowserViewController& screen) { screen.loadPreviouslyOpenedTabs(); });
        } else {
            after("viewStringMode1:", 0.5, [](BrowserViewController& screen) {
                screen.viewStringMode1(defaults().stringForKey(kHomePageKey));
            });
        }
    }
    // Schedules the delayed layout for the current status-bar orientation.
    shouldAutorotateToInterfaceOrientation(
        ui::Application::sharedApplication().statusBarOrientation());
    isViewVisibleFlag_ = true;
    if (reSizeButton_) reSizeButton_->setSelected(isTabBarHidden());
    if (frontWebView_) {
        frontWebView_->setVisible(true);
        // Only the phone, and only on the first appearance, scrolls the page to the top.
        if (!isTablet() && firstAppearance) frontWebView_->scrollWebViewToTop();
    }
    if (reSizeButton_) reSizeButton_->setEnabled(fullScreenAllowed());
    if (reSizeBarButton_) reSizeBarButton_->setEnabled(fullScreenAllowed());
    if (isTablet() && frontWebView_) takeBackForwardStates(*frontWebView_);
    // Cleared here, so only the first appearance restores tabs.
    appJustStartedFlag_ = false;
}

void BrowserViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    isViewVisibleFlag_ = true;
    installShareMenuItem();
}

void BrowserViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Clears the shared menu's items while the screen is away; viewDidAppear installs the share
    // item again.
    ui::MenuController::sharedMenuController().setMenuItems({});
}

void BrowserViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    isViewVisibleFlag_ = false;
    if (dmButton_) dmButton_->removeFromSuperview();
    // Leaving the screen dismisses the tablet's popovers just as going to the background does.
    if (isTablet()) dismissPopoversForBackground();
}

void BrowserViewController::didReceiveMemoryWarning() {
    ViewController::didReceiveMemoryWarning();
    // Ignored while the screen is not visible.
    if (!isViewVisibleFlag_) return;
    for (const auto& page : webViewsArray_) {
        // The active tab's page only runs the script; every other page releases its web data.
        if (page->browserTabItem() && page->browserTabItem()->active()) {
            page->stringByEvaluatingJavaScriptFromString(kMemoryWarningScript);
        } else {
            page->releaseWebDataForMemoryWarning();
        }
    }
}

// --- Saved tabs ---

void BrowserViewController::copyTabURLsToUserDefaults() {
    fnd::Value::Array addresses;
    long selected = -1;
    // Pages with an empty address are skipped, and the selected index counts only the kept
    // addresses. Pages A, empty and B (active) save ["A", "B"] with selection 1. If no kept page
    // is active, the selection is −1.
    for (const auto& page : webViewsArray_) {
        if (page->urlString().empty()) continue;
        addresses.emplace_back(page->urlString());
        if (page->browserTabItem() && page->browserTabItem()->active())
            selected = static_cast<long>(addresses.size()) - 1;
    }
    // Without an address to keep, an earlier list must not bring closed tabs back.
    if (addresses.empty()) {
        defaults().removeObjectForKey(kOpenTabsKey);
    } else {
        defaults().setObjectForKey(fnd::Value(std::move(addresses)), kOpenTabsKey);
    }
    // The index is written even when the address list was removed.
    defaults().setIntegerForKey(selected, kSelectedTabIndexKey);
    defaults().synchronize();
}

void BrowserViewController::loadPreviouslyOpenedTabs() {
    const auto saved = defaults().arrayForKey(kOpenTabsKey).value_or(fnd::Value::Array{});
    std::vector<std::string> addresses;
    // Entries that are not strings are skipped.
    for (const auto& entry : saved)
        if (const auto* address = entry.string()) addresses.push_back(*address);
    if (!addresses.empty()) {
        // The first address opens in the current tab, and the rest are appended as new tabs. The
        // saved index is then selected.
        viewStringMode1(addresses.front());
        for (std::size_t i = 1; i < addresses.size(); ++i)
            browserTabsController_->makeNewTabAddTabTotheEnd(addresses[i], true);
        browserTabsController_->selectBrowserTabItemAtIndex(
            static_cast<long>(defaults().integerForKey(kSelectedTabIndexKey)));
    }
    // The saved keys are removed whether or not anything was restored, so a save is restored at
    // most once.
    defaults().removeObjectForKey(kOpenTabsKey);
    defaults().removeObjectForKey(kSelectedTabIndexKey);
    defaults().synchronize();
}

// --- Tabs and their page views ---

std::shared_ptr<BrowserWebView> BrowserViewController::pageViewFor(
    const BrowserWebView* page) const {
    // A linear search. It answers null when the page view is not held in webViewsArray_.
    for (const auto& held : webViewsArray_)
        if (held.get() == page) return held;
    return nullptr;
}

void BrowserViewController::makeFrontWebView(BrowserWebView* page) {
    // The movie download button is taken away only when the front page actually changes.
    if (page != frontWebView_) takeMovieDownloadButtonAway();
    frontWebView_ = page;
    // Lays out right away, so the new front page gets the current page frame.
    shouldAutorotateToInterfaceOrientationAfterDelay();
    if (const auto held = pageViewFor(page)) {
        // Below the toolbar and the strip, which stay on top of the page.
        view()->insertSubviewAtIndex(held, 0);
    }
}

void BrowserViewController::browserTabControllerNewTabCreatedAtIndexWithURString(
    BrowserTabsController& strip, long index, const std::optional<std::string>& url) {
    // A tab without an address is a new empty tab. The current front page is hidden and removed,
    // and the new page becomes front.
    if (!url && frontWebView_) {
        frontWebView_->setVisible(false);
        frontWebView_->removeFromSuperview();
    }
    const auto bounds = view()->bounds();
    ui::Rect frame;
    // A provisional frame. A page that becomes front is resized to pageFrame by makeFrontWebView.
    if (isTablet()) {
        const double bar = navigationBarItem_->frame().height();
        frame = {{0, bar}, {bounds.width(), bounds.height() - bar}};
    } else {
        frame = {{0, 0}, {bounds.width(), bounds.height() - kToolbarHeight}};
    }
    auto page = BrowserWebView::make(frame);
    page->setAutoresizingMask(63);
    page->setNavigationBarItem(navigationBarItem_);
    page->setBrowserTabItem(strip.getBrowserTabItemAtIndex(index));
    page->setDataSource(this);
    page->setDelegate(this);
    // With an address and an index in range, the page is inserted so the array keeps the strip's
    // order; otherwise it is appended. With 3 pages and index 1, it lands at position 1.
    if (url && index >= 0 && index < static_cast<long>(webViewsArray_.size())) {
        webViewsArray_.insert(webViewsArray_.begin() + index, page);
    } else {
        webViewsArray_.push_back(page);
    }
    // A tab with an address, opened while a front page exists, loads in the background without
    // becoming front.
    if (!url || !frontWebView_) makeFrontWebView(page.get());
    if (url) {
        page->loadURLString(*url);
        // On the phone, a tab opened with an address is also selected.
        if (!isTablet()) strip.selectBrowserTabItemAtIndex(index);
    }
}

void BrowserViewController::browserTabControllerTabSelectedAtIndex(BrowserTabsController&,
                                                                   long index) {
    // Indexes outside the page list are ignored.
    if (index < 0 || index >= static_cast<long>(webViewsArray_.size())) return;
    hideKeyBoard();
    if (frontWebView_) {
        frontWebView_->removeFromSuperview();
        frontWebView_->setVisible(false);
    }
    BrowserWebView& page = *webViewsArray_[index];
    makeFrontWebView(&page);
    page.setVisible(true);
    // Back and forward now reflect the newly selected page.
    takeBackForwardStates(page);
    searchDoneButtonTapped();
}

void BrowserViewController::browserTabControllerTabClosedAtIndex(BrowserTabsController&,
                                                                 long index) {
    if (index < 0 || index >= static_cast<long>(webViewsArray_.size())) return;
    const auto page = webViewsArray_[index];
    webViewsArray_.erase(webViewsArray_.begin() + index);
    page->removeFromSuperview();
    // The page is erased from the array first, so the idle check below counts only the remaining
    // tabs.
    page->releaseSafely();
    // The strip selects the next tab right after.
    if (frontWebView_ == page.get()) frontWebView_ = nullptr;
    switchOffNetworkIndicatorWhenIdle();
}

void BrowserViewController::browserTabControllerTabExchangedAtIndexWithTabAtIndex(
    BrowserTabsController&, long from, long to) {
    const auto count = static_cast<long>(webViewsArray_.size());
    if (from < 0 || to < 0 || from >= count || to >= count) return;
    // Swapping keeps the page order the same as the strip's after a drag.
    std::swap(webViewsArray_[from], webViewsArray_[to]);
}

void BrowserViewController::hideKeyBoard() {
    if (!navigationBarItem_) return;
    // Only one bar is deactivated, and the search bar takes precedence.
    if (navigationBarItem_->isSearchBarActiveFlag()) {
        navigationBarItem_->makeSearchBarActive(false);
    } else if (navigationBarItem_->isAddressBarActiveFlag()) {
        navigationBarItem_->makeAddressBarActive(false);
    }
}

// --- Back, forward and the network indicator ---

void BrowserViewController::setBackForwardEnabled(bool back, bool forward) {
    // Sets both layouts' controls; whichever one the layout did not create is null and skipped.
    if (backButton_) backButton_->setEnabled(back);
    if (forwardButton_) forwardButton_->setEnabled(forward);
    if (backBarButton_) backBarButton_->setEnabled(back);
    if (forwardBarButton_) forwardBarButton_->setEnabled(forward);
}

void BrowserViewController::backButtonTapped() {
    if (isTablet()) hideKeyBoard();
    if (frontWebView_) frontWebView_->goBack();
}

void BrowserViewController::forwardButtonTapped() {
    if (isTablet()) hideKeyBoard();
    if (frontWebView_) frontWebView_->goForward();
}

bool BrowserViewController::backButtonEnabled() const {
    if (backButton_) return backButton_->enabled();
    return backBarButton_ && backBarButton_->enabled();
}

bool BrowserViewController::forwardButtonEnabled() const {
    if (forwardButton_) return forwardButton_->enabled();
    return forwardBarButton_ && forwardBarButton_->enabled();
}

void BrowserViewController::takeBackForwardStates(BrowserWebView& page) {
    setBackForwardEnabled(page.canGoBack(), page.canGoForward());
}

void BrowserViewController::switchOffNetworkIndicatorWhenIdle() {
    // The network indicator turns off only when no tab is still loading; a single loading tab
    // keeps it on.
    for (const auto& page : webViewsArray_)
        if (page->browserTabItem() && page->browserTabItem()->loading()) return;
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
}

void BrowserViewController::browserWebViewDidFinishLoad(BrowserWebView& page) {
    // Only the front page's reports update the back and forward controls.
    if (&page == frontWebView_) takeBackForwardStates(page);
}

void BrowserViewController::browserWebViewDidMadeLoadingProgress(BrowserWebView& page, double) {
    if (&page == frontWebView_) takeBackForwardStates(page);
}

void BrowserViewController::browserWebPageDidStopLoading(BrowserWebView& page) {
    page.setCheckForDict(true);
    switchOffNetworkIndicatorWhenIdle();
}

void BrowserViewController::browserWebPageDidFinishLoading(BrowserWebView& page) {
    // A finished load does the same work as a stopped one, then refreshes back and forward for the
    // front page.
    browserWebPageDidStopLoading(page);
    if (&page == frontWebView_) takeBackForwardStates(page);
}

// --- Sheets ---

void BrowserViewController::showActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet) {
    // A null sheet shows nothing.
    if (!sheet) return;
    try {
        const auto root = rootNavigationController();
        const std::shared_ptr<ui::View> rootView = root ? root->view() : nullptr;
        ui::TabBarController* tabs = tabBarController();
        const auto tabBar = tabs ? tabs->tabBar() : nullptr;
        // The phone tries the tab bar, then the root view, then the key window. The tablet tries
        // the root view, then the tab bar. If none is available, the error alert below is shown.
        if (!isTablet()) {
            sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
            if (tabBar) return sheet->showFromTabBar(tabBar);
            if (rootView) return sheet->showInView(rootView);
            if (const auto window = ui::Application::sharedApplication().keyWindow())
                return sheet->showInView(window);
        } else {
            if (rootView) return sheet->showInView(rootView);
            if (tabBar) return sheet->showFromTabBar(tabBar);
        }
        std::make_shared<ui::AlertView>(ui::localizedString("Error"),
                                        ui::localizedString("An error occurred"), nullptr,
                                        ui::localizedString("Ok"))
            ->show();
    } catch (const std::exception& exception) {
        // Any standard exception thrown while showing the sheet is reported in an error alert.
        showAnErrorOccurredAlert(exception.what());
    }
}

}  // namespace corvanella
