// The browser screen's find in page: the list's "Find" row counts and marks the search text in
// the front page and highlights the first match; a find toolbar shows which match of how many
// is highlighted, steps back and forth and closes with Done. On the tablet the toolbar lies over
// the bottom of the page; on the phone its items take the bottom toolbar's place. Find ends too
// when another tab comes to the front or the front page starts a load.

#include "browser/BrowserViewController.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Toolbar.h"

namespace corvanella {

namespace ui = platform::ui;

namespace {

// Height of the find toolbar, also used to set it against the page's bottom edge on the tablet.
constexpr double kFindToolbarHeight = 44;
constexpr double kTabletFade = 0.5;
constexpr double kPhoneLayoutAnimation = 0.1;
// Segment index of "Previous"; any other segment steps forward.
constexpr long kPreviousSegment = 0;

}  // namespace

void BrowserViewController::loadFindToolbar() {
    // Built once, hidden, on the first find; later calls reuse it.
    if (serachStringOnWebToolBar_) return;
    serachStringOnWebToolBar_ = std::make_shared<ui::Toolbar>(
        ui::Rect{{0, 0}, {view()->bounds().width(), kFindToolbarHeight}});
    serachStringOnWebToolBar_->setHidden(true);
    searchLabel_ = std::make_shared<ui::Label>(ui::Rect{{0, 0}, {140, 30}});
    searchControlsSegmentedControl_ =
        std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Previous", "Next"});
    searchControlsSegmentedControl_->setMomentary(true);
    // Because the control is momentary, every tap fires value changed, even a repeated tap on the
    // same segment.
    searchControlsSegmentedControl_->addTargetActionForControlEvents(
        this,
        [this](ui::Control& control) {
            searchControlsSegmentedControlValueChanged(static_cast<ui::SegmentedControl&>(control));
        },
        ui::kControlEventValueChanged);
    auto done =
        ui::BarButtonItem::withTitle("Done", ui::BarButtonItemStyle::Done,
                                     [this](ui::BarButtonItem&) { searchDoneButtonTapped(); });
    serachStringOnWebToolBar_->setItems(
        {ui::BarButtonItem::withCustomView(searchLabel_),
         ui::BarButtonItem::withCustomView(searchControlsSegmentedControl_), std::move(done)});
}

void BrowserViewController::findSearchTextInPage() {
    // An empty field or no front page skips the search, but the keyboard is still dismissed at the
    // end.
    const std::string text = navigationBarItem_->searchTextField()->text();
    if (!text.empty() && frontWebView_) {
        loadFindToolbar();
        frontWebView_->countAllOccurencesOfString(text);
        // The toolbar appears only on the first find; a further find while it is shown only
        // recounts and highlights again.
        if (!viewStringFlag_) {
            viewStringFlag_ = true;
            if (isTablet()) {
                const auto page = frontWebView_->frame();
                auto& toolbar = *serachStringOnWebToolBar_;
                // Example: a page frame at y 64 with height 900 puts the toolbar at y 920,
                // covering the page's last 44 points.
                toolbar.setFrame({{0, page.origin.y + page.height() - kFindToolbarHeight},
                                  {view()->bounds().width(), kFindToolbarHeight}});
                toolbar.setAlpha(0);
                toolbar.setHidden(false);
                if (!toolbar.superview()) view()->addSubview(serachStringOnWebToolBar_);
                view()->bringSubviewToFront(&toolbar);
                ui::View::animateWithDuration(kTabletFade,
                                              [this] { serachStringOnWebToolBar_->setAlpha(1); });
            } else {
                exchangeToolbarItems();
                shouldAutorotateToInterfaceOrientationAfterDelay();
            }
        }
        // A total under one disables stepping and says so; otherwise the first match is
        // highlighted and its position shown.
        if (frontWebView_->getTotalOccurancesOfSearchString() < 1) {
            searchControlsSegmentedControl_->setEnabled(false);
            searchLabel_->setText("No matches found");
        } else {
            const int index = frontWebView_->highlightNextOccurenceOfString();
            searchControlsSegmentedControl_->setEnabled(true);
            setSearchResultText(index);
        }
    }
    if (auto* field = navigationBarItem_->selectedTextField()) field->resignFirstResponder();
}

void BrowserViewController::setSearchResultText(int index) {
    // index is zero-based, so index 0 of 5 matches reads "1 of 5 Matches".
    searchLabel_->setText(platform::fnd::formatString(
        "%ld of %ld Matches",
        {static_cast<long long>(index) + 1,
         static_cast<long long>(frontWebView_->getTotalOccurancesOfSearchString())}));
}

void BrowserViewController::searchControlsSegmentedControlValueChanged(
    ui::SegmentedControl& sender) {
    if (!frontWebView_) return;
    const int index = sender.selectedSegmentIndex() == kPreviousSegment
                          ? frontWebView_->highlightPreviousOccurenceOfString()
                          : frontWebView_->highlightNextOccurenceOfString();
    setSearchResultText(index);
}

void BrowserViewController::searchDoneButtonTapped() {
    // When no find is shown this does nothing, which lets every load start in the front page call
    // it.
    if (!viewStringFlag_) return;
    viewStringFlag_ = false;
    if (frontWebView_) frontWebView_->removeAllHighlights();
    if (isTablet()) {
        // The fade's completion holds only a weak reference, so a screen gone before the fade ends
        // is left alone.
        std::weak_ptr<ui::Responder> weak = weak_from_this();
        ui::View::animateWithDuration(
            kTabletFade, [this] { serachStringOnWebToolBar_->setAlpha(0); },
            [weak](bool) {
                auto screen = std::static_pointer_cast<BrowserViewController>(weak.lock());
                // A find started again meanwhile keeps its toolbar.
                if (screen && !screen->viewStringFlag_)
                    screen->serachStringOnWebToolBar_->setHidden(true);
            });
        return;
    }
    // On the phone the swap made at the start is reversed, which gives the bottom toolbar its own
    // items back.
    exchangeToolbarItems();
    ui::View::animateWithDuration(kPhoneLayoutAnimation,
                                  [this] { shouldAutorotateToInterfaceOrientationAfterDelay(); });
}

void BrowserViewController::exchangeToolbarItems() {
    // Swaps both ways: the bottom bar takes the find items and the find toolbar keeps the bottom
    // bar's, so a second call restores both.
    auto own = bottomToolBar_->items();
    bottomToolBar_->setItemsAnimated(serachStringOnWebToolBar_->items(), true);
    serachStringOnWebToolBar_->setItems(std::move(own));
}

void BrowserViewController::browserWebViewDidStartLoad(BrowserWebView& page) {
    // Only the front page's loads end find; loads in background pages leave it up.
    if (&page == frontWebView_) searchDoneButtonTapped();
}

}  // namespace corvanella
