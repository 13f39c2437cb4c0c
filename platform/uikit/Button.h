#pragma once
// Stands in for the platform's button: titles, title colours, images and background images per
// control state. The state's own value wins; a state without one shows the normal state's.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Control.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"

namespace platform::ui {

enum class ButtonType {
    Custom = 0,
    System = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5,
};
constexpr ButtonType kButtonTypeRoundedRect = ButtonType::System;

class Button : public Control {
  public:
    explicit Button(ButtonType type = ButtonType::Custom, const Rect& frame = {});
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return buttonType_; }

    std::optional<std::string> titleForState(ControlState state) const;
    void setTitleForState(std::optional<std::string> title, ControlState state);
    std::optional<Color> titleColorForState(ControlState state) const;
    void setTitleColorForState(std::optional<Color> color, ControlState state);
    std::shared_ptr<Image> imageForState(ControlState state) const;
    void setImageForState(std::shared_ptr<Image> image, ControlState state);
    std::shared_ptr<Image> backgroundImageForState(ControlState state) const;
    void setBackgroundImageForState(std::shared_ptr<Image> image, ControlState state);

    // What the button shows in its present state.
    std::string currentTitle() const { return titleForState(state()).value_or(""); }
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const {
        return backgroundImageForState(state());
    }
    // The label that shows the current title (its font is the one to set).
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    Size sizeThatFits(Size size) const override;

  private:
    template <class T>
    static std::optional<T> lookUp(const std::map<ControlState, T>& values, ControlState state);
    void refreshTitleLabel();

    ButtonType buttonType_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, std::shared_ptr<Image>> images_;
    std::map<ControlState, std::shared_ptr<Image>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform::ui
