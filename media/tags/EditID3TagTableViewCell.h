#pragma once
// An editable tag row of the song info screen: a label and a text field for one tag key. The
// field's questions go to the delegate with the cell; a question the delegate does not answer
// is answered yes (and Return then ends the field's editing). Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"

namespace platform::ui {
class Label;
}

namespace corvanella {

class EditID3TagTableViewCell;

// Each question answers nothing when the delegate does not answer it.
class EditID3TagTableViewCellDelegate {
  public:
    virtual ~EditID3TagTableViewCellDelegate() = default;
    virtual std::optional<bool> editID3TagTableViewCellTextFieldShouldBeginEditing(
        EditID3TagTableViewCell&, platform::ui::TextField&) {
        return std::nullopt;
    }
    virtual std::optional<bool> editID3TagTableViewCellTextFieldShouldEndEditing(
        EditID3TagTableViewCell&, platform::ui::TextField&) {
        return std::nullopt;
    }
    virtual std::optional<bool> editID3TagTableViewCellTextFieldShouldReturn(
        EditID3TagTableViewCell&, platform::ui::TextField&) {
        return std::nullopt;
    }
    virtual std::optional<bool>
    editID3TagTableViewCellTextFieldShouldChangeCharactersInRangeReplacementString(
        EditID3TagTableViewCell&, platform::ui::TextField&, platform::ui::TextRange,
        const std::string&) {
        return std::nullopt;
    }
};

class EditID3TagTableViewCell : public platform::ui::TableViewCell,
                                public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "EditID3TagTableViewCell";

    static std::shared_ptr<EditID3TagTableViewCell> make();
    EditID3TagTableViewCell();

    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    const std::shared_ptr<platform::ui::TextField>& valueTextField() const {
        return valueTextField_;
    }
    const std::string& id3TagKey() const { return id3TagKey_; }
    void setId3TagKey(std::string key) { id3TagKey_ = std::move(key); }
    void setDelegate(EditID3TagTableViewCellDelegate* delegate) { delegate_ = delegate; }

    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(
        platform::ui::TextField& field, platform::ui::TextRange range,
        const std::string& replacement) override;

  private:
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::TextField> valueTextField_;
    std::string id3TagKey_;
    EditID3TagTableViewCellDelegate* delegate_ = nullptr;
};

}  // namespace corvanella
