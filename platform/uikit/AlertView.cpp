/*
 * Alert behaviour lives here. The constructor fills the button list, and setAlertViewStyle
 * rebuilds the text fields. show() makes a private window for the fields and appends the alert to
 * a function-local static list, and dismissal undoes both. simulateButtonTap checks visibility,
 * the index and the delegate's enable answer, then goes through
 * dismissWithClickedButtonIndexAnimated, so the dismiss callbacks run in one place. The list holds
 * shared pointers, so a shown alert stays alive until it is dismissed.
 */
#include "platform/uikit/AlertView.h"

#include <algorithm>

namespace platform::ui {

namespace {

// The list is created on first use and lives for the whole process.
std::vector<std::shared_ptr<AlertView>>& shownList() {
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, AlertViewDelegate* delegate,
                     std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : View(Rect{{0, 0}, {270, 140}}),
      title_(std::move(title)),
      message_(std::move(message)),
      delegate_(delegate) {
    // The cancel button is added before the others, so its index comes before theirs.
    if (cancelButtonTitle) setCancelButtonIndex(addButtonWithTitle(std::move(*cancelButtonTitle)));
    for (auto& other : otherButtonTitles) addButtonWithTitle(std::move(other));
}

AlertView::~AlertView() = default;

std::vector<std::shared_ptr<AlertView>> AlertView::shownAlerts() {
    return shownList();
}

std::shared_ptr<AlertView> AlertView::visibleAlert() {
    const auto& alerts = shownList();
    return alerts.empty() ? nullptr : alerts.back();
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    alertViewStyle_ = style;
    // Old fields leave the window and the vector before the new style's set is made, so switching
    // styles never piles up fields.
    for (const auto& field : textFields_) field->removeFromSuperview();
    textFields_.clear();
    const auto addField = [&](bool secure) {
        auto field = std::make_shared<TextField>(Rect{{10, 0}, {250, 30}});
        field->setSecureTextEntry(secure);
        textFields_.push_back(field);
        // Only a shown alert has a window; otherwise show() adds the fields later.
        if (window_) window_->addSubview(field);
    };
    switch (style) {
        case AlertViewStyle::Default:
            break;
        case AlertViewStyle::SecureTextInput:
            addField(true);
            break;
        case AlertViewStyle::PlainTextInput:
            addField(false);
            break;
        case AlertViewStyle::LoginAndPasswordInput:
            addField(false);
            addField(true);
            // Indexes 0 and 1 exist because two fields were just added.
            textFields_[0]->setPlaceholder("Login");
            textFields_[1]->setPlaceholder("Password");
            break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(std::size_t index) const {
    // An index outside the style's fields gives nullptr rather than failing, for example 1 under
    // PlainTextInput.
    return index < textFields_.size() ? textFields_[index] : nullptr;
}

void AlertView::show() {
    // Showing twice does nothing, because an existing window marks the alert as shown.
    if (window_) return;
    // shared_from_this needs the alert to be owned by a shared_ptr already.
    const auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (delegate_) delegate_->willPresentAlertView(*this);
    // The window holds the fields, not the alert, which holds the window.
    window_ = std::make_shared<Window>();
    window_->setHidden(false);
    setCenter(window_->bounds().center());
    for (const auto& field : textFields_) window_->addSubview(field);
    shownList().push_back(self);
    // The first field takes the keyboard, as on the platform.
    if (!textFields_.empty()) textFields_.front()->becomeFirstResponder();
    if (delegate_) delegate_->didPresentAlertView(*this);
}

void AlertView::dismissWithClickedButtonIndexAnimated(long buttonIndex, bool) {
    if (!window_) return;
    const auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (delegate_) delegate_->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
    // self holds the alert across this erase, which may drop the list's last strong pointer, so
    // the calls after it still reach a live object.
    std::erase(shownList(), self);
    for (const auto& field : textFields_) field->removeFromSuperview();
    // Clearing window_ makes visible() false and lets show() run again.
    window_.reset();
    if (delegate_) delegate_->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
    if (didDismissHandler_) didDismissHandler_(*this, buttonIndex);
}

bool AlertView::simulateButtonTap(long buttonIndex) {
    if (!window_ || !ButtonList::contains(buttonIndex)) return false;
    // A refused first other button takes nothing: no callback runs and the alert stays shown.
    if (buttonIndex == firstOtherButtonIndex() && delegate_ &&
        !delegate_->alertViewShouldEnableFirstOtherButton(*this))
        return false;
    const auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (delegate_) delegate_->alertViewClickedButtonAtIndex(*this, buttonIndex);
    if (clickedHandler_) clickedHandler_(*this, buttonIndex);
    // The dismissal runs after the click calls, so the order is clicked, willDismiss, didDismiss,
    // then the dismiss handler.
    dismissWithClickedButtonIndexAnimated(buttonIndex, true);
    return true;
}

}  // namespace platform::ui
