/*
 * Builds the cell through make(), which adds the field that the constructor made and set up.
 */
#include "core/views/FileEditTablelViewCell.h"

namespace corvanella {

namespace ui = platform::ui;

std::shared_ptr<FileEditTablelViewCell> FileEditTablelViewCell::make() {
    // Only this class can make a PrivateTag, so every cell comes through here with its field in
    // place.
    auto cell = std::make_shared<FileEditTablelViewCell>(PrivateTag{});
    cell->contentView()->addSubview(cell->textField_);
    return cell;
}

FileEditTablelViewCell::FileEditTablelViewCell(PrivateTag)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier),
      textField_(std::make_shared<ui::TextField>(ui::Rect{{20, 11}, {280, 22}})) {
    textField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    textField_->setAutocorrectionType(ui::TextAutocorrectionType::No);
    textField_->setReturnKeyType(ui::ReturnKeyType::Done);
}

}  // namespace corvanella
