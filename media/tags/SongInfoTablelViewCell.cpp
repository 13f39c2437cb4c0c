/*
 * Builds the read-only tag row. make() creates the cell, adds the label, the value text view and
 * the search button to its content view, and hooks the button's touch-up to the delegate, passing
 * the cell itself. The frames are fixed for a 320-point row; the song info screen later resizes
 * the value view for each row.
 */
#include "media/tags/SongInfoTablelViewCell.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TextView.h"

namespace corvanella {

namespace ui = platform::ui;

std::shared_ptr<SongInfoTablelViewCell> SongInfoTablelViewCell::make() {
    auto cell = std::make_shared<SongInfoTablelViewCell>();
    for (const auto& view : {std::shared_ptr<ui::View>(cell->leftLabel_),
                             std::shared_ptr<ui::View>(cell->valueTextView_),
                             std::shared_ptr<ui::View>(cell->searchButton_)})
        cell->contentView()->addSubview(view);
    cell->searchButton_->addTargetActionForControlEvents(
        cell.get(),
        [cell = cell.get()](ui::Control&) {
            // With no delegate set, a tap does nothing.
            if (cell->delegate_)
                cell->delegate_->searchButtonTappedForSongInfoTablelViewCell(*cell);
        },
        ui::kControlEventTouchUpInside);
    return cell;
}

// Label at x 5 (110 wide), value at x 120 (140 wide), button at x 262 (54 wide), all inside a
// 44-point row; the value view is display only.
SongInfoTablelViewCell::SongInfoTablelViewCell()
    : TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier),
      leftLabel_(std::make_shared<ui::Label>(ui::Rect{{5, 0}, {110, 44}})),
      valueTextView_(std::make_shared<ui::TextView>(ui::Rect{{120, 5}, {140, 34}})),
      searchButton_(
          std::make_shared<ui::Button>(ui::ButtonType::System, ui::Rect{{262, 7}, {54, 30}})) {
    valueTextView_->setEditable(false);
    searchButton_->setTitleForState(ui::localizedString("Search"), ui::kControlStateNormal);
}

}  // namespace corvanella
