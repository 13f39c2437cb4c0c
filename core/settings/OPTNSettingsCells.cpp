/*
 * Builds and lays out the settings row cells for switches, text fields and sliders. Each
 * constructor makes the cell's controls and turns off the selection highlight. addSubviews, called
 * by OPTNSpecifierCell::make once the cell is shared, puts the controls into the content view.
 * layoutSubviews runs the base layout first, then places the controls inside the content view's
 * bounds with a fixed margin.
 */
#include "core/settings/OPTNSettingsCells.h"

#include <algorithm>

namespace corvanella {

namespace {

namespace ui = platform::ui;

// Space kept between controls and between controls and the content view's edges.
constexpr double kMargin = 10;
// Side of the square images at the slider's ends.
constexpr double kImageSide = 21;
// The switch's fixed size, used both when it is made and at each layout.
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;

}  // namespace

OPTNPSToggleSwitchSpecifierViewCell::OPTNPSToggleSwitchSpecifierViewCell(
    std::string reuseIdentifier)
    : OPTNSpecifierCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      toggle_(std::make_shared<ui::Switch>(ui::Rect{{0, 0}, {kSwitchWidth, kSwitchHeight}})) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void OPTNPSToggleSwitchSpecifierViewCell::addSubviews() {
    contentView()->addSubview(toggle_);
}

void OPTNPSToggleSwitchSpecifierViewCell::layoutSubviews() {
    OPTNSpecifierCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    // Right-aligned and centred vertically: in a 320×44 content view the switch sits at x 259, y
    // 6.5.
    toggle_->setFrame(
        {{bounds.width() - kMargin - kSwitchWidth, (bounds.height() - kSwitchHeight) / 2},
         {kSwitchWidth, kSwitchHeight}});
}

OPTNPSTextFieldSpecifierViewCell::OPTNPSTextFieldSpecifierViewCell(std::string reuseIdentifier)
    : OPTNSpecifierCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      label_(std::make_shared<ui::Label>()),
      textField_(std::make_shared<ui::TextField>()) {
    textField_->setTextAlignment(ui::TextAlignment::Left);
    textField_->setReturnKeyType(ui::ReturnKeyType::Done);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void OPTNPSTextFieldSpecifierViewCell::addSubviews() {
    contentView()->addSubview(label_);
    contentView()->addSubview(textField_);
}

void OPTNPSTextFieldSpecifierViewCell::layoutSubviews() {
    OPTNSpecifierCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    label_->sizeToFit();
    // The label keeps its fitted width but never takes more than half the row, so a long title
    // cannot push the field out.
    const double labelWidth = std::min(label_->bounds().width(), bounds.width() / 2);
    label_->setFrame({{kMargin, 0}, {labelWidth, bounds.height()}});
    // The field starts one margin after the label and runs to one margin from the right edge. In a
    // 320-wide view with a 90-wide label, the field is at x 110 and 200 wide; in a narrow row its
    // width stops at 0.
    const double fieldX = kMargin * 2 + labelWidth;
    textField_->setFrame(
        {{fieldX, 0}, {std::max(0.0, bounds.width() - fieldX - kMargin), bounds.height()}});
}

OPTNPSSliderSpecifierViewCell::OPTNPSSliderSpecifierViewCell(std::string reuseIdentifier)
    : OPTNSpecifierCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      slider_(std::make_shared<ui::Slider>()),
      minImage_(std::make_shared<ui::ImageView>()),
      maxImage_(std::make_shared<ui::ImageView>()) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void OPTNPSSliderSpecifierViewCell::addSubviews() {
    contentView()->addSubview(minImage_);
    contentView()->addSubview(slider_);
    contentView()->addSubview(maxImage_);
}

void OPTNPSSliderSpecifierViewCell::layoutSubviews() {
    OPTNSpecifierCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const double imageY = (bounds.height() - kImageSide) / 2;
    double left = kMargin;
    double right = bounds.width() - kMargin;
    // Images take room only when set, so a slider without images spans from margin to margin.
    if (minImage_->image()) {
        minImage_->setFrame({{left, imageY}, {kImageSide, kImageSide}});
        left += kImageSide + kMargin;
    }
    if (maxImage_->image()) {
        // The max image sits against the right margin and the slider ends one margin before it. In
        // a 320-wide view with both images, the slider runs from x 41 to 279, 238 wide.
        right -= kImageSide;
        maxImage_->setFrame({{right, imageY}, {kImageSide, kImageSide}});
        right -= kMargin;
    }
    slider_->setFrame({{left, 0}, {std::max(0.0, right - left), bounds.height()}});
}

}  // namespace corvanella
