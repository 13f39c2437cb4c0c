#pragma once
// The one-field table cell of the naming screens (the Files screen's name editor, the
// new-playlist screen): a text field across the row.

#include <memory>

#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"

namespace corvanella {

// The one row of a section: a text field.
class FileEditTablelViewCell : public platform::ui::TableViewCell {
    struct PrivateTag {};

  public:
    static constexpr const char* kIdentifier = "FileEditTablelViewCell";
    static std::shared_ptr<FileEditTablelViewCell> make();
    explicit FileEditTablelViewCell(PrivateTag);

    const std::shared_ptr<platform::ui::TextField>& textField() const { return textField_; }

  private:
    std::shared_ptr<platform::ui::TextField> textField_;
};

}  // namespace corvanella
