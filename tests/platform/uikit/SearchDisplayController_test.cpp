#include "platform/uikit/SearchDisplayController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/Window.h"

namespace platform::ui {
namespace {

using Log = std::vector<std::string>;

class Search : public SearchDisplayDelegate, public TableViewDataSource {
  public:
    void searchDisplayControllerDidBeginSearch(SearchDisplayController&) override {
        log.push_back("begin");
    }
    void searchDisplayControllerDidEndSearch(SearchDisplayController&) override {
        log.push_back("end");
    }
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
    SearchDisplayController controller(bar, nullptr);
    controller.setDelegate(&search);
    controller.setSearchResultsDataSource(&search);

    EXPECT_FALSE(bar->simulateTyping("x")) << "not editing yet";
    ASSERT_TRUE(bar->simulateTapInField());
    EXPECT_TRUE(controller.active());
    EXPECT_TRUE(bar->showsCancelButton());
    EXPECT_FALSE(controller.searchResultsTableViewVisible());
    bar->simulateTyping("mp");
    EXPECT_TRUE(controller.searchResultsTableViewVisible());
    EXPECT_TRUE(bar->simulateScopeButtonTap(1));
    EXPECT_TRUE(bar->simulateCancelButtonTap());
    EXPECT_EQ(search.log, (Log{"begin", "search 'm'", "search 'mp'", "rows asked", "scope 1",
                               "rows asked", "end"}));
    EXPECT_FALSE(controller.active());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(bar->isFirstResponder());
}

}  // namespace
}  // namespace platform::ui
