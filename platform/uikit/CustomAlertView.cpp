/*
 * Keeps each shown dialog alive through a process-wide list of windows, one window per dialog.
 * show() lays the dialog out, puts it in a new window and centres it there, then records the
 * window. close() drops that record and takes down the buttons. The buttons are built anew on each
 * show, and their touch-up-inside actions lead back to buttonTapped().
 */
#include "platform/uikit/CustomAlertView.h"

#include <algorithm>

namespace platform::ui {

namespace {

// The windows of the shown dialogs, each holding its dialog; a dialog only refers back to its
// window, so nothing holds itself.
std::vector<std::shared_ptr<Window>>& shownWindows() {
    // Function-local static, so it is made on first use. Its entries are the only owning
    // references to the dialogs' windows.
    static std::vector<std::shared_ptr<Window>> windows;
    return windows;
}

}  // namespace

CustomAlertView::CustomAlertView() {
    setBackgroundColor(Color::whiteColor());
    layer().setCornerRadius(7);
}

CustomAlertView::~CustomAlertView() = default;

std::vector<std::shared_ptr<CustomAlertView>> CustomAlertView::shownDialogs() {
    std::vector<std::shared_ptr<CustomAlertView>> dialogs;
    // show() adds nothing but the dialog to its window, so the first subview is the dialog and the
    // cast holds.
    for (const auto& window : shownWindows())
        dialogs.push_back(std::static_pointer_cast<CustomAlertView>(window->subviews().front()));
    return dialogs;
}

void CustomAlertView::show() {
    // A second show() while shown would append a second set of buttons in layOut(), so it returns
    // early.
    if (visible()) return;
    layOut();
    const auto window = std::make_shared<Window>();
    window->setHidden(false);
    window->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    // layOut() has already set the bounds, so the centre lands the dialog's middle on the window's
    // middle.
    setCenter(window->bounds().center());
    window_ = window;
    shownWindows().push_back(window);
}

void CustomAlertView::close() {
    const auto window = window_.lock();
    if (!window) return;
    const auto self = shared_from_this();  // the window may hold the last reference
    // Dropping the list's entry leaves the local `window` as the last owner, so the window goes
    // when close() returns.
    std::erase(shownWindows(), window);
    removeFromSuperview();
    window_.reset();
    // buttons() is empty from here until the next show() rebuilds it.
    for (const auto& button : buttons_) button->removeFromSuperview();
    buttons_.clear();
}

bool CustomAlertView::simulateButtonTap(long buttonIndex) {
    // A closed dialog or an index outside [0, count) takes no tap and answers false.
    if (!visible() || buttonIndex < 0 || buttonIndex >= long(buttons_.size())) return false;
    return buttons_[std::size_t(buttonIndex)]->simulateTap();
}

void CustomAlertView::layOut() {
    const Size content = contentView_ ? contentView_->bounds().size : Size{};
    const double buttonsHeight = buttonTitles_.empty() ? 0 : kButtonHeight;
    // Example: a 280×100 content view and two titles give a 280×150 dialog.
    setBounds({{0, 0}, {content.width, content.height + buttonsHeight}});
    if (contentView_) {
        contentView_->setFrame({{0, 0}, content});
        addSubview(contentView_);
    }
    const double buttonWidth =
        content.width / double(std::max<std::size_t>(1, buttonTitles_.size()));
    // The dialog owns its buttons and each button owns its action, so the action holds only a weak
    // pointer and does nothing once the dialog is gone.
    const std::weak_ptr<Responder> weakSelf = weak_from_this();
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto button = std::make_shared<Button>(
            ButtonType::Custom,
            Rect{{double(i) * buttonWidth, content.height}, {buttonWidth, kButtonHeight}});
        button->setTitleForState(buttonTitles_[i], kControlStateNormal);
        button->addTargetActionForControlEvents(
            this,
            [weakSelf, i](Control&) {
                if (const auto self = std::static_pointer_cast<CustomAlertView>(weakSelf.lock()))
                    self->buttonTapped(long(i));
            },
            kControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(std::move(button));
    }
}

void CustomAlertView::buttonTapped(long buttonIndex) {
    // The handler decides whether the dialog closes; without one, every tap closes it.
    if (buttonHandler_)
        buttonHandler_(*this, buttonIndex);
    else
        close();
}

}  // namespace platform::ui
