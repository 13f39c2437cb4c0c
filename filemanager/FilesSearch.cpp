// Searching the Documents folder (or, on a phone, the folder shown) for names that contain the
// typed text, on a worker that each new text cancels; the results table; and the reveal of a
// chosen result. The worker only searches and waits; the results list changes on the main
// thread, never while the table is producing the rows of its current contents.
#include <chrono>
#include <thread>

#include "filemanager/FileNotificationNames.h"
#include "filemanager/FilesTableViewCell.h"
#include "filemanager/FilesViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PendingWork.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TableView.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace ui = platform::ui;

namespace {

// Compared with the title of the selected scope button. It matches because loadView gives the
// search bar this same untranslated string as its second scope title.
constexpr const char* kCurrentFolderScope = "Current Folder";
// Seconds between choosing a result and posting the reveal notification.
constexpr double kRevealDelay = 0.5;
// How often the worker checks whether the results table has finished producing its rows.
constexpr auto kLoadingPoll = std::chrono::milliseconds(100);

// A one-row list that stands for a search in progress. The dummy flag is what isPlaceholder and
// searchResultsHeader test, and it makes FilesSearchTableViewCell::setItem blank the row.
FileRecord placeholderRow() {
    auto row = std::make_shared<FolderItem>();
    row->setIsDummyFlag(true);
    return row;
}

// Reloads the results table and has it produce its rows at once, as its next drawing would.
void redraw(ui::TableView& table) {
    table.reloadData();
    table.layoutIfNeeded();
}

// True only for a folder record that has the dummy flag; a file record always gives false.
bool isPlaceholder(const FileRecord& record) {
    const auto folder = folderOf(record);
    return folder && folder->isDummyFlag();
}

}  // namespace

// A scope index of -1 or one past the titles gives an empty scope. An empty scope never equals
// kCurrentFolderScope, so the search is not limited to the folder shown. Returning true tells the
// display to reload its table.
bool FilesViewController::searchDisplayControllerShouldReloadTableForSearchString(
    ui::SearchDisplayController& display, const std::string& text) {
    const auto& bar = *display.searchBar();
    const auto& scopes = bar.scopeButtonTitles();
    const long scope = bar.selectedScopeButtonIndex();
    filterContentForSearchTextScope(
        text, scope >= 0 && static_cast<std::size_t>(scope) < scopes.size() ? scopes[scope] : "");
    return true;
}

// Same as the text case, but with the newly chosen scope and the text already in the bar.
bool FilesViewController::searchDisplayControllerShouldReloadTableForSearchScope(
    ui::SearchDisplayController& display, long scope) {
    const auto& bar = *display.searchBar();
    const auto& scopes = bar.scopeButtonTitles();
    filterContentForSearchTextScope(
        bar.text(),
        scope >= 0 && static_cast<std::size_t>(scope) < scopes.size() ? scopes[scope] : "");
    return true;
}

// Cancels the previous worker first, so at most one search is live. The placeholder is installed
// only when the list is not already that single placeholder. The loading flag is raised before the
// redraw, and the redraw lowers it again when searchResultCell produces the last row. With empty
// text the list stays as the placeholder and no worker starts.
void FilesViewController::filterContentForSearchTextScope(const std::string& text,
                                                          const std::string& scope) {
    if (searchThread_) {
        searchThread_->cancel();
        searchThread_.reset();
    }
    searchActivityIndicatorView_->stopAnimating();
    const auto& results = searchDisplayController_->searchResultsTableView();
    if (filteredListContent_.size() != 1 || !isPlaceholder(filteredListContent_.front())) {
        tableViewIsLoadingFlag_->store(true);
        filteredListContent_ = {placeholderRow()};
        redraw(*results);
    }
    if (text.empty()) return;
    searchActivityIndicatorView_->startAnimating();
    // On a tablet the scope bar is hidden (see loadView), so there the worker always gets an empty
    // folder.
    const std::string folder =
        !isTablet() && scope == kCurrentFolderScope ? folderShown() : std::string();
    // The worker holds the screen only weakly, so a running search does not keep the screen alive.
    // It holds its own reference to the shared loading flag, so the flag stays valid even after
    // the screen is gone.
    searchThread_ = fnd::Thread::detach(
        [weak = std::weak_ptr<FilesViewController>(self()), loading = tableViewIsLoadingFlag_, text,
         folder] {
            const fnd::Thread& worker = fnd::Thread::current();
            auto found = FileManager::getItemsArrayForNamePath(text, folder);
            {
                const fnd::WaitingForMainLoop waiting;
                // Waits until the table has produced every row of its current list, or until the
                // search is cancelled. The new list therefore never replaces one while rows are
                // still being made from it.
                while (!worker.isCancelled() && loading->load())
                    std::this_thread::sleep_for(kLoadingPoll);
            }
            if (worker.isCancelled()) return;
            // A newer text may cancel this search after the look above; the cancel happens on
            // the main thread, so looking again there keeps older results off the newer list.
            fnd::RunLoop::main().post(
                [weak, thread = worker.shared_from_this(), found = std::move(found)]() mutable {
                    const auto screen = weak.lock();
                    if (!screen || thread->isCancelled()) return;
                    screen->filteredListContent_ = std::move(found);
                    redraw(*screen->searchDisplayController_->searchResultsTableView());
                });
            // The worker blocks until this runs, so the closure's reference to the worker stays
            // valid. The indicator is left alone when a newer search has cancelled this one,
            // because that newer search started it.
            fnd::RunLoop::main().postAndWait([&] {
                const auto screen = weak.lock();
                if (screen && !worker.isCancelled())
                    screen->searchActivityIndicatorView_->stopAnimating();
            });
        },
        "FilesSearch");
}

// Gives an empty string, not nullopt, for an empty list, and "Searching..." for the single
// placeholder row. For example, three results give "Found 3 items" and one result gives "Found 1
// item".
std::optional<std::string> FilesViewController::searchResultsHeader() const {
    const std::size_t count = filteredListContent_.size();
    if (count == 0) return std::string();
    if (count == 1) {
        if (isPlaceholder(filteredListContent_.front()))
            return fnd::formatString("%@...", {ui::localizedString("Searching")});
        return fnd::formatString("%@ 1 %@",
                                 {ui::localizedString("Found"), ui::localizedString("item")});
    }
    return fnd::formatString("%@ %lu %@",
                             {ui::localizedString("Found"), count, ui::localizedString("items")});
}

// Raises the loading flag for every row and lowers it only at the last row; the worker waits for
// that signal. With three results, rows 0 and 1 leave the flag up and row 2 lowers it. A row past
// the end gets no record, and the cell then keeps its previous labels. The delegate is set only on
// a newly made cell.
std::shared_ptr<ui::TableViewCell> FilesViewController::searchResultCell(ui::TableView& table,
                                                                         std::size_t row) {
    auto cell = std::dynamic_pointer_cast<FilesSearchTableViewCell>(
        table.dequeueReusableCellWithIdentifier(FilesSearchTableViewCell::kIdentifier));
    if (!cell) {
        cell = FilesSearchTableViewCell::make();
        cell->setDelegate(this);
    }
    tableViewIsLoadingFlag_->store(true);
    cell->setCellIndex(static_cast<std::int32_t>(row));
    cell->setItem(row < filteredListContent_.size()
                      ? std::optional<FileRecord>(filteredListContent_[row])
                      : std::nullopt);
    if (row + 1 == filteredListContent_.size()) tableViewIsLoadingFlag_->store(false);
    return cell;
}

// The chosen record is copied before the delay, so later changes to the results list do not affect
// it. The request is registered under this screen, and the destructor drops it with
// cancelPreviousPerformRequests.
void FilesViewController::searchResultChosen(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPathAnimated(path, true);
    searchDisplayController_->setActiveAnimated(false, true);
    if (path.row >= filteredListContent_.size()) return;
    const FileRecord chosen = filteredListContent_[path.row];
    fnd::RunLoop::main().performAfterDelay(this, "sendRevealItemNotification:", kRevealDelay,
                                           [this, chosen] { sendRevealItemNotification(chosen); });
}

// The record's value goes out as the notification's object.
void FilesViewController::sendRevealItemNotification(const FileRecord& item) {
    fnd::NotificationCenter::defaultCenter().postNotificationName(kRevealItemNotification,
                                                                  valueOf(item));
}

}  // namespace corvanella
