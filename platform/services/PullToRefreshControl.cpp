/*
 * Places the control in its table and raises its refresh event, without letting refreshes overlap.
 */
#include "platform/services/PullToRefreshControl.h"

#include "platform/uikit/TableView.h"

namespace platform::services {

std::shared_ptr<PullToRefreshControl> PullToRefreshControl::addToTable(ui::TableView& table) {
    // At y = -60 it sits above the first row, in view only while the table is pulled down.
    auto control = std::make_shared<PullToRefreshControl>(
        ui::Rect{{0, -kHeight}, {table.bounds().size.width, kHeight}});
    control->setAccessibilityLabel("Pull to refresh");
    table.addSubview(control);
    return control;
}

void PullToRefreshControl::triggerRefresh() {
    if (refreshing_) return;
    // Set before the actions run, so a trigger from inside an action is ignored.
    refreshing_ = true;
    sendActionsForControlEvents(ui::kControlEventValueChanged);
}

}  // namespace platform::services
