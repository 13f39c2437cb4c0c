#pragma once
// The list under a phone's "More" tab: one row per controller that did not fit on the tab bar,
// titled by its tab item; a tap selects that controller.

#include <memory>

#include "platform/uikit/TableView.h"
#include "platform/uikit/ViewController.h"

namespace platform::ui {

class TabBarController;

class MoreListController : public ViewController, TableViewDataSource, TableViewDelegate {
  public:
    // The first controller listed is the one at `firstIndex` of the tab bar controller.
    MoreListController(TabBarController& tabBarController, std::size_t firstIndex);

    const std::shared_ptr<TableView>& tableView() { return tableView_; }

    void loadView() override;
    std::size_t tableViewNumberOfRowsInSection(TableView&, std::size_t) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&,
                                                                  const IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) override;
    TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&,
                                                                     const IndexPath&) override {
        return TableViewCellEditingStyle::None;
    }

  private:
    TabBarController& tabBarController_;
    std::size_t firstIndex_;
    std::shared_ptr<TableView> tableView_;
};

}  // namespace platform::ui
