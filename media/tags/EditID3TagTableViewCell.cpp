/*
 * A table cell pairs a label with a text field and acts as the field's delegate, passing each
 * editing question on to its own delegate. When there is no delegate, or it gives no answer, the
 * field's default applies: editing and every change are allowed.
 */
#include "media/tags/EditID3TagTableViewCell.h"

#include "platform/uikit/Label.h"

namespace corvanella {

namespace ui = platform::ui;

// Subviews and the field's delegate are wired here rather than in the constructor, so a cell built
// any other way shows neither view and its field reports to nobody.
std::shared_ptr<EditID3TagTableViewCell> EditID3TagTableViewCell::make() {
    auto cell = std::make_shared<EditID3TagTableViewCell>();
    cell->contentView()->addSubview(cell->label_);
    cell->contentView()->addSubview(cell->valueTextField_);
    cell->valueTextField_->setDelegate(cell.get());
    return cell;
}

// In a 44-point row the 30-point field sits 7 points down, centring it, just right of the 90-point
// label.
EditID3TagTableViewCell::EditID3TagTableViewCell()
    : TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier),
      label_(std::make_shared<ui::Label>(ui::Rect{{10, 0}, {90, 44}})),
      valueTextField_(std::make_shared<ui::TextField>(ui::Rect{{105, 7}, {200, 30}})) {}

bool EditID3TagTableViewCell::textFieldShouldBeginEditing(ui::TextField& field) {
    return delegate_ ? delegate_->editID3TagTableViewCellTextFieldShouldBeginEditing(*this, field)
                           .value_or(true)
                     : true;
}

bool EditID3TagTableViewCell::textFieldShouldEndEditing(ui::TextField& field) {
    return delegate_ ? delegate_->editID3TagTableViewCellTextFieldShouldEndEditing(*this, field)
                           .value_or(true)
                     : true;
}

// Only without a delegate answer does Return dismiss the keyboard; a given answer is returned and
// the field keeps focus.
bool EditID3TagTableViewCell::textFieldShouldReturn(ui::TextField& field) {
    if (delegate_)
        if (const auto answer =
                delegate_->editID3TagTableViewCellTextFieldShouldReturn(*this, field))
            return *answer;
    field.resignFirstResponder();
    return true;
}

bool EditID3TagTableViewCell::textFieldShouldChangeCharactersInRangeReplacementString(
    ui::TextField& field, ui::TextRange range, const std::string& replacement) {
    return delegate_
               ? delegate_
                     ->editID3TagTableViewCellTextFieldShouldChangeCharactersInRangeReplacementString(
                         *this, field, range, replacement)
                     .value_or(true)
               : true;
}

}  // namespace corvanella
