/*
 * Bridges a table view to the picker's callbacks. The row count comes from setCount, each visible
 * row is built by asking rowAt, and taps are forwarded to tapped after the row is deselected. The
 * table holds raw pointers to this object as its data source and delegate, which the destructor
 * clears.
 */
#include "platform/services/PickerTable.h"

#include <algorithm>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace platform::services {

namespace {

constexpr const char* kCellIdentifier = "PickerRow";

}  // namespace

PickerTable::PickerTable(RowAt rowAt, Tapped tapped)
    : rowAt_(std::move(rowAt)), tapped_(std::move(tapped)) {}

PickerTable::~PickerTable() {
    if (table_) {
        // The table may outlive this object through its superview, so it must not keep pointing
        // here.
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

void PickerTable::addTo(ui::View& root, double top) {
    const ui::Rect bounds = root.bounds();
    // Height is clamped at zero: a root 400 high with top 500 gets an empty table rather than a
    // negative one.
    table_ = std::make_shared<ui::TableView>(
        ui::Rect{{0, top}, {bounds.width(), std::max(bounds.height() - top, 0.0)}});
    table_->setAutoresizingMask(ui::kViewAutoresizingFlexibleWidth |
                                ui::kViewAutoresizingFlexibleHeight);
    table_->setDataSource(this);
    table_->setDelegate(this);
    root.addSubview(table_);
}

void PickerTable::setCount(std::size_t count) {
    count_ = count;
    if (table_) table_->reloadData();
}

void PickerTable::reloadRow(std::size_t index) {
    // Indices at or beyond the current count are ignored.
    if (table_ && index < count_)
        table_->reloadRowsAtIndexPathsWithRowAnimation({{0, index}},
                                                       ui::TableViewRowAnimation::None);
}

std::shared_ptr<ui::TableViewCell> PickerTable::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell =
            std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    const Row row = rowAt_(indexPath.row);
    cell->textLabel()->setText(row.title);
    cell->imageView()->setImage(row.image);
    // Set on every call because a reused cell still shows the previous row's check mark.
    cell->setAccessoryType(row.checked ? ui::TableViewCellAccessoryType::Checkmark
                                       : ui::TableViewCellAccessoryType::None);
    return cell;
}

void PickerTable::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                   const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPathAnimated(indexPath, false);
    if (tapped_) tapped_(indexPath.row);
}

}  // namespace platform::services
