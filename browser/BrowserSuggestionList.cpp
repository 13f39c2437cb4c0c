// The browser screen's suggestion list under the bars: history matches while the address bar is
// edited, a "Find" row and the keyword suggestions while the search bar is. On the phone the list
// is the results table of a search display; on the tablet a table in a popover under the bar,
// with a tap view over the page that closes it. Searches start 0.1 s after the last keystroke;
// the history match runs on a worker whose result reaches the rows on the main thread only.

#include <algorithm>

#include "browser/AddressBarTableViewCell.h"
#include "browser/BrowserViewController.h"
#include "browser/store/HistoryManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// The pause that must pass after the last keystroke before a search starts. Each keystroke cancels
// the pending search and schedules a new one.
constexpr double kTypingPause = 0.1;
constexpr double kTapViewFade = 0.25;
// The height of both the tablet's table and the popover content. The popover's width comes from
// the field when it is shown.
constexpr double kPopoverHeight = 400;
// Keyword rows and the Find row share this identifier. The plain identifier serves only when
// neither bar is active.
constexpr const char* kKeywordCellIdentifier = "KeywordTableViewCell";
constexpr const char* kPlainCellIdentifier = "BrowserTableViewCell";

// A row holds either a history entry or a keyword string. An entry is shown by its title. The
// reference points into the row, so the row must outlive its use.
const std::string& rowText(const BrowserViewController::KeyWordRow& row) {
    if (const auto* entry = std::get_if<HistoryItem>(&row)) return entry->title();
    return std::get<std::string>(row);
}

std::shared_ptr<ui::TableViewCell> plainCell(ui::TableView& table, const char* identifier) {
    // Reuses a cell queued under the identifier, or makes a Default-style cell when there is none.
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    return cell;
}

}  // namespace

void BrowserViewController::loadSuggestionList() {
    const double width = view()->bounds().width();
    // The phone sets up only the search display and returns. The tablet sets up only the table,
    // the popover and the tap view. So the other device's members stay null, and
    // activeSuggestionTable copes with that.
    if (!isTablet()) {
        // The display's own bar is never shown: the browser's bars feed it their text.
        searchDisplayBar_ = std::make_shared<ui::SearchBar>(
            ui::Rect{{0, statusBarHeight_}, {width, BrowserNavigationItem::kHeight}});
        searchDisplayBar_->setHidden(true);
        view()->addSubview(searchDisplayBar_);
        searchDisplayController_ =
            std::make_unique<ui::SearchDisplayController>(searchDisplayBar_, this);
        searchDisplayController_->setDelegate(this);
        searchDisplayController_->setSearchResultsDataSource(this);
        searchDisplayController_->setSearchResultsDelegate(this);
        return;
    }
    searchTableView_ = std::make_shared<ui::TableView>(ui::Rect{{0, 0}, {width, kPopoverHeight}});
    searchTableView_->setDataSource(this);
    searchTableView_->setDelegate(this);
    auto content = std::make_shared<ui::ViewController>();
    content->setView(searchTableView_);
    suggestionPopoverController_ = std::make_shared<ui::PopoverController>(content);
    suggestionPopoverController_->setDelegate(this);
    // A finger on either field goes to it while the list shows: it edits that field.
    suggestionPopoverController_->setPassthroughViews(
        {navigationBarItem_->addressTextField(), navigationBarItem_->searchTextField()});
    // The tap view is only created here. It is added over the page later by
    // addSearchTapViewWithAnimation.
    searchTapView_ = std::make_shared<VLCRTapView>();
    searchTapView_->setDelegate(this);
}

ui::TableView* BrowserViewController::activeSuggestionTable() const {
    if (isTablet()) return searchTableView_.get();
    // Null on the phone before the display exists, which is why reloadSuggestionTable checks for
    // it.
    return searchDisplayController_ ? searchDisplayController_->searchResultsTableView().get()
                                    : nullptr;
}

void BrowserViewController::reloadSuggestionTable() {
    if (auto* table = activeSuggestionTable()) table->reloadData();
}

// --- The bars' reports ---

void BrowserViewController::browserNavigationItemAddressBarStateChanged(BrowserNavigationItem&,
                                                                        bool active) {
    // Both bars report through one handler, which tells them apart by its last argument.
    browserNavigationItemBarStateChanged(active, false);
}

void BrowserViewController::browserNavigationItemSearchBarStateChanged(BrowserNavigationItem&,
                                                                       bool active) {
    browserNavigationItemBarStateChanged(active, true);
}

void BrowserViewController::browserNavigationItemBarStateChanged(bool active, bool searchBar) {
    if (!isViewLoaded()) return;
    if (!active) {
        // Closing on the phone lets the page scroll again, turns the display off, and returns the
        // navigation bar to the page. On the tablet it dismisses the popover and fades the tap
        // view out.
        if (!isTablet()) {
            if (frontWebView_) frontWebView_->setCanScroll(true);
            searchDisplayController_->setActiveAnimated(false, true);
            if (frontWebView_) frontWebView_->addNavigationBarToWebView();
        } else {
            suggestionPopoverController_->dismissPopoverAnimated(true);
            removeSearchTapViewWithAnimation(true);
        }
        return;
    }
    // A fresh list: a history search still under way belongs to the old one.
    if (searchHistoryItemThread_) searchHistoryItemThread_->cancel();
    // Rows left from the other bar must not show in the new list.
    keyWordsArray_.clear();
    if (!isTablet()) {
        // While the phone's list is up, the page cannot scroll and the navigation bar is taken off
        // it.
        if (frontWebView_) frontWebView_->setCanScroll(false);
        reloadSuggestionTable();
        searchDisplayController_->setActiveAnimated(true, true);
        if (frontWebView_) frontWebView_->removeNavigationBarFromWebView();
    } else {
        // An open popover closes at once. It reappears when a reload finds rows.
        if (suggestionPopoverController_->popoverVisible())
            suggestionPopoverController_->dismissPopoverAnimated(false);
        reloadSuggestionTable();
        addSearchTapViewWithAnimation(true);
    }
    const auto& field =
        searchBar ? navigationBarItem_->searchTextField() : navigationBarItem_->addressTextField();
    // An empty field starts no search. The search bar's list still shows its Find row.
    if (field->text().empty()) return;
    // Text that is already in the field is searched at once, with no typing pause. The search is
    // scheduled under the same name that keystrokes cancel.
    if (searchBar) {
        after("searchForKeyWord", 0,
              [](BrowserViewController& screen) { screen.searchForKeyWord(); });
    } else {
        after("searchForHistoryItem", 0,
              [](BrowserViewController& screen) { screen.searchForHistoryItem(); });
    }
}

bool BrowserViewController::
    browserNavigationItemTextFieldShouldChangeCharactersInRangeReplacementString(
        BrowserNavigationItem& bar, VLCRTextField& field, ui::TextRange, const std::string&) {
    // The search reads the field when it fires, so the range and the replacement are not needed.
    // Returning true always lets the edit through. For example, typing "abc" quickly cancels twice
    // and searches once, 0.1 s after the c.
    auto& loop = fnd::RunLoop::main();
    if (&field == bar.searchTextField().get()) {
        loop.cancelPreviousPerformRequests(this, "searchForKeyWord");
        after("searchForKeyWord", kTypingPause,
              [](BrowserViewController& screen) { screen.searchForKeyWord(); });
        // The page's find count belongs to the old search text.
        if (frontWebView_) frontWebView_->resetSearchOccurencesCount();
    } else {
        loop.cancelPreviousPerformRequests(this, "searchForHistoryItem");
        after("searchForHistoryItem", kTypingPause,
              [](BrowserViewController& screen) { screen.searchForHistoryItem(); });
    }
    return true;
}

// --- The searches ---

void BrowserViewController::searchForKeyWord() {
    const std::string text = navigationBarItem_->searchTextField()->text();
    if (!isTablet()) {
        // The phone drives the hidden display bar, and the display's change notice leads on to
        // searchDisplayControllerShouldReloadTableForSearchString.
        searchDisplayBar_->setText(text);
        searchDisplayController_->searchBarTextDidChange();
        return;
    }
    // On the tablet, keywords arrive later through searchKeyWordRepliedWithArrayForKeyword.
    // Clearing the field empties the rows and closes the popover.
    if (!text.empty()) return SearchKeyWordManager::sharedManager().searchKeyword(text);
    keyWordsArray_.clear();
    reloadSuggestionTable();
    suggestionPopoverController_->dismissPopoverAnimated(true);
}

void BrowserViewController::searchForHistoryItem() {
    const std::string text = navigationBarItem_->addressTextField()->text();
    if (isTablet()) return startHistorySearch(text);
    // After the display has closed on the phone, address text is no longer searched.
    if (!searchDisplayController_->active()) return;
    searchDisplayBar_->setText(text);
    searchDisplayController_->searchBarTextDidChange();
}

bool BrowserViewController::searchDisplayControllerShouldReloadTableForSearchString(
    ui::SearchDisplayController&, const std::string& text) {
    // Which search runs depends on the active bar. With neither bar active, nothing runs.
    // Returning true reloads the table now, with the current rows, until the new result replaces
    // them.
    if (navigationBarItem_->isSearchBarActiveFlag()) {
        SearchKeyWordManager::sharedManager().searchKeyword(text);
    } else if (navigationBarItem_->isAddressBarActiveFlag()) {
        startHistorySearch(text);
    }
    return true;
}

void BrowserViewController::startHistorySearch(const std::string& text) {
    // The worker gets a history snapshot and its own copy of the text, so it never reads history
    // shared with the main thread. It holds the screen only weakly, so the worker never keeps the
    // screen alive.
    if (searchHistoryItemThread_) searchHistoryItemThread_->cancel();
    searchHistoryItemThread_ = fnd::Thread::detach(
        [weak = std::weak_ptr<BrowserViewController>(self()),
         entries = HistoryManager::sharedManager().snapshot(), text] {
            const fnd::Thread& worker = fnd::Thread::current();
            auto found = HistoryManager::getHistoryItemsForSearchString(entries, text);
            // A search cancelled during matching is dropped before it is sorted.
            if (worker.isCancelled()) return;
            // Entries are sorted most visited first, and entries with equal counts keep their
            // matching order. For example, visits 3, 7, 3 become 7, 3, 3, with the two 3s in their
            // original order.
            std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
                return a.compareNumOfTimesVisited(b) > 0;
            });
            // A newer search cancels this one on the main thread, so looking there keeps an
            // overtaken result off the list.
            fnd::RunLoop::main().post(
                [weak, thread = worker.shared_from_this(), found = std::move(found)]() mutable {
                    const auto screen = weak.lock();
                    // The result is dropped if the screen is gone or a newer search has cancelled
                    // this thread.
                    if (!screen || thread->isCancelled()) return;
                    screen->keyWordsArray_.assign(std::make_move_iterator(found.begin()),
                                                  std::make_move_iterator(found.end()));
                    // The rows are stored in any case, but the phone's table is reloaded only
                    // while the display is active.
                    if (screen->isTablet() || screen->searchDisplayController_->active())
                        screen->reloadSuggestionTable();
                });
        },
        "searchForHistoryItem");
}

void BrowserViewController::searchKeyWordRepliedWithArrayForKeyword(
    const std::vector<std::string>& array, const std::string&) {
    // A late answer never replaces the address bar's history matches.
    if (!navigationBarItem_ || !navigationBarItem_->isSearchBarActiveFlag()) return;
    // The keyword argument is not compared, so the reply fills the rows whatever it answered.
    keyWordsArray_.assign(array.begin(), array.end());
    reloadSuggestionTable();
}

void BrowserViewController::searchKeyWordRepliedFailedWithErrorWithTag(
    const fnd::Error&, const std::optional<std::string>& keyword) {
    // The rows shown answer the previous keyword, not the text typed now.
    searchKeyWordRepliedWithArrayForKeyword({}, keyword.value_or(""));
}

// --- The list's table ---

std::size_t BrowserViewController::numberOfSectionsInTableView(ui::TableView&) {
    // The search bar gets two sections: the Find row, then the suggestions. The address bar gets
    // one section for history. With neither bar active there are no sections.
    if (navigationBarItem_->isSearchBarActiveFlag()) return 2;
    return navigationBarItem_->isAddressBarActiveFlag() ? 1 : 0;
}

std::size_t BrowserViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                  std::size_t section) {
    if (section == 0 && navigationBarItem_->isSearchBarActiveFlag()) return 1;
    const std::size_t rows = keyWordsArray_.size();
    // Every reload on the tablet runs through here, so the popover's visibility follows the row
    // count. The Find section returns early and never opens the popover on its own.
    if (isTablet()) showSuggestionPopoverIfRows(rows);
    return rows;
}

void BrowserViewController::showSuggestionPopoverIfRows(std::size_t rows) {
    auto& popover = *suggestionPopoverController_;
    if (rows == 0) {
        // With no rows, the popover closes only for the address bar. For the search bar it stays
        // open, still showing the Find row.
        if (popover.popoverVisible() && navigationBarItem_->isAddressBarActiveFlag())
            popover.dismissPopoverAnimated(true);
        return;
    }
    if (popover.popoverVisible()) return;
    VLCRTextField* field = nullptr;
    if (navigationBarItem_->isAddressBarActiveFlag()) {
        field = navigationBarItem_->addressTextField().get();
    } else if (navigationBarItem_->isSearchBarActiveFlag()) {
        field = navigationBarItem_->searchTextField().get();
    }
    if (!field) return;
    popover.setPopoverContentSize({field->frame().width(), kPopoverHeight});
    // The anchor is the field's bounds in the screen view's coordinates, moved down by the status
    // bar, with the arrow pointing up at the field.
    auto anchor = field->convertRectToView(field->bounds(), view().get());
    anchor.origin.y += statusBarHeight_;
    popover.presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(
        anchor, view(), ui::kPopoverArrowDirectionUp, true);
}

std::optional<double> BrowserViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    // Address rows are 50 pt tall, to fit a title and a link. Every other row is 44 pt.
    return navigationBarItem_->isAddressBarActiveFlag() ? 50 : 44;
}

std::optional<std::string> BrowserViewController::tableViewTitleForHeaderInSection(
    ui::TableView& table, std::size_t section) {
    if (navigationBarItem_->isSearchBarActiveFlag()) {
        if (section == 0) return "On This Page";
        // The Suggestions header shows only when keyword rows exist. Otherwise it is empty.
        return keyWordsArray_.empty() ? "" : "Suggestions";
    }
    if (!isTablet()) {
        // Answering a header request also sets the phone's bottom inset: 112 pt in landscape and
        // 166 pt in portrait.
        const bool landscape = currentOrientation_ == ui::InterfaceOrientation::LandscapeLeft ||
                               currentOrientation_ == ui::InterfaceOrientation::LandscapeRight;
        // Room for the keyboard.
        table.setContentInset({0, 0, landscape ? 112.0 : 166.0, 0});
    }
    return "";
}

std::shared_ptr<ui::TableViewCell> BrowserViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    if (navigationBarItem_->isSearchBarActiveFlag()) {
        auto cell = plainCell(table, kKeywordCellIdentifier);
        if (indexPath.section == 0) {
            // For example, the field text cat gives the row Find "cat".
            cell->textLabel()->setText("Find \"" + navigationBarItem_->searchTextField()->text() +
                                       "\"");
        } else if (indexPath.row < keyWordsArray_.size()) {
            cell->textLabel()->setText(rowText(keyWordsArray_[indexPath.row]));
        }
        return cell;
    }
    if (navigationBarItem_->isAddressBarActiveFlag()) {
        auto cell = std::dynamic_pointer_cast<AddressBarTableViewCell>(
            table.dequeueReusableCellWithIdentifier(AddressBarTableViewCell::kNibName));
        if (!cell) cell = AddressBarTableViewCell::make();
        // A keyword string or an out-of-range row leaves both labels blank.
        const auto* entry = indexPath.row < keyWordsArray_.size()
                                ? std::get_if<HistoryItem>(&keyWordsArray_[indexPath.row])
                                : nullptr;
        cell->pageTitleLabel()->setText(entry ? entry->title() : "");
        cell->linkLabel()->setText(entry ? entry->link() : "");
        return cell;
    }
    auto cell = plainCell(table, kPlainCellIdentifier);
    cell->textLabel()->setText("");
    return cell;
}

void BrowserViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    // Rows from an old count may lie past the array, so taps on them do nothing.
    const bool inList = indexPath.row < keyWordsArray_.size();
    if (navigationBarItem_->isAddressBarActiveFlag()) {
        if (!inList) return;
        // Set before the bar closes, so that searchDisplayControllerWillEndSearch skips its own
        // load for this ending.
        isEndingSearchFlag_ = true;
        // A keyword row in the address list loads nothing, but the bar still closes.
        if (const auto* entry = std::get_if<HistoryItem>(&keyWordsArray_[indexPath.row]))
            viewStringMode1(entry->link());
        navigationBarItem_->makeAddressBarActive(false);
        return;
    }
    if (!navigationBarItem_->isSearchBarActiveFlag()) return;
    if (indexPath.section == 0) return findSearchTextInPage();
    if (!inList) return;
    isEndingSearchFlag_ = true;
    viewStringMode3(rowText(keyWordsArray_[indexPath.row]));
    // The keyword is loaded, then the selected field gives up the keyboard.
    if (auto* field = navigationBarItem_->selectedTextField()) field->resignFirstResponder();
}

void BrowserViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController&) {
    // If a chosen row caused this ending, the flag is cleared and nothing more happens.
    if (isEndingSearchFlag_) {
        isEndingSearchFlag_ = false;
        return;
    }
    const auto* field = navigationBarItem_->selectedTextField();
    // Otherwise, unless viewStringFlag_ is set, leaving the search bar with text in it loads that
    // text, just as picking a keyword would.
    if (!viewStringFlag_ && field && field == navigationBarItem_->searchTextField().get() &&
        !field->text().empty())
        viewStringMode3(field->text());
}

// --- The tablet's tap view ---

void BrowserViewController::addSearchTapViewWithAnimation(bool animated) {
    if (searchTapView_->superview()) return;
    const auto bar = navigationBarItem_->frame();
    const auto bounds = view()->bounds();
    // The tap view starts under the navigation bar and is as tall as the whole view, so it also
    // reaches past the bottom edge.
    searchTapView_->setFrame({{0, bar.origin.y + bar.height()}, {bounds.width(), bounds.height()}});
    view()->addSubview(searchTapView_);
    if (!animated) return;
    // It starts transparent and fades in over 0.25 s.
    searchTapView_->setAlpha(0);
    ui::View::animateWithDuration(kTapViewFade, [this] { searchTapView_->setAlpha(1); });
}

void BrowserViewController::removeSearchTapViewWithAnimation(bool animated) {
    if (!animated) return removeSearchTapViewAnimationCompleted();
    // The completion holds the screen weakly, so a screen that is gone by then is left alone.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    ui::View::animateWithDuration(
        kTapViewFade, [this] { searchTapView_->setAlpha(0); },
        [weak](bool) {
            if (auto screen = std::static_pointer_cast<BrowserViewController>(weak.lock()))
                screen->removeSearchTapViewAnimationCompleted();
        });
}

void BrowserViewController::removeSearchTapViewAnimationCompleted() {
    searchTapView_->removeFromSuperview();
    // Restoring full alpha lets the next unanimated add show the tap view at once.
    searchTapView_->setAlpha(1);
}

void BrowserViewController::vlcrTapViewSingleTapped(VLCRTapView&) {
    // Closing the active bar reports back through browserNavigationItemBarStateChanged, which
    // takes the list down.
    if (navigationBarItem_->isSearchBarActiveFlag()) {
        navigationBarItem_->makeSearchBarActive(false);
    } else if (navigationBarItem_->isAddressBarActiveFlag()) {
        navigationBarItem_->makeAddressBarActive(false);
    }
}

}  // namespace corvanella
