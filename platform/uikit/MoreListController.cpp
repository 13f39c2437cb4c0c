/*
 * Lists, as table rows, the tab bar controller's view controllers from firstIndex_ onward; row n
 * maps to index firstIndex_ + n. The table is created in loadView with this controller as both its
 * data source and its delegate, and a selected row selects that controller's tab.
 */
#include "platform/uikit/MoreListController.h"

#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarController.h"
#include "platform/uikit/TabBarItem.h"

namespace platform::ui {

MoreListController::MoreListController(TabBarController& tabBarController, std::size_t firstIndex)
    : tabBarController_(tabBarController), firstIndex_(firstIndex) {
    setTitle("More");
}

void MoreListController::loadView() {
    // The table fills the main screen's bounds and becomes this controller's view.
    tableView_ = std::make_shared<TableView>(Screen::mainScreen().bounds());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    setView(tableView_);
    // Shows the edit button, although editing style None keeps rows from being deleted.
    navigationItem()->setRightBarButtonItem(editButtonItem());
}

std::size_t MoreListController::tableViewNumberOfRowsInSection(TableView&, std::size_t) {
    const auto count = tabBarController_.viewControllers().size();
    // For example, 7 controllers with firstIndex_ 4 give 3 rows; fewer than firstIndex_ give 0
    // instead of an unsigned wrap-around.
    return count > firstIndex_ ? count - firstIndex_ : 0;
}

std::shared_ptr<TableViewCell> MoreListController::tableViewCellForRowAtIndexPath(
    TableView& table, const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier("MoreListCell");
    // Builds a fresh cell only when the table has none to reuse under "MoreListCell".
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "MoreListCell");
    // at() throws std::out_of_range if the controller list has shrunk below the row asked for.
    const auto& controller = tabBarController_.viewControllers().at(firstIndex_ + indexPath.row);
    cell->textLabel()->setText(controller->tabBarItem()->title());
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void MoreListController::tableViewDidSelectRowAtIndexPath(TableView& table,
                                                          const IndexPath& indexPath) {
    // The row is deselected before the tab switch, so it is not left highlighted.
    table.deselectRowAtIndexPathAnimated(indexPath, true);
    tabBarController_.setSelectedIndex(firstIndex_ + indexPath.row);
}

}  // namespace platform::ui
