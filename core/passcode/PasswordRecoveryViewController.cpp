/*
 * Lays out a rounded container holding one e-mail field when the view loads, refills the field
 * from email_ each time the screen is about to appear, and focuses it only on the first
 * appearance. The Done bar button and the keyboard's return key both go through done(), which
 * checks the field's whole text and either shows an alert or passes the text to the delegate. The
 * Disable button goes straight to the delegate. Both buttons hold the screen weakly, so they do
 * nothing once it is gone.
 */
#include "core/passcode/PasswordRecoveryViewController.h"

#include <regex>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/NavigationItem.h"

namespace corvanella {

namespace {

namespace ui = platform::ui;
using ui::localizedString;

constexpr double kCornerRadius = 12;

}  // namespace

PasswordRecoveryViewController::PasswordRecoveryViewController()
    : ViewController("PasswordRecoveryViewController") {}

bool PasswordRecoveryViewController::isValidEmailAddress(const std::string& text) {
    static const std::regex pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
    return std::regex_match(text, pattern);
}

void PasswordRecoveryViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double width = view()->bounds().width();
    textFieldContainerView_ = std::make_shared<ui::View>(ui::Rect{{10, 20}, {width - 20, 44}});
    textFieldContainerView_->layer().setCornerRadius(kCornerRadius);
    // The field starts 10 points inside the container and is 20 points narrower than it, which
    // leaves a 10-point gap on each side.
    emailTextFied_ = std::make_shared<ui::TextField>(ui::Rect{{10, 0}, {width - 40, 44}});
    emailTextFied_->setKeyboardType(ui::KeyboardType::EmailAddress);
    emailTextFied_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    emailTextFied_->setAutocorrectionType(ui::TextAutocorrectionType::No);
    emailTextFied_->setReturnKeyType(ui::ReturnKeyType::Done);
    emailTextFied_->setPlaceholder(localizedString("Email Address"));
    emailTextFied_->setDelegate(this);
    textFieldContainerView_->addSubview(emailTextFied_);
    view()->addSubview(textFieldContainerView_);

    // shared_from_this needs the controller to be owned by a shared_ptr by the time viewDidLoad
    // runs. The weak pointer keeps the buttons, held by the navigation item, from keeping the
    // screen alive.
    std::weak_ptr<PasswordRecoveryViewController> weak =
        std::static_pointer_cast<PasswordRecoveryViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle(
        localizedString("Disable"), ui::BarButtonItemStyle::Bordered, [weak](auto&) {
            auto screen = weak.lock();
            if (screen && screen->delegate_)
                screen->delegate_->disableButtonTappedForPasswordRecoveryViewController(*screen);
        }));
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::Done, [weak](auto&) {
            if (auto screen = weak.lock()) screen->done();
        }));
}

void PasswordRecoveryViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Text typed but not accepted is replaced on each reappearance, because done() never updates
    // email_.
    emailTextFied_->setText(email_);
}

void PasswordRecoveryViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Keeps later reappearances, such as returning from another screen, from raising the keyboard
    // again.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    emailTextFied_->becomeFirstResponder();
}

bool PasswordRecoveryViewController::textFieldShouldReturn(ui::TextField&) {
    return done();
}

bool PasswordRecoveryViewController::done() {
    const std::string text = emailTextFied_->text();
    if (!isValidEmailAddress(text)) {
        std::make_shared<ui::AlertView>(localizedString("Recover Password"),
                                        localizedString("Please enter a valid email address."),
                                        nullptr, localizedString("Ok"))
            ->show();
        return false;
    }
    // With no delegate set, the address still counts as taken and true is returned.
    if (delegate_) delegate_->passwordRecoveryViewControllerEmailInserted(*this, text);
    return true;
}

}  // namespace corvanella
