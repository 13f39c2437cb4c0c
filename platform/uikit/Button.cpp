/*
 * Keeps titles, title colours, images and background images per control state in maps, resolving a
 * state to its own entry or else to the normal state's. Every title or colour change, and every
 * change to enabled, selected or highlighted, refreshes the title label so it shows the current
 * state's title and colour. Size fitting places the current image and title side by side.
 */
#include "platform/uikit/Button.h"

#include "platform/uikit/TextMetrics.h"

namespace platform::ui {

namespace {

template <class T>
void store(std::map<ControlState, T>& values, std::optional<T> value, ControlState state) {
    // A value stores or replaces the state's entry; nullopt erases it, so the state falls back to
    // the normal value again.
    if (value)
        values[state] = std::move(*value);
    else
        values.erase(state);
}

}  // namespace

Button::Button(ButtonType type, const Rect& frame)
    : Control(frame), buttonType_(type), titleLabel_(std::make_shared<Label>()) {
    // The title label starts with the 15-point system font, which sizeThatFits measures with.
    titleLabel_->setFont(Font::systemFontOfSize(15));
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    return std::make_shared<Button>(type);
}

template <class T>
std::optional<T> Button::lookUp(const std::map<ControlState, T>& values, ControlState state) {
    // Lookup is by exact state bits: highlighted and selected together form their own key and fall
    // back only to normal, never to highlighted alone.
    if (const auto it = values.find(state); it != values.end()) return it->second;
    if (const auto it = values.find(kControlStateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> Button::titleForState(ControlState state) const {
    return lookUp(titles_, state);
}

void Button::setTitleForState(std::optional<std::string> title, ControlState state) {
    store(titles_, std::move(title), state);
    refreshTitleLabel();
}

std::optional<Color> Button::titleColorForState(ControlState state) const {
    return lookUp(titleColors_, state);
}

void Button::setTitleColorForState(std::optional<Color> color, ControlState state) {
    store(titleColors_, color, state);
    refreshTitleLabel();
}

std::shared_ptr<Image> Button::imageForState(ControlState state) const {
    return lookUp(images_, state).value_or(nullptr);
}

void Button::setImageForState(std::shared_ptr<Image> image, ControlState state) {
    // A null image erases the entry instead of storing null, so the state shows the normal image
    // again.
    store(images_, image ? std::optional(std::move(image)) : std::nullopt, state);
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const {
    return lookUp(backgroundImages_, state).value_or(nullptr);
}

void Button::setBackgroundImageForState(std::shared_ptr<Image> image, ControlState state) {
    store(backgroundImages_, image ? std::optional(std::move(image)) : std::nullopt, state);
}

void Button::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    refreshTitleLabel();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    refreshTitleLabel();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    refreshTitleLabel();
}

void Button::refreshTitleLabel() {
    titleLabel_->setText(currentTitle());
    // With no colour for the state or for normal, the label keeps the colour it last had.
    if (const auto color = titleColorForState(state())) titleLabel_->setTextColor(*color);
}

Size Button::sizeThatFits(Size) const {
    const Size text = sizeOfText(currentTitle(), titleLabel_->font());
    const Size image = currentImage() ? currentImage()->size() : Size{};
    // E.g. a 60×18 title with a 20×20 image gives 80×20; the size passed in is ignored.
    return {text.width + image.width, std::max(text.height, image.height)};
}

}  // namespace platform::ui
