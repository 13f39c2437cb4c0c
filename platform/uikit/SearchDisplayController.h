#pragma once
// Stands in for the platform's search display controller: it watches a search bar over a
// screen's content and shows its own results table while a search is active and the bar holds
// text: the table then lies over the contents controller's view, below the bar. Editing the bar
// makes it active; the bar's cancel button ends the search (the text is cleared). Each change of
// text or scope asks the delegate whether to reload the results.

#include <memory>
#include <string>

#include "platform/uikit/SearchBar.h"
#include "platform/uikit/TableView.h"

namespace platform::ui {

class ViewController;

class SearchDisplayDelegate {
  public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                         const std::string&) {
        return true;
    }
    virtual bool searchDisplayControllerShouldReloadTableForSearchScope(SearchDisplayController&,
                                                                        long) {
        return true;
    }
};

class SearchDisplayController {
  public:
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                            ViewController* contentsController);
    ~SearchDisplayController();
    SearchDisplayController(const SearchDisplayController&) = delete;
    SearchDisplayController& operator=(const SearchDisplayController&) = delete;

    const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    ViewController* searchContentsController() const { return contentsController_; }
    const std::shared_ptr<TableView>& searchResultsTableView() const { return resultsTable_; }
    void setSearchResultsDataSource(TableViewDataSource* d) { resultsTable_->setDataSource(d); }
    void setSearchResultsDelegate(TableViewDelegate* d) { resultsTable_->setDelegate(d); }
    SearchDisplayDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchDisplayDelegate* delegate) { delegate_ = delegate; }

    bool active() const { return active_; }
    void setActiveAnimated(bool active, bool animated);
    // The results table is on screen.
    bool searchResultsTableViewVisible() const { return active_ && !searchBar_->text().empty(); }

    // From the search bar.
    void searchBarDidBeginEditing();
    void searchBarTextDidChange();
    void searchBarScopeDidChange();
    void searchBarCancelButtonClicked();

  private:
    // Puts the results table over the content while it is visible, and takes it away after.
    void placeResultsTable();

    std::shared_ptr<SearchBar> searchBar_;
    ViewController* contentsController_;
    std::shared_ptr<TableView> resultsTable_;
    SearchDisplayDelegate* delegate_ = nullptr;
    bool active_ = false;
};

}  // namespace platform::ui
