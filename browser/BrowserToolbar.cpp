// The browser screen's toolbar: home, full screen, bookmarks (with the history behind them),
// the page's actions, the tablet's Downloads popover, and the back and forward lists that a
// hold on those controls opens; the screens these present and what they report back.

#include "browser/BrowserViewController.h"
#include "browser/store/BookMarkManager.h"
#include "browser/store/BookMarksViewController.h"
#include "browser/store/EditBookMarksViewController.h"
#include "browser/store/HistoryItems.h"
#include "browser/store/HistoryViewController.h"
#include "core/names/SettingsKeys.h"
#include "core/util/UtilitiesManager.h"
#include "downloads/DownloadsManager.h"
#include "downloads/DownloadsViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationController.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The full-screen bar button's image name doubles as its state. The maximize image means the tab
// bar is showing and a tap hides it; the minimize image means the reverse.
constexpr const char* kMaximizeImage = "zoomout_icon.png";
constexpr const char* kMinimizeImage = "zoomin_icon.png";
// A press has to last one second before the back or forward list opens. The wide allowed movement
// keeps a finger that drifts during the hold from cancelling it.
constexpr double kHoldSeconds = 1.0;
constexpr double kHoldMovement = 1500;
// Seconds between closing the back/forward list and jumping to the chosen entry.
constexpr double kJumpDelay = 0.5;

// Builds a long-press recognizer with the hold settings above. The recognizer calls the action on
// every state change, so callers act only on Began.
std::shared_ptr<ui::LongPressGestureRecognizer> holdRecognizer(ui::GestureRecognizer::Action act) {
    auto hold = std::make_shared<ui::LongPressGestureRecognizer>(std::move(act));
    hold->setMinimumPressDuration(kHoldSeconds);
    hold->setAllowableMovement(kHoldMovement);
    return hold;
}

}  // namespace

// Needs the screen to be owned by a shared_ptr, because it casts the shared pointer that the
// responder base hands back.
std::shared_ptr<BrowserViewController> BrowserViewController::self() {
    return std::static_pointer_cast<BrowserViewController>(shared_from_this());
}

void BrowserViewController::loadToolbarControls() {
    // The actions capture only a weak pointer, so buttons and recognizers do not keep the screen
    // alive. Once the screen is gone, a tap does nothing.
    const std::weak_ptr<BrowserViewController> weak = self();
    // Turns a no-argument member function into a closure that locks the weak pointer and calls the
    // member only if the screen still exists.
    const auto onSelf = [weak](void (BrowserViewController::*action)()) {
        return [weak, action] {
            if (const auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    // Does the same for the hold handlers, wrapping each one in a recognizer made by
    // holdRecognizer.
    const auto hold = [weak](void (BrowserViewController::*action)(ui::GestureRecognizer&)) {
        return holdRecognizer([weak, action](ui::GestureRecognizer& recognizer) {
            if (const auto screen = weak.lock()) ((*screen).*action)(recognizer);
        });
    };
    // backButton_ exists only in the tablet layout. The tablet branch adds its own buttons to the
    // navigation bar; the phone branch builds bar items that viewDidLoad places in the bottom
    // toolbar.
    if (backButton_) {
        backButton_->addGestureRecognizer(hold(&BrowserViewController::backButtonTapAndHold));
        forwardButton_->addGestureRecognizer(hold(&BrowserViewController::forwardButtonTapAndHold));
        const auto control = [&](const char* label, double x,
                                 void (BrowserViewController::*act)()) {
            auto button =
                std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{{x, 24}, {36, 31}});
            button->setAccessibilityLabel(label);
            button->addTargetActionForControlEvents(
                this, [run = onSelf(act)](ui::Control&) { run(); }, ui::kControlEventTouchUpInside);
            navigationBarItem_->addSubview(button);
            return button;
        };
        // The buttons are laid out from the bar's current width, 40 points apart. For a width of
        // 1024 that puts Home at 864, Bookmarks at 904, Actions at 944 and Downloads at 984; each
        // is 36 wide, leaving 4 between them.
        const double right = navigationBarItem_->bounds().width();
        homeButton_ = control("Home", right - 160, &BrowserViewController::homeButtonTapped);
        bookmarksButton_ =
            control("Bookmarks", right - 120, &BrowserViewController::bookmarksButtonTapped);
        actionButton_ = control("Actions", right - 80, &BrowserViewController::actionButtonTapped);
        dViewButton_ = control("Downloads", right - 40, &BrowserViewController::dViewButtonTapped);
        // viewDidLoad creates the full-screen button without an action, so its tap handler is
        // attached here.
        reSizeButton_->addTargetActionForControlEvents(
            this,
            [run = onSelf(&BrowserViewController::reSizeBarButtonTapped)](ui::Control&) { run(); },
            ui::kControlEventTouchUpInside);
        return;
    }
    // Phone layout. These items are only created here; viewDidLoad adds them to the toolbar after
    // this returns.
    backBarButton_->addGestureRecognizer(hold(&BrowserViewController::backButtonTapAndHold));
    forwardBarButton_->addGestureRecognizer(hold(&BrowserViewController::forwardButtonTapAndHold));
    const auto item = [&](const char* image, const char* label,
                          void (BrowserViewController::*act)()) {
        auto button =
            ui::BarButtonItem::withImageName(image, ui::BarButtonItemStyle::Plain,
                                             [run = onSelf(act)](ui::BarButtonItem&) { run(); });
        button->setAccessibilityLabel(label);
        return button;
    };
    homeBarButton_ = item("home.png", "Home", &BrowserViewController::homeButtonTapped);
    bookmarksBarButton_ =
        item("bookmarks.png", "Bookmarks", &BrowserViewController::bookmarksButtonTapped);
    actionBarButton_ = item("action.png", "Actions", &BrowserViewController::actionButtonTapped);
    // The phone's full-screen bar item was also created without an action, and it gets one here.
    reSizeBarButton_->setAction([run = onSelf(&BrowserViewController::reSizeBarButtonTapped)](
                                    ui::BarButtonItem&) { run(); });
}

// --- Home and full screen ---

void BrowserViewController::homeButtonTapped() {
    if (isTablet()) hideKeyBoard();
    // Loads the home-page string saved in the user defaults.
    viewStringMode1(fnd::UserDefaults::standardUserDefaults().stringForKey(kHomePageKey));
}

void BrowserViewController::reSizeBarButtonTapped() {
    auto& application = ui::Application::sharedApplication();
    if (reSizeButton_) {
        // On the tablet, the button's selected state means full screen. Turning it on hides both
        // the tab bar and the status bar; turning it off shows them again.
        const bool on = !reSizeButton_->selected();
        reSizeButton_->setSelected(on);
        showTabBar(!on);
        application.setStatusBarHiddenWithAnimation(on, ui::StatusBarAnimation::Fade);
        return;
    }
    if (!reSizeBarButton_) return;
    // On the phone, the current image decides the step. An image that matches neither name leaves
    // everything as it is.
    if (reSizeBarButton_->imageName() == kMaximizeImage) {
        reSizeBarButton_->setImageName(kMinimizeImage);
        showTabBar(false);
        application.setStatusBarHiddenWithAnimation(true, ui::StatusBarAnimation::Fade);
    } else if (reSizeBarButton_->imageName() == kMinimizeImage) {
        reSizeBarButton_->setImageName(kMaximizeImage);
        showTabBar(true);
        application.setStatusBarHiddenWithAnimation(false, ui::StatusBarAnimation::Fade);
    }
}

// --- Presenting ---

void BrowserViewController::presentFromControl(
    const std::shared_ptr<ui::PopoverController>& popover, ui::View* control) {
    // Anchors the popover to the control's bounds, converted into the screen's view. Without a
    // control, the anchor is a zero rect at the origin.
    ui::Rect anchor =
        control ? control->convertRectToView(control->bounds(), view().get()) : ui::Rect{};
    // Shifts the anchor down by the status bar height, which viewDidLoad sets to 20 or 0.
    anchor.origin.y += statusBarHeight_;
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
        anchor, view(), ui::kPopoverArrowDirectionUp, true);
}

// --- Back and forward lists ---

void BrowserViewController::backButtonTapAndHold(ui::GestureRecognizer& recognizer) {
    // Acts only on Began, so one hold opens exactly one list.
    if (recognizer.state() == ui::GestureRecognizerState::Began) showBackForwardList(true);
}

void BrowserViewController::forwardButtonTapAndHold(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureRecognizerState::Began) showBackForwardList(false);
}

void BrowserViewController::showBackForwardList(bool back) {
    // With no front page, or a current index outside the list, nothing opens.
    if (!frontWebView_) return;
    const auto list = frontWebView_->getBackForwardList();
    const auto& items = list.items;
    const long current = list.currentIndex;
    if (current < 0 || current >= static_cast<long>(items.size())) return;
    std::vector<platform::web::BackForwardItem> direction;
    // Back takes the entries before the current one and forward takes those after it, both in list
    // order. For 5 entries with current 2, back gets 0 and 1, and forward gets 3 and 4.
    if (back)
        direction.assign(items.begin(), items.begin() + current);
    else
        direction.assign(items.begin() + current + 1, items.end());
    // With nothing in that direction, for example holding back on the first page, no list is
    // shown.
    if (direction.empty()) return;
    // On the phone both tablet buttons are null, so the control is null. The phone path presents
    // modally and never uses it.
    ui::View* control = back ? static_cast<ui::View*>(backButton_.get()) : forwardButton_.get();
    showBackForwardListViewControllerWithItems(std::move(direction), control);
}

void BrowserViewController::showBackForwardListViewControllerWithItems(
    std::vector<platform::web::BackForwardItem> items, ui::View* control) {
    auto list = std::make_shared<BackForwardListViewController>();
    list->setDelegate(self());
    list->setItemsArray(std::move(items));
    auto navigation = std::make_shared<ui::NavigationController>(list);
    // The phone presents the list modally and returns before any popover is built.
    if (!isTablet()) return presentModally(navigation);
    hideKeyBoard();
    // The popover is kept in a member so that popoverControllerDidDismissPopover can recognise it
    // and release it.
    backForwardListPopoverController_ = std::make_shared<ui::PopoverController>(navigation);
    backForwardListPopoverController_->setDelegate(this);
    presentFromControl(backForwardListPopoverController_, control);
}

void BrowserViewController::backForwardListViewControllerItemSelected(
    BackForwardListViewController& list, const platform::web::BackForwardItem& item) {
    // The list stays alive until the jump, which comes after it closed.
    const auto shown = std::static_pointer_cast<ui::ViewController>(list.shared_from_this());
    if (isTablet()) {
        // Moving the popover out clears the member before dismissing it, so no stale popover stays
        // referenced after a pick.
        if (const auto popover = std::move(backForwardListPopoverController_))
            popover->dismissPopoverAnimated(true);
    } else if (auto* presenter = list.navigationController()
                                     ? list.navigationController()->presentingViewController()
                                     : nullptr) {
        // On the phone, whoever presented the list's navigation controller dismisses it.
        presenter->dismissViewControllerAnimatedCompletion(true);
    }
    // The jump runs kJumpDelay seconds later, on whichever page is front at that moment. If the
    // screen or its front page is gone by then, the jump is skipped.
    after("goToWebViewBackForwardItem:", kJumpDelay, [item, shown](BrowserViewController& screen) {
        (void)shown;
        if (screen.frontWebView_) screen.frontWebView_->goToWebViewBackForwardItem(item);
    });
}

// --- Bookmarks and history ---

void BrowserViewController::bookmarksButtonTapped() {
    auto list = std::make_shared<BookMarksViewController>();
    list->setDelegate(self());
    // The history row lets the user reach the history screen from the bookmarks list.
    list->setCanShowHistoryRow(true);
    list->setNavBartitle(ui::localizedString("Bookmarks"));
    // The list shows the bookmarks as they stand when the button is tapped.
    list->setItemsArray(BookMarkManager::sharedManager().bookMarkItemsArray());
    auto navigation = std::make_shared<ui::NavigationController>(list);
    if (!isTablet()) return presentModally(navigation);
    hideKeyBoard();
    // Loads the list's view so that the reload which follows fills it before the popover appears.
    list->view();
    list->reload();
    bookmarksPopoverController_ = std::make_shared<ui::PopoverController>(navigation);
    bookmarksPopoverController_->setDelegate(this);
    presentFromControl(bookmarksPopoverController_, bookmarksButton_.get());
}

// Called after a pick from either the bookmarks list or the history screen reached through it. On
// the tablet, the popover is cleared and dismissed.
void BrowserViewController::closeBookmarkScreens() {
    if (isTablet()) {
        if (const auto popover = std::move(bookmarksPopoverController_))
            popover->dismissPopoverAnimated(true);
        return;
    }
    // On the phone, the root navigation controller dismisses whatever it is presenting.
    if (const auto root = rootNavigationController(); root && root->presentedViewController())
        root->dismissViewControllerAnimatedCompletion(true);
}

void BrowserViewController::BookMarksViewControllerBookMarkSelected(
    BookMarksViewController&, const std::shared_ptr<BookMarkItem>& bookmark) {
    closeBookmarkScreens();
    // A null bookmark still closes the screens but loads nothing.
    if (bookmark) viewStringMode1(bookmark->link());
}

void BrowserViewController::HistoryViewControllerHistoryItemSelected(
    HistoryViewController&, const std::shared_ptr<HistoryItem>& entry) {
    closeBookmarkScreens();
    if (entry) viewStringMode1(entry->link());
}

void BrowserViewController::presentAddBookmarkEditor() {
    const std::string address = navigationBarItem_ ? navigationBarItem_->fullUrlString() : "";
    // With no address in the bar, no editor opens.
    if (address.empty()) return;
    auto item = std::make_shared<BookMarkItem>();
    // The page title becomes the default name. Without a front page, the name is left unset.
    if (frontWebView_)
        item->setName(frontWebView_->stringByEvaluatingJavaScriptFromString("document.title"));
    item->setLink(address);
    auto editor = std::make_shared<EditBookMarksViewController>();
    editor->setDelegate(self());
    editor->setIsAddNewBookMarkFlag(true);
    editor->setIsNewFolderFlag(false);
    editor->setPathFolderItem(item->parentFolder());
    editor->setItem(item);
    auto navigation = std::make_shared<ui::NavigationController>(editor);
    // Form sheet keeps the editor sized as a sheet on the tablet instead of covering the whole
    // screen.
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    presentModally(navigation);
}

void BrowserViewController::EditBookMarksViewControllerBookMarkItemSelected(
    EditBookMarksViewController& editor, const std::shared_ptr<BookMarkItem>&) {
    auto* navigation = editor.navigationController();
    // Closes the editor through its presenter once it reports a save. Without a navigation
    // controller or a presenter, nothing is dismissed.
    if (auto* presenter = navigation ? navigation->presentingViewController() : nullptr)
        presenter->dismissViewControllerAnimatedCompletion(true);
}

// --- Downloads popover ---

void BrowserViewController::dViewButtonTapped() {
    hideKeyBoard();
    // The downloads popover is built on the first tap and then kept, so later taps reuse it.
    if (!downloadsPopoverController_) {
        const auto& downloads = DownloadsManager::sharedManager().downloadsViewController();
        // Without a downloads screen from the manager, nothing is shown.
        if (!downloads) return;
        downloads->view();
        std::shared_ptr<ui::ViewController> content = downloads;
        // If the downloads screen sits in a navigation controller, the popover shows that
        // controller, so its bar comes along.
        if (auto* navigation = downloads->navigationController())
            content = std::static_pointer_cast<ui::ViewController>(navigation->shared_from_this());
        downloadsPopoverController_ = std::make_shared<ui::PopoverController>(content);
        downloadsPopoverController_->setDelegate(this);
        // The downloads screen is handed the same popover it is shown in.
        downloads->setPopoverController(downloadsPopoverController_);
    }
    presentFromControl(downloadsPopoverController_, dViewButton_.get());
}

// --- Popovers ---

void BrowserViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
    // The bookmarks and back/forward popovers are built for each showing and released here. The
    // downloads and suggestion popovers are kept.
    if (bookmarksPopoverController_.get() == &popover) bookmarksPopoverController_.reset();
    if (backForwardListPopoverController_.get() == &popover)
        backForwardListPopoverController_.reset();
    // A finger outside the suggestion list closes the bar it belongs to.
    if (suggestionPopoverController_.get() == &popover) hideKeyBoard();
}

void BrowserViewController::dismissPopoversForBackground() {
    if (downloadsPopoverController_) downloadsPopoverController_->dismissPopoverAnimated(false);
    if (suggestionPopoverController_) suggestionPopoverController_->dismissPopoverAnimated(false);
    // Moving each of the two per-use popovers out clears its member before it is dismissed without
    // animation. The downloads and suggestion popovers are dismissed but kept.
    for (auto* popover : {&bookmarksPopoverController_, &backForwardListPopoverController_})
        if (const auto shown = std::move(*popover)) shown->dismissPopoverAnimated(false);
}

}  // namespace corvanella
