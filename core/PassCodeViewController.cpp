/*
 * Builds the lock screen's labels and field in code, collects the digits typed in enter mode in
 * its own string, and either hands a matching code to the delegate or schedules a delayed clear
 * with a warning.
 */
#include "core/PassCodeViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace {

using platform::ui::localizedString;

// Seconds the wrong code stays in the field before tryAgainAfterDelay clears it.
constexpr double kTryAgainDelay = 0.25;

}  // namespace

PassCodeViewController::PassCodeViewController() : ViewController("PassCodeViewController") {}

void PassCodeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double width = view()->bounds().width();
    messageLabel_ = std::make_shared<platform::ui::Label>(platform::ui::Rect{{0, 60}, {width, 30}});
    messageLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    warningLabel_ =
        std::make_shared<platform::ui::Label>(platform::ui::Rect{{0, 150}, {width, 30}});
    warningLabel_->setTextAlignment(platform::ui::TextAlignment::Center);
    inputTextField_ =
        std::make_shared<platform::ui::TextField>(platform::ui::Rect{{20, 100}, {width - 40, 40}});
    inputTextField_->setKeyboardType(platform::ui::KeyboardType::NumberPad);
    inputTextField_->setSecureTextEntry(true);
    inputTextField_->setPlaceholder(localizedString("Passcode"));
    inputTextField_->setDelegate(this);
    view()->addSubview(messageLabel_);
    view()->addSubview(inputTextField_);
    view()->addSubview(warningLabel_);
}

void PassCodeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (mode_ == kModeEnter) {
        setTitle(localizedString("Enter passcode"));
        messageLabel_->setText(localizedString("Enter your passcode"));
    }
    // Each appearance starts from an empty code and a hidden warning, and the field takes the
    // keyboard.
    inputTextField_->setText("");
    passCodeString1_.clear();
    warningLabel_->setHidden(true);
    inputTextField_->becomeFirstResponder();
}

bool PassCodeViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    platform::ui::TextField&, platform::ui::TextRange, const std::string& replacement) {
    if (mode_ != kModeEnter) return true;
    // An empty replacement counts as a backspace and drops the last collected digit; a replacement
    // of several characters is appended whole.
    if (replacement.empty()) {
        if (!passCodeString1_.empty()) passCodeString1_.pop_back();
    } else {
        passCodeString1_ += replacement;
    }
    // Nothing is compared before four characters; with four collected, e.g. "1234" against a
    // stored "1234", the delegate gets the code, and any mismatch schedules the clear. The edit is
    // allowed in every case.
    if (passCodeString1_.size() < kPasscodeLength) return true;
    if (passCodeString1_ == passCodeForCompareString_) {
        if (delegate_)
            delegate_->passCodeViewControllerDissmissedWithPasscode(*this, passCodeString1_);
        return true;
    }
    // The closure keeps a shared pointer to the screen, so the screen lives at least until the
    // clear runs.
    const auto self = std::static_pointer_cast<PassCodeViewController>(shared_from_this());
    platform::fnd::RunLoop::main().performAfterDelay(this, "tryAgainAfterDelay", kTryAgainDelay,
                                                     [self] { self->tryAgainAfterDelay(); });
    return true;
}

// Clears both the collected digits and the field, so the next digit starts a fresh code.
void PassCodeViewController::tryAgainAfterDelay() {
    warningLabel_->setText(localizedString("Passcodes did not match. Try again"));
    warningLabel_->setHidden(false);
    passCodeString1_.clear();
    inputTextField_->setText("");
}

}  // namespace corvanella
