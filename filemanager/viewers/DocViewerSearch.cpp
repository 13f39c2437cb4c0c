// The document viewer's text search: the search text bar lies over the bottom of the page while
// the text is typed (it holds the keyboard for half a second against the sheet that brought it),
// Search counts and marks the text with the application's find script and highlights the first
// match, and the search controls bar steps through the matches until Done or a single tap.

#include "core/util/PageFind.h"
#include "core/util/UtilitiesManager.h"
#include "core/views/VLCRTapView.h"
#include "filemanager/viewers/DocViewerViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Height shared by the search text bar and the search controls bar.
constexpr double kSearchBarHeight = 44;
constexpr double kSearchFieldWidth = 180;
// How long after editing begins the field takes back a keyboard that was dismissed.
constexpr double kKeyboardHoldTime = 0.5;
// Pause before the field takes the keyboard back.
constexpr double kKeyboardRetakeDelay = 0.1;
constexpr double kControlsFade = 0.3;
// How long a single tap waits before acting, so that a second tap can cancel it.
constexpr double kSingleTapDelay = 0.25;
// Index of the Previous segment; any other index steps forward.
constexpr long kPreviousSegment = 0;

}  // namespace

// Builds both bars once. The controls bar starts hidden, and the flag is raised so that the first
// begin-editing starts the keyboard hold.
void DocViewerViewController::loadSearchBars() {
    const double width = view()->bounds().width();
    searchTextField_ = std::make_shared<ui::TextField>(ui::Rect{{0, 0}, {kSearchFieldWidth, 31}});
    searchTextField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    // Named apart from the bar's Search button.
    searchTextField_->setAccessibilityLabel("Search text");
    searchTextField_->setReturnKeyType(ui::ReturnKeyType::Search);
    searchTextField_->setDelegate(this);
    searchTextToolBar_ = std::make_shared<ui::Toolbar>(ui::Rect{{0, 0}, {width, kSearchBarHeight}});
    searchTextToolBar_->setItems(
        {ui::BarButtonItem::withCustomView(searchTextField_),
         ui::BarButtonItem::withTitle("Search", ui::BarButtonItemStyle::Bordered,
                                      [this](ui::BarButtonItem&) { searchTextBarButtonTapped(); }),
         ui::BarButtonItem::withSystemItem(
             ui::BarButtonSystemItem::Done,
             [this](ui::BarButtonItem&) { searchTextDoneBarButtonTapped(); })});
    // The field takes the keyboard only inside the window.
    searchTextToolBar_->addSubview(searchTextField_);

    searchLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {140, 30}});
    searchControlsSegmentedControl_ =
        std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Previous", "Next"});
    // A momentary control keeps no selection, so tapping the same segment again fires again.
    searchControlsSegmentedControl_->setMomentary(true);
    searchControlsSegmentedControl_->addTargetActionForControlEvents(
        this, [this](ui::Control&) { searchControlsSegmentedControlValueChanged(); },
        ui::kControlEventValueChanged);
    searchControlsToolBar_ =
        std::make_shared<ui::Toolbar>(ui::Rect{{0, 0}, {width, kSearchBarHeight}});
    searchControlsToolBar_->setHidden(true);
    searchControlsToolBar_->setItems(
        {ui::BarButtonItem::withCustomView(searchLabel_),
         ui::BarButtonItem::withCustomView(searchControlsSegmentedControl_),
         ui::BarButtonItem::withSystemItem(
             ui::BarButtonSystemItem::Done,
             [this](ui::BarButtonItem&) { searchControllsDoneBarButtonTapped(true); })});
    // Without this flag, textFieldDidBeginEditing would ignore the first edit.
    searchTextFieldCanBecomeResponderFlag_ = true;
}

void DocViewerViewController::addTapRecognizers() {
    auto singleTap = std::make_shared<UnPreventableUITapGestureRecognizer>();
    auto doubleTap = std::make_shared<UnPreventableUITapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    singleTap->setDelegate(this);
    doubleTap->setDelegate(this);
    // The single-tap recognizer waits until the double tap fails, so one double tap never counts
    // as a single tap as well.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    docViewerWebView_->addGestureRecognizer(doubleTap);
    docViewerWebView_->addGestureRecognizer(singleTap);
}

bool DocViewerViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    auto& loop = fnd::RunLoop::main();
    // Each query first cancels the pending step. Example: a tap at 0 s schedules the step for 0.25
    // s; if the double-tap recognizer is queried at 0.2 s, the step is cancelled and the controls
    // do not toggle.
    loop.cancelPreviousPerformRequests(this, "_singleTapRecognized");
    const auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer);
    if (tap && tap->numberOfTapsRequired() == 1)
        loop.performAfterDelay(this, "_singleTapRecognized", kSingleTapDelay,
                               [this] { _singleTapRecognized(); });
    // The page keeps its own gestures; a double tap only cancels the single tap's step.
    return false;
}

void DocViewerViewController::_singleTapRecognized() {
    // Controls toggle only when isIOS_7() is false; the controls bar is hidden at once in either
    // case.
    if (!UtilitiesManager::sharedInstance().isIOS_7()) showControls(!areToolsVisibleFlag_);
    if (!searchControlsToolBar_->hidden()) searchControllsDoneBarButtonTapped(false);
}

void DocViewerViewController::placeAtBottomOfPage(ui::Toolbar& bar) {
    const ui::Rect page = docViewerWebView_->frame();
    const double height = bar.frame().height();
    // Puts the bar's bottom edge on the page's bottom edge at full page width and keeps the bar's
    // height. Example: page y 0 with height 480 and a 44-point bar gives bar y 436.
    bar.setFrame({{page.origin.x, page.origin.y + page.height() - height}, {page.width(), height}});
}

void DocViewerViewController::showAtBottomOfPage(const std::shared_ptr<ui::Toolbar>& bar) {
    placeAtBottomOfPage(*bar);
    // The bar is added only once, then raised so it lies above the page and the slider.
    if (!bar->superview()) view()->addSubview(bar);
    view()->bringSubviewToFront(bar.get());
    bar->setHidden(false);
}

void DocViewerViewController::showTextSearchToolBar() {
    showAtBottomOfPage(searchTextToolBar_);
    // Raised again so the new edit starts a fresh hold.
    searchTextFieldCanBecomeResponderFlag_ = true;
    searchTextField_->setText("");
    searchTextField_->becomeFirstResponder();
}

void DocViewerViewController::textFieldDidBeginEditing(ui::TextField&) {
    if (!searchTextFieldCanBecomeResponderFlag_) return;
    // During the hold, an end of editing is reversed: textFieldShouldEndEditing schedules the
    // field to take the keyboard back.
    searchTextFieldCanResignFlag_ = false;
    // The bar rides on the keyboard while the field edits.
    showAtBottomOfPage(searchTextToolBar_);
    fnd::RunLoop::main().performAfterDelay(this, "resetSearchTextFieldBooleans", kKeyboardHoldTime,
                                           [this] { resetSearchTextFieldBooleans(); });
}

void DocViewerViewController::resetSearchTextFieldBooleans() {
    // When the hold ends, further begin-editing calls do nothing, and the field may resign freely.
    searchTextFieldCanBecomeResponderFlag_ = false;
    searchTextFieldCanResignFlag_ = true;
}

bool DocViewerViewController::textFieldShouldEndEditing(ui::TextField&) {
    // Ending is always allowed. Within the hold, the field takes the keyboard back 0.1 s later.
    // The flag is set first so that one ending schedules only one retake.
    if (!searchTextFieldCanResignFlag_) {
        searchTextFieldCanResignFlag_ = true;
        fnd::RunLoop::main().performAfterDelay(this, "becomeFirstResponder", kKeyboardRetakeDelay,
                                               [this] {
                                                   // The field comes back with its bar.
                                                   showAtBottomOfPage(searchTextToolBar_);
                                                   searchTextField_->becomeFirstResponder();
                                               });
    }
    return true;
}

// The keyboard goes, and the bar with it.
void DocViewerViewController::textFieldDidEndEditing(ui::TextField&) {
    searchTextToolBar_->removeFromSuperview();
}

bool DocViewerViewController::textFieldShouldReturn(ui::TextField&) {
    // The keyboard's Search key acts like the bar's Search button.
    searchTextBarButtonTapped();
    return true;
}

void DocViewerViewController::searchTextDoneBarButtonTapped() {
    // Set before resigning so that the hold does not bring the keyboard back.
    searchTextFieldCanResignFlag_ = true;
    searchTextField_->resignFirstResponder();
}

void DocViewerViewController::searchTextBarButtonTapped() {
    // Set before resigning so the keyboard stays down.
    searchTextFieldCanResignFlag_ = true;
    searchTextField_->resignFirstResponder();
    showControls(true);
    showAtBottomOfPage(searchControlsToolBar_);
    // Runs after the controls bar shows, because on a phone the slider gives up that bar's height.
    resizeScrollSlider();
    const std::string text = searchTextField_->text();
    if (text.empty()) {
        // Empty text hides the controls bar at once and clears any highlights.
        searchControllsDoneBarButtonTapped(false);
        return;
    }
    find_->countAllOccurencesOfString(text);
    if (find_->totalOccurancesOfSearchString() > 0) {
        searchControlsSegmentedControl_->setEnabled(true);
        // The first call highlights the first match.
        highlightNextOccurenceOfString();
    } else {
        searchControlsSegmentedControl_->setEnabled(false);
        searchLabel_->setText("No matches found");
    }
}

void DocViewerViewController::searchControlsSegmentedControlValueChanged() {
    if (searchControlsSegmentedControl_->selectedSegmentIndex() == kPreviousSegment)
        highlightPreviousOccurenceOfString();
    else
        highlightNextOccurenceOfString();
}

void DocViewerViewController::highlightNextOccurenceOfString() {
    find_->highlightNextOccurenceOfString();
    setSearchResultText();
}

void DocViewerViewController::highlightPreviousOccurenceOfString() {
    find_->highlightPreviousOccurenceOfString();
    setSearchResultText();
}

void DocViewerViewController::setSearchResultText() {
    // The index is zero-based and is shown one-based: index 0 of 5 reads as 1 of 5 Matches.
    searchLabel_->setText(fnd::formatString(
        "%ld of %ld Matches", {static_cast<long long>(find_->searchItemCurrentIndex()) + 1,
                               static_cast<long long>(find_->totalOccurancesOfSearchString())}));
}

void DocViewerViewController::searchControllsDoneBarButtonTapped(bool animated) {
    // Highlights go in either case. Without animation, the bar is hidden at once and its alpha is
    // restored so it shows fully next time.
    find_->removeAllHighlights();
    if (!animated) {
        searchControlsToolBar_->setHidden(true);
        searchControlsToolBar_->setAlpha(1.0);
        return;
    }
    // The fade's completion holds only a weak reference, so it does nothing once the viewer is
    // gone.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    ui::View::animateWithDuration(
        kControlsFade, [this] { searchControlsToolBar_->setAlpha(0); },
        [weak](bool) {
            const auto viewer = std::static_pointer_cast<DocViewerViewController>(weak.lock());
            // A search started during the fade keeps its bar.
            if (!viewer || viewer->searchControlsToolBar_->alpha() != 0) return;
            viewer->searchControlsToolBar_->setHidden(true);
            viewer->searchControlsToolBar_->setAlpha(1.0);
            // Gives the slider back the bar's height after the bar hides.
            viewer->resizeScrollSlider();
        });
}

}  // namespace corvanella
