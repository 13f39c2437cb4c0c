#pragma once
// The browser tab: one screen that hosts every open web page. It keeps one page view per tab of
// the tab strip, in the strip's order, shows the page of the selected tab (the front page view)
// and lays the page area out for phone and tablet. It turns what a person types, or another
// screen hands it, into a page load or a web search, registers the browser identity that pages
// and downloads present, saves the open tabs when the application goes to the background and
// reopens them at the next start, and asks what to do with every file a page offers, handing
// downloads to the download engine through the add-download dialog. One instance for the life
// of the process. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "browser/BackForwardListViewController.h"
#include "browser/BrowserNavigationItem.h"
#include "browser/BrowserTabsController.h"
#include "browser/BrowserWebView.h"
#include "browser/SearchKeyWordManager.h"
#include "browser/store/BookMarkScreensDelegate.h"
#include "browser/store/HistoryItems.h"
#include "core/hooks/MainTabBar.h"
#include "core/views/VLCRTapView.h"
#include "downloads/AddDViewController.h"
#include "downloads/URLCacheConnection.h"
#include "platform/services/PrintInteractionController.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/PopoverController.h"
#include "platform/uikit/SearchDisplayController.h"
#include "platform/uikit/TableViewDataSource.h"
#include "platform/uikit/ViewController.h"

namespace platform::fnd {
struct Notification;
}
namespace platform::fnd {
class Thread;
}
namespace platform::ui {
class Application;
class Label;
class SegmentedControl;
class BarButtonItem;
class Button;
class GestureRecognizer;
class Image;
class NavigationController;
class Toolbar;
}  // namespace platform::ui

namespace corvanella {

class BadgeIconView;
class DownloadsViewController;
class ShareItem;

class BrowserViewController : public platform::ui::ViewController,
                              public GlobalMusicPlayerViewDecrement,
                              public BrowserTabsControllerDelegate,
                              public BrowserWebViewDelegate,
                              public BrowserNavigationItemDelegate,
                              public AddDViewControllerDelegate,
                              public URLCacheConnectionDelegate,
                              public platform::ui::ActionSheetDelegate,
                              public BookMarkScreensDelegate,
                              public BackForwardListViewControllerDelegate,
                              public platform::ui::PopoverControllerDelegate,
                              public platform::services::PrintInteractionControllerDelegate,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate,
                              public platform::ui::SearchDisplayDelegate,
                              public VLCRTapViewDelegate,
                              public SearchKeyWordManagerDelegate {
  public:
    // The two download entries of the file sheets: with the server's name, with a typed name.
    static constexpr const char* kDownloadEntry = "Download";
    static constexpr const char* kDownloadAsEntry = "Download As";
    // The download button of a movie a page plays.
    static constexpr const char* kMovieDownloadButtonTitle = "Download Movie";
    // The query parameter that the program's own store links carry.
    static constexpr const char* kStoreLinkMarker = "&ct=corvanella";

    BrowserViewController();
    ~BrowserViewController() override;

    // Made from the main interface file: the screen starts observing the other screens.
    void awakeFromNib() override;

    // --- The shell's calls ---
    void applicationDidEnterBackground(platform::ui::Application& application);
    bool isTabBarHidden() const;
    void showTabBar(bool show);
    double decrementValueForGlobalMusicPlayerView() const override;
    // Presents the add-download dialog; not owned.
    void setRootNavigationController(std::weak_ptr<platform::ui::NavigationController> controller) {
        rootNavigationController_ = std::move(controller);
    }

    // --- Opening pages ---
    // A typed string in the current tab: an address (given "http://" when it has a dot but no
    // scheme) or else a web search.
    void viewStringMode1(const std::optional<std::string>& text);
    // An address in a new tab after the selected one (an empty tab without one); answers its
    // index.
    long viewStringMode2(const std::optional<std::string>& url);
    // A web search in the current tab with the chosen engine.
    void viewStringMode3(const std::optional<std::string>& text);
    // The search address for `text` (already prepared for a query) with engine 0-3; none for
    // any other engine.
    static std::optional<std::string> webSearchAddress(long engine, bool tablet,
                                                       const std::string& query);
    void openExternalURLAfterDelay(const std::string& url);
    // Registers the browser identity and, when pages are open, saves and closes them all so that
    // the next appearance reopens them with the new identity.
    void updateUserAgentNotification();
    void disableAppstoreAlertNotification();

    // --- Saved tabs ---
    void loadPreviouslyOpenedTabs();
    void copyTabURLsToUserDefaults();

    // --- Screen operations ---
    void hideKeyBoard();
    // The back and forward controls: the front page goes one step.
    void backButtonTapped();
    void forwardButtonTapped();

    // --- The toolbar's other controls and the screens they present ---
    // A hold on back or forward: the pages of that direction, when there are any.
    void backButtonTapAndHold(platform::ui::GestureRecognizer& recognizer);
    void forwardButtonTapAndHold(platform::ui::GestureRecognizer& recognizer);
    void showBackForwardListViewControllerWithItems(
        std::vector<platform::web::BackForwardItem> items, platform::ui::View* control);
    void homeButtonTapped();
    // Full screen on or off: the tab bar and the status bar go away or come back.
    void reSizeBarButtonTapped();
    void bookmarksButtonTapped();
    // The tablet's Downloads screen in a popover, made once.
    void dViewButtonTapped();
    // The page-action sheet: home page, bookmark, save, share, print (and automatic renaming of
    // downloads where that is offered).
    void actionButtonTapped();
    // The bookmark editor for the page in front, when it has an address.
    void presentAddBookmarkEditor();
    const std::shared_ptr<platform::ui::PopoverController>& bookmarksPopoverController() const {
        return bookmarksPopoverController_;
    }
    const std::shared_ptr<platform::ui::PopoverController>& backForwardListPopoverController()
        const {
        return backForwardListPopoverController_;
    }
    const std::shared_ptr<platform::ui::PopoverController>& downloadsPopoverController() const {
        return downloadsPopoverController_;
    }
    // Shows a sheet of the browser where the device shows sheets.
    void showActionSheet(const std::shared_ptr<platform::ui::ActionSheet>& sheet);
    bool shouldAutorotateToInterfaceOrientation(
        platform::ui::InterfaceOrientation orientation) const override;
    void shouldAutorotateToInterfaceOrientationAfterDelay();

    // --- Files a page offers ---
    // One choice of a sheet or menu: "Open", "Copy", the download entries, "Save Current
    // Page", "Open in New Tab", "Cancel", ... The pending addresses are cleared afterwards.
    void actionSheetActionForButtonTitleHtmlElementDict(const std::string& title,
                                                        const platform::fnd::Value& element);
    void saveCurrentPage();

    // --- Movies a page plays ---
    // Starts observing the movies the platform's player takes over from pages.
    void testMethod6();
    // The player's report of a movie it took over.
    void testMethod5(const platform::fnd::Notification& notification);
    // Takes a caught movie's address: the download button is offered and a prompt comes up.
    void testMethod3(const std::optional<std::string>& address);
    // Decides on the prompt for the caught movie.
    void testMethod();
    // The prompt for the caught movie.
    void testMethod2();
    // The movie download button: a probe transfer for the caught movie.
    void dmButtonTapped();
    const std::shared_ptr<platform::ui::Button>& dmButton() const { return dmButton_; }
    const std::optional<std::string>& caughtMovieAddress() const { return caughtMovieAddress_; }
    // The probe's first response becomes a queued download.
    bool URLCacheConnectionConnectionDidReceiveResponse(
        URLCacheConnection& transfer, platform::fnd::URLConnection& connection,
        const platform::fnd::URLResponse& response) override;
    void connectionDidFailWithDownloadItem(URLCacheConnection* transfer,
                                           const std::shared_ptr<DownloadItem>& item) override;

    // --- Page actions and link menus ---
    // A long press on the page: the link menu for the element under it.
    void browserWebViewHasArrayDocumentTouchPoint(BrowserWebView& page,
                                                  const std::vector<platform::ui::Point>& points,
                                                  platform::ui::Point documentPoint) override;
    void makeChangesAt(const std::vector<platform::ui::Point>& points);
    // The element's image from the bytes the page loaded; none without them.
    std::shared_ptr<platform::ui::Image> getImageFromHTMLDictionary(
        const platform::fnd::Value& element);
    std::string getAlternateTextForCurrentTag(bool unused);
    platform::ui::Point point1() const { return point1_; }
    void printInteractionControllerDidDismissPrinterOptions(
        platform::services::PrintInteractionController&) override {}
    // The text-selection menu's "Share": offered while the front page has a selection, it shares
    // the selected text.
    bool canBecomeFirstResponder() const override { return true; }
    bool respondsToAction(const std::string& action) const override;
    bool canPerformActionWithSender(const std::string& action,
                                    platform::fnd::Object* sender) override;
    void performActionWithSender(const std::string& action, platform::fnd::Object* sender) override;
    void shareMenuItemTapped();

    // --- View life ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // --- What the screen shows ---
    const std::shared_ptr<BrowserNavigationItem>& navigationBarItem() const {
        return navigationBarItem_;
    }
    const std::shared_ptr<BrowserTabsController>& browserTabsController() const {
        return browserTabsController_;
    }
    const std::vector<std::shared_ptr<BrowserWebView>>& webViewsArray() const {
        return webViewsArray_;
    }
    // The page view of the selected tab; none while no tab exists.
    BrowserWebView* frontWebView() const { return frontWebView_; }
    const std::shared_ptr<platform::ui::Toolbar>& bottomToolBar() const { return bottomToolBar_; }
    const std::shared_ptr<platform::ui::ActionSheet>& actionSheet() const { return actionSheet_; }
    bool backButtonEnabled() const;
    bool forwardButtonEnabled() const;
    bool fullScreenControlEnabled() const;
    bool appJustStartedFlag() const { return appJustStartedFlag_; }
    bool isViewVisibleFlag() const { return isViewVisibleFlag_; }
    double statusBarHeight() const { return statusBarHeight_; }

    // --- The tab strip's reports ---
    void browserTabControllerNewTabCreatedAtIndexWithURString(
        BrowserTabsController& strip, long index, const std::optional<std::string>& url) override;
    void browserTabControllerTabSelectedAtIndex(BrowserTabsController& strip, long index) override;
    void browserTabControllerTabClosedAtIndex(BrowserTabsController& strip, long index) override;
    bool respondsToTabExchanged() const override { return true; }
    void browserTabControllerTabExchangedAtIndexWithTabAtIndex(BrowserTabsController& strip,
                                                               long from, long to) override;

    // --- The page views' reports ---
    bool browserWebViewShouldStartLoadWithRequestNavigationType(
        BrowserWebView& page, const platform::fnd::URLRequest& request,
        platform::web::NavigationType type) override;
    void browserWebViewDidFinishLoad(BrowserWebView& page) override;
    void browserWebViewDidMadeLoadingProgress(BrowserWebView& page, double progress) override;
    void browserWebPageDidStopLoading(BrowserWebView& page) override;
    void browserWebPageDidFinishLoading(BrowserWebView& page) override;
    void browserWebViewNeedsActionWithMIMEType(BrowserWebView& page,
                                               const std::optional<std::string>& mimeType) override;
    // A page asked for a new window: blocked, opened in a new tab or asked about.
    void browserWebViewWillReloadWithUrl(BrowserWebView& page, const std::string& address) override;

    // --- The address and search bar's reports ---
    void stopLoadingForBrowserNavigationItem(BrowserNavigationItem& bar) override;
    void browserNavigationItemAddressBarStateChanged(BrowserNavigationItem& bar,
                                                     bool active) override;
    void browserNavigationItemSearchBarStateChanged(BrowserNavigationItem& bar,
                                                    bool active) override;
    bool browserNavigationItemTextFieldShouldChangeCharactersInRangeReplacementString(
        BrowserNavigationItem& bar, VLCRTextField& field, platform::ui::TextRange range,
        const std::string& replacement) override;
    void browserNavigationItemGotoUrl(BrowserNavigationItem& bar, const std::string& text) override;
    void browserNavigationItemSearchString(BrowserNavigationItem& bar,
                                           const std::string& text) override;
    void addressBarRefreshButtonTappedForBrowserNavigationItem(BrowserNavigationItem& bar) override;
    void addressBarStopButtonTappedForBrowserNavigationItem(BrowserNavigationItem& bar) override;
    void cancelButtonTappedForBrowserNavigationItem(BrowserNavigationItem&) override {}

    // --- The add-download dialog and the sheets ---
    bool respondsToAddDViewControllerWithDownloadItem() const override { return true; }
    void addDViewControllerWithDownloadItem(AddDViewController& dialog,
                                            const std::shared_ptr<DownloadItem>& item) override;
    void addDViewControllerCancelled(AddDViewController& dialog) override;
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet,
                                              long buttonIndex) override;

    // --- The bookmark, history and back/forward screens ---
    void BookMarksViewControllerBookMarkSelected(
        BookMarksViewController& screen, const std::shared_ptr<BookMarkItem>& bookmark) override;
    void HistoryViewControllerHistoryItemSelected(
        HistoryViewController& screen, const std::shared_ptr<HistoryItem>& entry) override;
    void EditBookMarksViewControllerBookMarkItemSelected(
        EditBookMarksViewController& editor,
        const std::shared_ptr<BookMarkItem>& bookmark) override;
    void backForwardListViewControllerItemSelected(
        BackForwardListViewController& list, const platform::web::BackForwardItem& item) override;
    bool popoverControllerShouldDismissPopover(platform::ui::PopoverController&) override {
        return true;
    }
    void popoverControllerDidDismissPopover(platform::ui::PopoverController& popover) override;

    // --- The suggestion list under the bars ---
    // A row: a suggestion while the search bar is active, a history match while the address bar
    // is.
    using KeyWordRow = std::variant<std::string, HistoryItem>;
    const std::vector<KeyWordRow>& keyWordsArray() const { return keyWordsArray_; }
    void searchForKeyWord();
    void searchForHistoryItem();
    // The phone's list: the results table of this search display.
    platform::ui::SearchDisplayController* searchDisplayController() const {
        return searchDisplayController_.get();
    }
    // The tablet's list, in a popover under the bar, with a tap view over the page.
    const std::shared_ptr<platform::ui::TableView>& searchTableView() const {
        return searchTableView_;
    }
    const std::shared_ptr<platform::ui::PopoverController>& suggestionPopoverController() const {
        return suggestionPopoverController_;
    }
    const std::shared_ptr<VLCRTapView>& searchTapView() const { return searchTapView_; }
    void addSearchTapViewWithAnimation(bool animated);
    void removeSearchTapViewWithAnimation(bool animated);

    void searchKeyWordRepliedWithArrayForKeyword(const std::vector<std::string>& array,
                                                 const std::string& keyword) override;
    void searchKeyWordRepliedFailedWithErrorWithTag(
        const platform::fnd::Error&, const std::optional<std::string>& keyword) override;
    bool searchDisplayControllerShouldReloadTableForSearchString(
        platform::ui::SearchDisplayController& controller, const std::string& text) override;
    void searchDisplayControllerWillEndSearch(
        platform::ui::SearchDisplayController& controller) override;

    std::size_t numberOfSectionsInTableView(platform::ui::TableView& table) override;
    std::size_t tableViewNumberOfRowsInSection(platform::ui::TableView& table,
                                               std::size_t section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView& table,
                                                                std::size_t section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                          const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&,
                                        const platform::ui::IndexPath&) override {
        return false;
    }

    void vlcrTapViewSingleTapped(VLCRTapView& view) override;

    // --- Find in page ---
    bool viewStringFlag() const { return viewStringFlag_; }
    // Find the search bar's text in the front page (the list's "Find" row).
    void findSearchTextInPage();
    void searchControlsSegmentedControlValueChanged(platform::ui::SegmentedControl& sender);
    void searchDoneButtonTapped();
    const std::shared_ptr<platform::ui::Toolbar>& serachStringOnWebToolBar() const {
        return serachStringOnWebToolBar_;
    }
    const std::shared_ptr<platform::ui::Label>& searchLabel() const { return searchLabel_; }
    const std::shared_ptr<platform::ui::SegmentedControl>& searchControlsSegmentedControl() const {
        return searchControlsSegmentedControl_;
    }
    void browserWebViewDidStartLoad(BrowserWebView& page) override;
    void browserWebViewLoadStartLoad(BrowserWebView& page) override;

  private:
    bool isTablet() const;
    MainTabBar* mainTabBarController() const;
    std::shared_ptr<platform::ui::NavigationController> rootNavigationController() const;
    void after(const std::string& name, double seconds,
               std::function<void(BrowserViewController&)> step);
    bool fullScreenAllowed() const;
    void setBackForwardEnabled(bool back, bool forward);
    void takeBackForwardStates(BrowserWebView& page);
    void switchOffNetworkIndicatorWhenIdle();
    void makeFrontWebView(BrowserWebView* page);
    std::shared_ptr<BrowserWebView> pageViewFor(const BrowserWebView* page) const;
    void searchSongInfo(const platform::fnd::Notification& notification);
    void openExternalURL(const platform::fnd::Notification& notification);
    void loadFullScreenControls();
    // The toolbar's controls beside back, forward and full screen, and the holds on both.
    void loadToolbarControls();
    void showBackForwardList(bool back);
    void closeBookmarkScreens();
    void dismissPopoversForBackground();
    void presentFromControl(const std::shared_ptr<platform::ui::PopoverController>& popover,
                            platform::ui::View* control);
    std::shared_ptr<BrowserViewController> self();
    platform::ui::Rect pageFrame();

    // Files a page offers.
    void dismissCurrentSheet();
    void presentAddDownloadDialog(BrowserWebView& page, bool withName);
    void presentModally(const std::shared_ptr<platform::ui::ViewController>& controller);
    void dismissDialogOnTablet();
    void forgetPendingFile(bool stopWithBar);
    void startDownloadUnlessMovieRuns(const std::shared_ptr<DownloadItem>& item);
    void storeLinkAlert(BrowserWebView& page, const std::string& url);
    void popupAlert(BrowserWebView& page, const std::string& absolute);
    void openOutsideAfterDelay(const std::string& url);
    void loadMovieDownloadButton();
    void layMovieDownloadButton();
    // The caught movie belongs to the page that plays it: another page in front takes the
    // button and a due prompt away.
    void takeMovieDownloadButtonAway();
    bool frontPagePlaysMovie(const std::string& address);
    // Whether a download of the movie at `address`, started from its prompt or its button, is
    // under way: its probe waits for the first response, or its item is in the Downloads list
    // unfinished. One movie is never downloaded twice at once.
    bool movieDownloadRuns(const std::string& address) const;
    // A download the browser starts for the caught movie is that movie's download.
    void keepMovieDownload(const std::string& address, const std::shared_ptr<DownloadItem>& item);
    // The button shows the caught movie's download as under way (selected) while it runs.
    void showMovieDownloadState();

    // Page actions and link menus.
    struct LinkMenu {
        std::string title;
        platform::fnd::Value element;
        bool hasLink = false;
        bool hasImage = false;
        std::string chosen;  // the first menu's choice, while the second menu asks
        std::shared_ptr<platform::ui::View> view;
        std::optional<platform::ui::Rect> rect;
    };
    using LinkMenuChoice =
        std::function<void(BrowserViewController&, LinkMenu&, const std::string& chosen)>;
    void showLinkMenu(LinkMenu menu, std::vector<std::string> entries, LinkMenuChoice choice);
    void linkMenuFirstChoice(LinkMenu& menu, const std::string& chosen);
    void showLinkOrImageSelectionSheetForActions(const LinkMenu& menu);
    void linkMenuSecondChoice(const LinkMenu& menu, const std::string& which);
    void shareItem(ShareItem item);
    void installShareMenuItem();
    std::string frontSelection();
    void printPage(BrowserWebView& page);
    // The suggestion list.
    void loadSuggestionList();
    void browserNavigationItemBarStateChanged(bool active, bool searchBar);
    platform::ui::TableView* activeSuggestionTable() const;
    void reloadSuggestionTable();
    void startHistorySearch(const std::string& text);
    void showSuggestionPopoverIfRows(std::size_t rows);
    void removeSearchTapViewAnimationCompleted();
    // Find in page.
    void loadFindToolbar();
    void setSearchResultText(int index);
    void exchangeToolbarItems();

    std::weak_ptr<platform::ui::NavigationController> rootNavigationController_;
    std::shared_ptr<BrowserNavigationItem> navigationBarItem_;
    std::shared_ptr<BrowserTabsController> browserTabsController_;
    std::vector<std::shared_ptr<BrowserWebView>> webViewsArray_;
    BrowserWebView* frontWebView_ = nullptr;
    std::shared_ptr<platform::ui::Toolbar> bottomToolBar_;
    // Back, forward and full screen: bar items in the phone's toolbar, buttons on the tablet.
    std::shared_ptr<platform::ui::BarButtonItem> backBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> forwardBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> reSizeBarButton_;
    std::shared_ptr<platform::ui::Button> backButton_;
    std::shared_ptr<platform::ui::Button> forwardButton_;
    std::shared_ptr<platform::ui::Button> reSizeButton_;
    std::shared_ptr<platform::ui::ActionSheet> actionSheet_;
    std::shared_ptr<platform::ui::BarButtonItem> homeBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> bookmarksBarButton_;
    std::shared_ptr<platform::ui::BarButtonItem> actionBarButton_;
    std::shared_ptr<platform::ui::Button> homeButton_;
    std::shared_ptr<platform::ui::Button> bookmarksButton_;
    std::shared_ptr<platform::ui::Button> actionButton_;
    std::shared_ptr<platform::ui::Button> dViewButton_;
    // Handed to the download manager, which keeps it; hidden from the start.
    std::shared_ptr<BadgeIconView> badgeIconView_;
    std::shared_ptr<platform::ui::PopoverController> bookmarksPopoverController_;
    std::shared_ptr<platform::ui::PopoverController> backForwardListPopoverController_;
    std::shared_ptr<platform::ui::PopoverController> downloadsPopoverController_;
    // The movie the platform's player took over last, its download button, whether a prompt for
    // it is due, and the probe until its first response.
    std::shared_ptr<platform::ui::Button> dmButton_;
    std::optional<std::string> caughtMovieAddress_;
    bool movieDialogPending_ = false;
    std::shared_ptr<URLCacheConnection> movieProbe_;
    std::string movieProbeAddress_;
    // The downloads started for caught movies, by the address the download engine fetches.
    std::map<std::string, std::weak_ptr<DownloadItem>> movieDownloads_;
    // Pages whose pop-up question is on screen (compared only, never followed).
    std::vector<const BrowserWebView*> popupAskingPages_;
    std::vector<KeyWordRow> keyWordsArray_;
    std::shared_ptr<platform::fnd::Thread> searchHistoryItemThread_;
    bool isEndingSearchFlag_ = false;
    std::shared_ptr<platform::ui::SearchBar> searchDisplayBar_;
    std::unique_ptr<platform::ui::SearchDisplayController> searchDisplayController_;
    std::shared_ptr<platform::ui::TableView> searchTableView_;
    std::shared_ptr<platform::ui::PopoverController> suggestionPopoverController_;
    std::shared_ptr<VLCRTapView> searchTapView_;
    bool viewStringFlag_ = false;
    std::shared_ptr<platform::ui::Toolbar> serachStringOnWebToolBar_;
    std::shared_ptr<platform::ui::Label> searchLabel_;
    std::shared_ptr<platform::ui::SegmentedControl> searchControlsSegmentedControl_;
    bool appJustStartedFlag_ = false;
    bool isViewVisibleFlag_ = false;
    double statusBarHeight_ = 0;
    platform::ui::Point point1_{};
    mutable platform::ui::InterfaceOrientation currentOrientation_ =
        platform::ui::InterfaceOrientation::Portrait;
};

}  // namespace corvanella
