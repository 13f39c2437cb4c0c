/*
 * Tests how a search display controller drives a search bar and its own results table, with
 * simulated taps and typing on the bar standing in for the user. The `Search` fake serves as both
 * delegate and results data source and appends each callback to one log, so a single expected log
 * fixes the order of begin, search, reload, scope and end calls. The second test checks where the
 * results table is placed in the screen's view hierarchy while text is present.
 */
#include "platform/uikit/SearchDisplayController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"

namespace platform::ui {
namespace {

using Log = std::vector<std::string>;

// Fake that records every delegate and data source callback it receives, in order, into `log`.
class Search : public SearchDisplayDelegate, public TableViewDataSource {
  public:
    void searchDisplayControllerDidBeginSearch(SearchDisplayController&) override {
        log.push_back("begin");
    }
    void searchDisplayControllerDidEndSearch(SearchDisplayController&) override {
        log.push_back("end");
    }
    // Allows a reload only for two or more characters, so the log shows whether the controller
    // obeyed a refusal: typing "m" must not be followed by "rows asked".
    bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                 const std::string& text) override {
        log.push_back("search '" + text + "'");
        return text.size() >= 2;
    }
    bool searchDisplayControllerShouldReloadTableForSearchScope(SearchDisplayController&,
                                                                long scope) override {
        log.push_back("scope " + std::to_string(scope));
        return true;
    }
    // Logs each row count request, which marks a results table reload; it reports zero rows, so no
    // cell is ever requested.
    std::size_t tableViewNumberOfRowsInSection(TableView&, std::size_t) override {
        log.push_back("rows asked");
        return 0;
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&,
                                                                  const IndexPath&) override {
        return nullptr;
    }
    Log log;
};

TEST(SearchDisplayController, EditingTheBarRunsASearchWithItsOwnResultsTable) {
    auto window = std::make_shared<Window>();
    auto bar = std::make_shared<SearchBar>();
    bar->setScopeButtonTitles({"All", "Folder"});
    window->addSubview(bar);
    Search search;
    // A null contents controller is passed, so this test covers only the bar, the delegate and the
    // results table.
    SearchDisplayController controller(bar, nullptr);
    controller.setDelegate(&search);
    controller.setSearchResultsDataSource(&search);

    // Typing is refused until the field has been tapped and is editing.
    EXPECT_FALSE(bar->simulateTyping("x")) << "not editing yet";
    ASSERT_TRUE(bar->simulateTapInField());
    EXPECT_TRUE(controller.active());
    EXPECT_TRUE(bar->showsCancelButton());
    // Beginning a search alone does not show the results table; a reload allowed by the delegate
    // does.
    EXPECT_FALSE(controller.searchResultsTableViewVisible());
    // Typing "mp" arrives one character at a time, giving two search callbacks; only the second
    // passes the two-character rule and reloads, so the table appears.
    bar->simulateTyping("mp");
    EXPECT_TRUE(controller.searchResultsTableViewVisible());
    EXPECT_TRUE(bar->simulateScopeButtonTap(1));
    // Cancel ends the search, clears the text and gives up first responder, as the expectations
    // below check.
    EXPECT_TRUE(bar->simulateCancelButtonTap());
    EXPECT_EQ(search.log, (Log{"begin", "search 'm'", "search 'mp'", "rows asked", "scope 1",
                               "rows asked", "end"}));
    EXPECT_FALSE(controller.active());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(bar->isFirstResponder());
}

// Without a delegate, one typed character is enough to show the results table.
TEST(SearchDisplayController, TheResultsTableLiesOverTheContentBelowTheBarWhileItShows) {
    auto screen = std::make_shared<ViewController>();
    screen->setView(std::make_shared<View>(Rect{{0, 0}, {320, 480}}));
    auto bar = std::make_shared<SearchBar>(Rect{{0, 0}, {320, 44}});
    screen->view()->addSubview(bar);
    auto window = std::make_shared<Window>();
    window->addSubview(screen->view());
    SearchDisplayController controller(bar, screen.get());
    // The table exists before any search starts, so the same pointer can be compared as it is
    // added and removed.
    const auto& results = controller.searchResultsTableView();

    ASSERT_TRUE(bar->simulateTapInField());
    EXPECT_EQ(results->superview(), nullptr) << "no text yet";
    bar->simulateTyping("a");
    EXPECT_EQ(results->superview(), screen->view());
    // Laid over the screen below the 44-point bar: y starts at 44 and the height is 480 − 44 =
    // 436.
    EXPECT_EQ(results->frame(), (Rect{{0, 44}, {320, 436}}));
    // Added as the last subview, so it sits in front of the screen's other content.
    EXPECT_EQ(screen->view()->subviews().back(), results);
    // Deleting the only character leaves the text empty, which takes the table out again.
    bar->simulateBackspace();
    EXPECT_EQ(results->superview(), nullptr);
    // The table is shown again here, so the cancel below has a table it must remove.
    bar->simulateTyping("b");
    ASSERT_TRUE(bar->simulateCancelButtonTap());
    EXPECT_EQ(results->superview(), nullptr);
}

}  // namespace
}  // namespace platform::ui
