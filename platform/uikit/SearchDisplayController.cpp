/*
 * Ties a search bar to a results table placed inside the contents controller's view. The
 * controller registers itself on the bar so the bar's editing, typing, scope and cancel events
 * arrive here. Beginning editing activates it and cancel deactivates it. Activation changes the
 * bar's buttons and places or removes the table. Text and scope changes reload the table unless
 * the delegate declines.
 */
#include "platform/uikit/SearchDisplayController.h"

#include <algorithm>

#include "platform/uikit/ViewController.h"

namespace platform::ui {

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 ViewController* contentsController)
    : searchBar_(std::move(searchBar)),
      contentsController_(contentsController),
      resultsTable_(
          std::make_shared<TableView>(contentsController && contentsController->isViewLoaded()
                                          ? contentsController->view()->bounds()
                                          : Rect{})) {
    searchBar_->setSearchDisplayController(this);
}

SearchDisplayController::~SearchDisplayController() {
    searchBar_->setSearchDisplayController(nullptr);
}

void SearchDisplayController::setActiveAnimated(bool active, bool) {
    // Repeating the current state does nothing, so the will and did delegate calls come in matched
    // pairs.
    if (active == active_) return;
    if (active) {
        if (delegate_) delegate_->searchDisplayControllerWillBeginSearch(*this);
        active_ = true;
        searchBar_->setShowsCancelButton(true);
        searchBar_->setShowsScopeBar(!searchBar_->scopeButtonTitles().empty());
        placeResultsTable();
        if (delegate_) delegate_->searchDisplayControllerDidBeginSearch(*this);
        return;
    }
    if (delegate_) delegate_->searchDisplayControllerWillEndSearch(*this);
    active_ = false;
    // setText from code tells the bar's delegate nothing, so clearing the text causes no reload.
    searchBar_->setText({});
    searchBar_->setShowsCancelButton(false);
    searchBar_->setShowsScopeBar(false);
    searchBar_->resignFirstResponder();
    placeResultsTable();
    if (delegate_) delegate_->searchDisplayControllerDidEndSearch(*this);
}

void SearchDisplayController::placeResultsTable() {
    // A table that should not show is taken out of the view.
    if (!searchResultsTableViewVisible()) {
        resultsTable_->removeFromSuperview();
        return;
    }
    // A table already placed is left alone, so repeated calls never add it twice. Nothing is
    // placed without a loaded contents view.
    if (resultsTable_->superview() || !contentsController_ || !contentsController_->isViewLoaded())
        return;
    const auto& content = contentsController_->view();
    const Rect bounds = content->bounds();
    // Measures the bar's bottom from the top of the content bounds, and the clamp keeps the table
    // inside. With bounds 0,0,320,480 and the bar's maxY at 44, the table sits at y 44 with height
    // 436.
    const double barBottom =
        searchBar_->convertRectToView(searchBar_->bounds(), content.get()).maxY() - bounds.minY();
    const double top = std::clamp(barBottom, 0.0, bounds.height());
    resultsTable_->setFrame(
        {{bounds.minX(), bounds.minY() + top}, {bounds.width(), bounds.height() - top}});
    content->addSubview(resultsTable_);
}

void SearchDisplayController::searchBarDidBeginEditing() {
    setActiveAnimated(true, true);
}

void SearchDisplayController::searchBarTextDidChange() {
    // The table is placed here as well, since typing may be what makes it visible.
    placeResultsTable();
    if (!delegate_ || delegate_->searchDisplayControllerShouldReloadTableForSearchString(
                          *this, searchBar_->text()))
        resultsTable_->reloadData();
}

void SearchDisplayController::searchBarScopeDidChange() {
    // With no delegate the table always reloads.
    if (!delegate_ || delegate_->searchDisplayControllerShouldReloadTableForSearchScope(
                          *this, searchBar_->selectedScopeButtonIndex()))
        resultsTable_->reloadData();
}

void SearchDisplayController::searchBarCancelButtonClicked() {
    setActiveAnimated(false, true);
}

}  // namespace platform::ui
