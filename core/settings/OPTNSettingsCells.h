#pragma once
// The settings screen's row cells for switches, text fields and sliders (the interface files
// "OPTNPSToggleSwitchSpecifierViewCell", "OPTNPSTextFieldSpecifierViewCell" and
// "OPTNPSSliderSpecifierViewCell"). Each remembers the key of the row it shows. Main thread only.

#include <memory>
#include <string>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Slider.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"

namespace corvanella {

class OPTNSpecifierCell : public platform::ui::TableViewCell {
  public:
    using TableViewCell::TableViewCell;
    // A cell with its subviews in place (a view takes subviews only once it is shared).
    template <class Cell>
    static std::shared_ptr<Cell> make(std::string reuseIdentifier) {
        auto cell = std::make_shared<Cell>(std::move(reuseIdentifier));
        cell->addSubviews();
        return cell;
    }
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }

  private:
    std::string key_;
};

// A title on the left, the switch on the right.
class OPTNPSToggleSwitchSpecifierViewCell : public OPTNSpecifierCell {
  public:
    explicit OPTNPSToggleSwitchSpecifierViewCell(std::string reuseIdentifier);
    void addSubviews();
    const std::shared_ptr<platform::ui::Switch>& toggle() const { return toggle_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<platform::ui::Switch> toggle_;
};

// A title on the left, the field filling the rest of the row.
class OPTNPSTextFieldSpecifierViewCell : public OPTNSpecifierCell {
  public:
    explicit OPTNPSTextFieldSpecifierViewCell(std::string reuseIdentifier);
    void addSubviews();
    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    const std::shared_ptr<platform::ui::TextField>& textField() const { return textField_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::TextField> textField_;
};

// The slider between its minimum and maximum images.
class OPTNPSSliderSpecifierViewCell : public OPTNSpecifierCell {
  public:
    explicit OPTNPSSliderSpecifierViewCell(std::string reuseIdentifier);
    void addSubviews();
    const std::shared_ptr<platform::ui::Slider>& slider() const { return slider_; }
    const std::shared_ptr<platform::ui::ImageView>& minImage() const { return minImage_; }
    const std::shared_ptr<platform::ui::ImageView>& maxImage() const { return maxImage_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<platform::ui::Slider> slider_;
    std::shared_ptr<platform::ui::ImageView> minImage_;
    std::shared_ptr<platform::ui::ImageView> maxImage_;
};

}  // namespace corvanella
